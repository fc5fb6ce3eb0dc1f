#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "golden_fixture.h"
#include "test_files.h"

extern char** environ;

namespace hk {
namespace {

using testkit::TempFolder;

// The batch decoder as its own process, so that signals reach it as they would from a shell.
pid_t StartCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), HK_CLI_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The exit status, or -1 when the process has not ended after a long while (then it is
// killed): a run that waits on its input for ever is the fault looked for.
int WaitForExit(pid_t child) {
    for (int tries = 0; tries < 200; ++tries) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

// Waits until the run has made its temporary outputs, that is, it reads (or waits to).
bool OutputsOpened(const TempFolder& folder, std::size_t filesBefore) {
    for (int tries = 0; tries < 200; ++tries) {
        if (folder.Names().size() >= filesBefore + 2) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(StopSignals, EndAWaitingRunWithTheSignalsStatusAndLeaveNothingBehind) {
    struct Case {
        int signal;
        bool writerPresent;  // false: the input pipe has no writer; true: it stays idle
    };
    const Case cases[] = {
        {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},
        {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(strsignal(c.signal)) + (c.writerPresent ? ", idle pipe" : ", no writer");
        TempFolder folder;
        const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("first.kss"));
        const std::string older = folder.Write("pass.csv", "older\r\n");
        const std::string pipe = folder.Path("pipe.kss");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // Read and write: opens at once and keeps the pipe open without sending anything.
        const int writer = c.writerPresent ? open(pipe.c_str(), O_RDWR) : -1;
        const std::size_t filesBefore = folder.Names().size();

        const pid_t child = StartCli(
            {"--csv", older, "--tlm", folder.Path("pass.tlm"), "--jsonl", "/dev/null", log, pipe});
        ASSERT_TRUE(OutputsOpened(folder, filesBefore)) << label;
        // Gives the run time to reach the pipe; a signal before that must work as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(child, c.signal);
        EXPECT_EQ(WaitForExit(child), 128 + c.signal) << label;
        if (writer >= 0) {
            close(writer);
        }
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"first.kss", "pass.csv", "pipe.kss"}))
            << label;
        EXPECT_EQ(testkit::ReadBytes(older), "older\r\n") << label;
    }
}

}  // namespace
}  // namespace hk
