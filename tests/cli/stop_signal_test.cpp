#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "form_server.h"
#include "golden_fixture.h"
#include "kiss_reader.h"
#include "log_builder.h"
#include "test_files.h"

extern char** environ;

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;
using testkit::TempFolder;

// The batch decoder as its own process, so that signals reach it as they would from a shell;
// its standard output goes to the file named, if any.
pid_t StartCli(std::vector<std::string> arguments, const std::string& standardOutput = "",
               const std::string& standardError = "/dev/null") {
    arguments.insert(arguments.begin(), HK_CLI_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!standardOutput.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standardOutput.c_str(), O_WRONLY,
                                         0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, standardError.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

// Every log is read and the run waits for the telemetry server's answer: a stop there is an
// interruption as it is while reading, not a summary that could not be written.
TEST(StopSignals, AStopOnceTheLogsAreReadEndsTheRunAsInterrupted) {
    TempFolder folder;
    setenv("XDG_STATE_HOME", folder.Path("state").c_str(), 1);
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass.kss"));
    testkit::FormServer server;
    server.HangNext(1000);
    for (const int signal : {SIGINT, SIGTERM}) {
        const int postsBefore = server.Posts();
        const pid_t child = StartCli({"--sids", server.Url(), "--station", "DL1ABC", "--locator",
                                      "50.1109,8.6821", "--norad", "PERIVANE=99001", log},
                                     "/dev/null", folder.Path("err"));
        for (int tries = 0; tries < 400 && server.Posts() == postsBefore; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(server.Posts(), postsBefore);
        kill(child, signal);
        EXPECT_EQ(WaitForExit(child), 128 + signal);
        const std::string err = testkit::ReadBytes(folder.Path("err"));
        EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
        EXPECT_EQ(err.find("could not write"), std::string::npos) << err;
    }
    unsetenv("XDG_STATE_HOME");
}

// Enough beacons that their JSON lines overflow any pipe's buffer many times.
constexpr int kBeacons = 2000;

// A pipe that stays open and that nobody reads: a reader gone to sleep.
class UnreadPipe {
  public:
    explicit UnreadPipe(const std::string& path) : path_(path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        descriptor_ = open(path.c_str(), O_RDWR);
    }
    ~UnreadPipe() { close(descriptor_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int descriptor_ = -1;
};

Bytes ManyBeacons() {
    LogBuilder log;
    log.TimeStamp("2026-12-12 20:47:16");
    for (int i = 0; i < kBeacons; ++i) {
        log.Beacon(BeaconBuilder().U16(32, static_cast<std::uint16_t>(i)));
    }
    return log.bytes();
}

TEST(BlockedOutput, AStopEndsABatchRunWhoseStandardOutputIsNotRead) {
    TempFolder folder;
    const Bytes bytes = ManyBeacons();
    const std::string log = folder.Write("pass.kss", std::span<const std::uint8_t>(bytes));
    const UnreadPipe out(folder.Path("out"));
    const pid_t child =
        StartCli({"--jsonl", "-", "--csv", folder.Path("pass.csv"), log}, out.path());
    // The run fills the pipe and waits on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, SIGTERM);
    EXPECT_EQ(WaitForExit(child), 128 + SIGTERM);
    // Interrupted: no output in place and no temporary file left.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"out", "pass.kss"}));
}

// A KISS server inside the test that sends its bytes to the first client and keeps the
// connection open.
class SendingServer {
  public:
    explicit SendingServer(Bytes bytes) : bytes_(std::move(bytes)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Stops the sending however the test ended: a client that no longer reads cannot hold
    // it up.
    ~SendingServer() {
        shutdown(listener_, SHUT_RDWR);
        if (const int client = client_.load(); client >= 0) {
            shutdown(client, SHUT_RDWR);
        }
        thread_.join();
        close(listener_);
        if (client_ >= 0) {
            close(client_);
        }
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    void Serve() {
        pollfd waited{.fd = listener_, .events = POLLIN, .revents = 0};
        if (poll(&waited, 1, 20000) <= 0) {
            return;
        }
        client_ = accept(listener_, nullptr, nullptr);
        if (client_ < 0) {
            return;
        }
        for (std::size_t sent = 0; sent < bytes_.size();) {
            const ssize_t n =
                send(client_, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    Bytes bytes_;
    int listener_ = -1;
    std::atomic<int> client_{-1};
    int port_ = 0;
    std::thread thread_;
};

std::uint64_t BeaconsRecorded(const std::string& folder) {
    std::uint64_t beacons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        Loading loading({.keepLists = false, .storeBeacons = false});
        beacons += ReadKissLog(loading, entry.path().string()).counts.beacons;
    }
    return beacons;
}

TEST(BlockedOutput, AStandardOutputNobodyReadsHoldsUpNeitherTheRecordingNorTheStop) {
    TempFolder folder;
    const std::string recordings = folder.Path("recordings");
    const UnreadPipe out(folder.Path("out"));
    const SendingServer server(ManyBeacons());
    const pid_t child = StartCli({"--kiss-tcp", server.Address(), "--record", recordings, "--jsonl",
                                  "-", "--csv", folder.Path("pass.csv")},
                                 out.path());
    bool allRecorded = false;
    for (int tries = 0; tries < 400 && !allRecorded; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        allRecorded =
            std::filesystem::exists(recordings) && BeaconsRecorded(recordings) == kBeacons;
    }
    EXPECT_TRUE(allRecorded);
    // The lines the pipe could not take are lost: that is an output not written.
    kill(child, SIGTERM);
    EXPECT_EQ(WaitForExit(child), 1);
    // A live run's stop is its normal end: the file outputs hold every beacon.
    EXPECT_EQ(testkit::CrLfLines(testkit::ReadBytes(folder.Path("pass.csv"))).size(),
              std::size_t{kBeacons} + 1);
}

}  // namespace
}  // namespace hk
