#include "stop_signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace hk::cli {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
    if (stopSignal == 0) {
        stopSignal = signal;
    }
    alarm(1);
}

void OnAlarm(int) {
    if (stopSignal != 0) {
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

int StopSignal() { return stopSignal; }

}  // namespace hk::cli
