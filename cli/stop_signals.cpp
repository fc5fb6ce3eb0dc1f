#include "stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace hk::cli {

namespace {

// Set in a handler and read by every thread, the outputs' too: a lock-free atomic is safe in
// both places, where a volatile flag is safe only within one thread.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    alarm(1);
}

void OnAlarm(int) {
    if (stopSignal.load() != 0) {
        alarm(1);
    }
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a waiting open or read returns EINTR instead of waiting on.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
    Handle(SIGALRM, OnAlarm);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        Handle(signal, OnStopSignal);
    }
}

int StopSignal() { return stopSignal.load(); }

}  // namespace hk::cli
