#include "alert_command.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "display_text.h"

extern char** environ;

namespace hk::cli {

namespace {

// The process's environment without variables of the alert's names, then the alert's.
std::vector<std::string> ChildEnvironment(const RedAlert& alert) {
    std::vector<std::string> alertVariables = AlertEnvironment(alert);
    const auto setByAlert = [&](std::string_view entry) {
        for (const std::string& variable : alertVariables) {
            const std::string_view name(variable.data(), variable.find('=') + 1);
            if (entry.starts_with(name)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!setByAlert(*entry)) {
            variables.emplace_back(*entry);
        }
    }
    for (std::string& variable : alertVariables) {
        variables.push_back(std::move(variable));
    }
    return variables;
}

std::string EndText(int status) {
    if (WIFSIGNALED(status)) {
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

bool Failed(int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }

}  // namespace

// What the commands' threads share with the reading thread: the first failure seen, how many
// commands run, the alerts waiting for a free place, and those there was no room for.
struct AlertCommand::Shared {
    std::mutex mutex;
    std::string command;
    std::string failure;
    int running = 0;
    std::deque<std::vector<std::string>> waiting;
    std::uint64_t dropped = 0;
};

std::vector<std::string> AlertEnvironment(const RedAlert& alert) {
    return {"HK_SPACECRAFT=" + alert.spacecraft,
            "HK_CHANNEL=" + alert.caption,
            "HK_VALUE=" + alert.valueText,
            std::string("HK_BOUND=") + BoundName(alert.bound),
            "HK_BEACON=" + std::to_string(alert.beacon),
            "HK_RX_TIME=" + alert.rxTime};
}

AlertCommand::AlertCommand(std::string command, std::ostream& err, std::string messagePrefix)
    : err_(err), messagePrefix_(std::move(messagePrefix)), shared_(std::make_shared<Shared>()) {
    shared_->command = std::move(command);
}

AlertCommand::~AlertCommand() {
    const std::lock_guard lock(shared_->mutex);
    TellFailureLocked();
    if (shared_->dropped > 0) {
        err_ << messagePrefix_ << Counted(shared_->dropped, "red alert", "red alerts")
             << " had no alert command run: at most " << kMaxRunning << " run and " << kMaxWaiting
             << " wait at a time\n";
    }
}

namespace {

// Starts the command with the given environment; gives its process id, or 0 with the error.
pid_t StartCommand(std::string command, std::vector<std::string>& variables, int& error) {
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string shell = "/bin/sh";
    std::string flag = "-c";
    char* argv[] = {shell.data(), flag.data(), command.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Logs, the server's socket and the outputs being written stay the decoder's.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The command starts as from a shell: no signal ignored or blocked because the decoder's are.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    error = posix_spawn(&pid, argv[0], &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

}  // namespace

void AlertCommand::Run(const RedAlert& alert) {
    std::vector<std::string> variables = ChildEnvironment(alert);
    {
        const std::lock_guard lock(shared_->mutex);
        TellFailureLocked();
        if (shared_->running >= kMaxRunning) {
            // A storm of alerts must not start a storm of processes: a few wait their turn.
            if (shared_->waiting.size() < kMaxWaiting) {
                shared_->waiting.push_back(std::move(variables));
            } else {
                ++shared_->dropped;
            }
            return;
        }
        ++shared_->running;
    }
    // The alert's own command starts here, on the reading thread: a stop right after the
    // alert still leaves it running to its end.
    int error = 0;
    const pid_t pid = StartCommand(shared_->command, variables, error);
    if (pid == 0) {
        const std::lock_guard lock(shared_->mutex);
        --shared_->running;
        if (shared_->failure.empty()) {
            shared_->failure =
                std::string("the alert command could not be started: ") + std::strerror(error);
        }
        TellFailureLocked();
        return;
    }
    // Each running command has a thread that waits for its end (so that none is left a zombie
    // while the reading waits for beacons) and then starts the next alert waiting; the reading
    // never waits for it. The thread blocks every signal, so that a stop signal interrupts the
    // reading, not the wait.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread([pid, shared = shared_] {
        pid_t running = pid;
        int startError = 0;
        for (;;) {
            int status = 0;
            if (running != 0) {
                while (waitpid(running, &status, 0) < 0 && errno == EINTR) {
                }
            }
            std::vector<std::string> next;
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->failure.empty() && running == 0) {
                    shared->failure = std::string("the alert command could not be started: ") +
                                      std::strerror(startError);
                } else if (shared->failure.empty() && Failed(status)) {
                    shared->failure = "the alert command " + EndText(status);
                }
                if (shared->waiting.empty()) {
                    --shared->running;
                    return;
                }
                next = std::move(shared->waiting.front());
                shared->waiting.pop_front();
            }
            running = StartCommand(shared->command, next, startError);
        }
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void AlertCommand::TellFailure() {
    const std::lock_guard lock(shared_->mutex);
    TellFailureLocked();
}

}  // namespace hk::cli

namespace hk::cli {

void AlertCommand::TellFailureLocked() {
    if (failureTold_ || shared_->failure.empty()) {
        return;
    }
    failureTold_ = true;
    err_ << messagePrefix_ << shared_->failure
         << "; the run goes on, and later failures are not told\n";
}

}  // namespace hk::cli
