/*
 * Runs the built decoder as a separate process against live input and checks what reaches each
 * output, the exit status and the standard error text. RunningCli spawns the decoder with its
 * standard output on a pipe and reads that pipe line by line, so each test can wait for one JSON
 * line per beacon before feeding the next. Input comes either from a log file that grows through
 * Append or from a TestServer, a loopback listener that the decoder connects to and that sends
 * framed bytes. Some tests also start helper servers from the test kit (a form server and an
 * archive database server) and then check what they received. Tests stop the decoder with a
 * signal, or wait for it to end by itself, and then inspect the files it left behind.
 */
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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "alert_command.h"
#include "archive_query.h"
#include "cli_run.h"
#include "file_size_limit.h"
#include "form_server.h"
#include "kiss_reader.h"
#include "log_builder.h"
#include "postgres_server.h"
#include "postgres_sql.h"
#include "receive_stamp.h"
#include "test_files.h"

// The process environment, handed to posix_spawn so each decoder inherits the test's variables,
// including any set with setenv just before a spawn.
extern char** environ;

namespace hk {
namespace {

using testkit::ArchiveQuery;
using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;
using testkit::TempFolder;

// Long enough for any machine; a wait that reaches it is the fault looked for.
constexpr int kPatienceMs = 20000;

// The batch decoder as its own process, its standard output a pipe the test reads line by
// line, so that signals reach it as from a shell and buffering shows; its standard error goes
// to errPath.
class RunningCli {
  public:
    // Takes arguments by value because argv points into these strings, which must stay alive until
    // posix_spawn has copied them.
    explicit RunningCli(std::vector<std::string> arguments,
                        const std::string& errPath = "/dev/null") {
        // The program path becomes argv[0] and is also the path spawned; posix_spawn does no PATH
        // search, so it must be a usable path.
        arguments.insert(arguments.begin(), HK_CLI_PROGRAM);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int ends[2];
        // Both ends close on exec, so the child keeps only the copy that dup2 places on standard
        // output, because dup2 does not carry the close-on-exec flag over.
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        out_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        // Standard error is opened in the child and truncated, so each run starts errPath empty
        // even when a test reuses the same file.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its write end; otherwise the pipe would never report end of file after
        // the child exits, and ReadLine would wait out its full patience.
        close(ends[1]);
    }
    // A decoder that was never reaped (pid_ still positive) is killed and reaped here, so a failed
    // test leaves neither a running decoder nor a zombie.
    ~RunningCli() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // The next line of its standard output, or "" when none comes.
    std::string ReadLine() {
        // Lines are cut from pending_, which keeps any bytes after the last newline for the next
        // call; one read can bring several lines or only part of one.
        for (;;) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            pollfd waited{.fd = out_, .events = POLLIN, .revents = 0};
            char buffer[4096];
            // A timeout or poll error returns an empty line, and so does end of file or a read
            // error below; Parsed turns that into a null value, so the test's comparison fails
            // instead of blocking.
            if (poll(&waited, 1, kPatienceMs) <= 0) {
                return "";
            }
            const ssize_t got = read(out_, buffer, sizeof buffer);
            if (got <= 0) {
                return "";
            }
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Sends the signal and gives the exit status (-1: still running after long).
    int Stop(int signal) {
        kill(pid_, signal);
        return Wait();
    }
    // Waits for the program to end by itself and gives its exit status (-1: still running).
    int Wait() {
        // Polls every 20 ms, which gives up to 1000 tries within kPatienceMs, so a decoder that
        // ignores the signal or hangs shows up as -1 rather than a hung test.
        for (int waited = 0; waited < kPatienceMs; waited += 20) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the pid is cleared so the destructor sends no SIGKILL to a process
                // id that may have been reused.
                pid_ = -1;
                // A normal exit gives its status; a death by signal gives 1000 plus the signal
                // number, so SIGKILL (9) reads as 1009 and can never be mistaken for an exit
                // status.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

// A KISS server inside the test: one listening socket on a free local port.
class TestServer {
  public:
    // Listens on the loopback interface; the zeroed address leaves the port at 0, so the kernel
    // picks a free one, and getsockname then reads back which port that is.
    TestServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // A backlog of 4 is enough, because at most one decoder connects to a given server at a
        // time.
        EXPECT_EQ(listen(listener_, 4), 0);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TestServer() {
        Hangup();
        close(listener_);
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Waits for the decoder to connect (again).
    bool Accept() {
        // Waits up to kPatienceMs for a connection; false means the decoder never connected, or
        // accept failed.
        pollfd waited{.fd = listener_, .events = POLLIN, .revents = 0};
        if (poll(&waited, 1, kPatienceMs) <= 0) {
            return false;
        }
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_ >= 0;
    }
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error rather than raise SIGPIPE in
    // the test process; a short or failed send fails the expectation.
    void Send(std::span<const std::uint8_t> bytes) {
        EXPECT_EQ(send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Closes only the current connection; the listener stays open, so Accept can take the
    // decoder's reconnection.
    void Hangup() {
        if (client_ >= 0) {
            close(client_);
            client_ = -1;
        }
    }

  private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// Each call opens the file for append, writes, and closes it when the temporary stream is
// destroyed at the end of the statement, so the followed log has grown by the time this returns.
void Append(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// One beacon in log framing with no time stamp record ahead of it; readers date it by arrival or
// by the stamp that came before it.
Bytes Framed(const BeaconBuilder& beacon) { return LogBuilder().Beacon(beacon).bytes(); }

// An empty line (a timeout in ReadLine) gives a null JSON value instead of throwing from parse.
nlohmann::json Parsed(const std::string& line) {
    return line.empty() ? nlohmann::json() : nlohmann::json::parse(line);
}

TEST(FollowLog, EachBeaconAppendedIsWrittenAtOnceAndAStopWritesTheFiles) {
    TempFolder folder;
    const std::string log = folder.Write(
        "today.kss", std::span<const std::uint8_t>(LogBuilder()
                                                       .TimeStamp("2026-12-12 20:47:16")
                                                       .Beacon(BeaconBuilder().U16(32, 1))
                                                       .bytes()));
    // The JSON lines go to standard output ("-"), which is the pipe read by ReadLine, while the
    // CSV goes to a file that is checked only after the stop.
    RunningCli cli({"--follow", "--jsonl", "-", "--csv", folder.Path("today.csv"), log});
    EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], 1);

    // The logger writes in pieces that cut frames; a cut frame is read once its rest arrives.
    Bytes more = LogBuilder().TimeStamp("2026-12-12 20:48:00").bytes();
    // Beacon 2 sets a byte at offset 70 as well, so its frame bytes differ from a plain beacon's.
    const Bytes second = Framed(BeaconBuilder().U16(32, 2).Byte(70, 0xC0));
    const Bytes third = Framed(BeaconBuilder().U16(32, 3));
    // The first append ends 100 bytes into beacon 2's frame, so the decoder sees a partial frame
    // at the end of the file.
    more.insert(more.end(), second.begin(), second.begin() + 100);
    Append(log, more);
    // The pause gives the decoder time to read the partial frame before the rest arrives, so that
    // the partial-read path is what gets exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The second piece completes beacon 2 and adds only the first 3 bytes of beacon 3, so exactly
    // one new line should appear.
    Bytes rest(second.begin() + 100, second.end());
    rest.insert(rest.end(), third.begin(), third.begin() + 3);
    Append(log, rest);
    const nlohmann::json line2 = Parsed(cli.ReadLine());
    EXPECT_EQ(line2["index"], 2);
    EXPECT_EQ(line2["values"][3], 2);
    // The receive time comes from the time stamp record appended ahead of beacon 2, not from the
    // first stamp in the file.
    EXPECT_EQ(line2["rx_time"], "2026-12-12 20:48:00");
    Append(log, std::span(third).subspan(3));
    EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], 3);

    EXPECT_EQ(cli.Stop(SIGINT), 0);
    // The CSV holds 4 lines, one more than the 3 beacons; a stop by SIGINT still writes the file
    // outputs and exits with status 0.
    EXPECT_EQ(testkit::CrLfLines(testkit::ReadBytes(folder.Path("today.csv"))).size(), 4u);
}

// logrotate's copytruncate empties the followed log: following ends there, the file outputs
// hold every beacon read before, stderr says why, and the status says something went wrong.
TEST(FollowLog, ALogCutShortEndsTheRunAndWritesWhatWasRead) {
    TempFolder folder;
    LogBuilder pass;
    // Five stamps one second apart, each followed by one beacon whose value matches its number.
    for (int number = 1; number <= 5; ++number) {
        pass.TimeStamp("2026-12-12 20:47:1" + std::to_string(number))
            .Beacon(BeaconBuilder().U16(32, number));
    }
    const std::string log = folder.Write("today.kss", std::span<const std::uint8_t>(pass.bytes()));
    const std::string errors = folder.Path("stderr.txt");
    RunningCli cli({"--follow", "--jsonl", "-", "--csv", folder.Path("today.csv"), "--stats",
                    folder.Path("stats.csv"), log},
                   errors);
    for (int number = 1; number <= 5; ++number) {
        ASSERT_EQ(Parsed(cli.ReadLine())["values"][3], number);
    }
    // Truncating the log in place to zero bytes makes it shorter than what the decoder has already
    // read.
    std::filesystem::resize_file(log, 0);

    EXPECT_EQ(cli.Wait(), 1) << "following ends without a stop";
    ASSERT_TRUE(std::filesystem::exists(folder.Path("today.csv")));
    // Six lines: the same one extra line as in the first test, plus all 5 beacons read before the
    // cut.
    EXPECT_EQ(testkit::CrLfLines(testkit::ReadBytes(folder.Path("today.csv"))).size(), 6u);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("stats.csv")));
    const std::string said = testkit::ReadBytes(errors);
    // The byte count in the message is the full size of the original log, so the reported offset
    // is exactly where reading had reached.
    EXPECT_NE(said.find("today.kss: the log was cut short while it was followed, after " +
                        std::to_string(pass.bytes().size()) + " bytes had been read"),
              std::string::npos)
        << said;
    // Stops the run from reporting that no outputs were written, when the files were in fact
    // written.
    EXPECT_EQ(said.find("nothing written"), std::string::npos) << said;
}

TEST(KissTcp, BeaconsArriveLineByLineAcrossALostConnectionAndAreRecorded) {
    TempFolder folder;
    TestServer server;
    // Taken before the spawn, so any arrival stamp must fall between this and a stamp taken after
    // the line is read.
    const std::string before = UtcStampText(std::chrono::system_clock::now());
    RunningCli cli(
        {"--kiss-tcp", server.Address(), "--jsonl", "-", "--record", folder.Path("records")});
    ASSERT_TRUE(server.Accept());

    // Noise before the first FEND, then a beacon dated by its arrival.
    server.Send(Bytes{0x12, 0x34});
    // The two stray bytes sent first must be skipped without producing a line; the first line must
    // still be beacon 1.
    server.Send(Framed(BeaconBuilder().U16(32, 1)));
    const nlohmann::json line1 = Parsed(cli.ReadLine());
    EXPECT_EQ(line1["values"][3], 1);
    const std::string arrival = line1.value("rx_time", "");
    // Comparing the stamps as strings works because they are fixed-width text with the largest
    // unit first, so text order is time order.
    EXPECT_GE(arrival, before);
    EXPECT_LE(arrival, UtcStampText(std::chrono::system_clock::now()));

    // Beacon 2 arrives in two sends split 50 bytes in, which tests reassembly of a frame across
    // separate reads from the socket.
    const Bytes second = Framed(BeaconBuilder().U16(32, 2).Byte(80, 0xDB));
    server.Send(std::span(second).first(50));
    server.Send(std::span(second).subspan(50));
    EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], 2);

    // Closed in the middle of a frame: the decoder connects again by itself.
    const Bytes cut = Framed(BeaconBuilder().U16(32, 9));
    // Only 120 bytes of beacon 9's frame are sent before the hangup; the next line reading index 3
    // with value 3 shows that the partial frame was dropped.
    server.Send(std::span(cut).first(120));
    server.Hangup();
    // The decoder reconnects to the same listener on its own; Accept fails if it does not do so
    // within kPatienceMs.
    ASSERT_TRUE(server.Accept());
    // This server sends stamps of its own.
    const Bytes stamped = LogBuilder()
                              .Frame(Bytes{0x09, 0, 0, 1, 0x9A, 0x5B, 0x3D, 0xC0, 0x00})
                              .Beacon(BeaconBuilder().U16(32, 3))
                              .bytes();
    // The first frame sent carries a receive stamp from the server, so beacon 3's rx_time must be
    // that stamp and not the time it arrived.
    server.Send(stamped);
    const nlohmann::json line3 = Parsed(cli.ReadLine());
    EXPECT_EQ(line3["index"], 3);
    EXPECT_EQ(line3["rx_time"], "2025-11-06 22:16:04");
    // SIGTERM, like SIGINT, ends a live run with status 0 when every output could be written.
    EXPECT_EQ(cli.Stop(SIGTERM), 0);

    // The recorded log gives the same beacons and receive times.
    std::vector<std::string> logs;
    // Each file in the record folder is read back; sorting the names keeps the beacons in
    // recording order when there is more than one file.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("records"))) {
        logs.push_back(entry.path().string());
    }
    std::sort(logs.begin(), logs.end());
    ASSERT_FALSE(logs.empty());
    Loading reopened;
    std::vector<std::string> times;
    ReadObserver observer;
    // Only the receive time text of each beacon is collected, in reading order across all the
    // recorded files.
    observer.onBeacon = [&](const BeaconRecord& record) { times.push_back(record.RxText); };
    for (const std::string& log : logs) {
        ReadKissLog(reopened, log, observer);
    }
    // Three beacons: 1, 2 and 3; the cut beacon 9 is not in the recording either. The first keeps
    // its arrival time and the third keeps the server's stamp.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], arrival);
    EXPECT_EQ(times[2], "2025-11-06 22:16:04");
}

// The first 10 characters of the UTC stamp are its date part, so the name matches the day's log
// file inside a record folder.
std::string TodaysLogName() {
    return UtcStampText(std::chrono::system_clock::now()).substr(0, 10) + ".kss";
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search restarts one character after each match, so overlapping matches count: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A recording that cannot be written is an output not written: the beacons are decoded all
// the same, and the run ends with status 1 and the count of frames lost.
TEST(KissTcp, ARecordingThatCannotBeWrittenEndsTheRunWithStatus1) {
    TempFolder folder;
    // Each case builds a different record path that the decoder cannot write to, in the shared
    // temp folder, and returns that path.
    const struct {
        const char* what;
        std::function<std::string(const TempFolder&)> make;  // gives the record folder
        // Marks cases that depend on file permissions, which the superuser bypasses.
        bool needsNonRoot = false;
    } cases[] = {
        {"a regular file", [](const TempFolder& f) { return f.Write("plain", "kept"); }},
        {"a read-only folder",
         [](const TempFolder& f) {
             std::filesystem::create_directory(f.Path("read-only"));
             chmod(f.Path("read-only").c_str(), 0555);
             return f.Path("read-only");
         },
         true},
        {"the day's log a folder",
         [](const TempFolder& f) {
             std::filesystem::create_directories(f.Path("dir-day/" + TodaysLogName()));
             return f.Path("dir-day");
         }},
        {"the day's log a FIFO",
         [](const TempFolder& f) {
             std::filesystem::create_directory(f.Path("fifo-day"));
             mkfifo(f.Path("fifo-day/" + TodaysLogName()).c_str(), 0644);
             return f.Path("fifo-day");
         }},
    };
    for (const auto& c : cases) {
        // Only the read-only folder case is skipped when running as root.
        if (c.needsNonRoot && geteuid() == 0) {
            continue;  // root writes there all the same
        }
        // Each case gets its own server and decoder, but all cases share stderr.txt; the decoder
        // truncates it on each spawn, so every check below sees only that case's output.
        const std::string records = c.make(folder);
        const std::string errors = folder.Path("stderr.txt");
        TestServer server;
        RunningCli cli({"--kiss-tcp", server.Address(), "--jsonl", "-", "--record", records},
                       errors);
        ASSERT_TRUE(server.Accept()) << c.what;
        server.Send(LogBuilder().Beacon(BeaconBuilder().U16(32, 1)).bytes());
        server.Send(LogBuilder().Beacon(BeaconBuilder().U16(32, 2)).bytes());
        EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], 1) << c.what;
        EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], 2) << c.what;
        // Both beacons were decoded and printed, yet the stop gives status 1 because an output
        // could not be written.
        EXPECT_EQ(cli.Stop(SIGTERM), 1) << c.what;
        const std::string told = testkit::ReadBytes(errors);
        // The write failure is reported once, not once per frame, even though both frames failed.
        EXPECT_EQ(Occurrences(told, "could not write "), 1u) << c.what << ": " << told;
        EXPECT_NE(told.find("(the beacons are decoded all the same)\n"), std::string::npos)
            << c.what;
        // The closing count names the record path exactly as it was given and counts every frame
        // received, 2 of 2 here.
        EXPECT_NE(told.find("hkdecoder-cli: 2 of 2 frames received could not be recorded in " +
                            records + "\n"),
                  std::string::npos)
            << c.what << ": " << told;
    }
    // The regular file given as the record folder keeps its content, so a failed recording never
    // writes over it.
    EXPECT_EQ(testkit::ReadBytes(folder.Path("plain")), "kept");
}

// The recording fills up partway through the run; decoding continues, and the count of lost frames
// is given at the end.
TEST(KissTcp, AFullDiskEndsTheRunWithStatus1AndTheCountOfFramesNotRecorded) {
    TempFolder folder;
    TestServer server;
    const std::string errors = folder.Path("stderr.txt");
    // Wrapped in an optional so the decoder can be constructed inside the block below, while the
    // size limit exists, and still outlive the block.
    std::optional<RunningCli> cli;
    {
        // The decoder inherits the limit: its recording fills up after two beacons.
        const testkit::FileSizeLimit full(600);
        // Spawned while `full` is alive; the braces end it right after the spawn, so the limit
        // reaches the decoder through the spawn.
        cli.emplace(std::vector<std::string>{"--kiss-tcp", server.Address(), "--jsonl", "-",
                                             "--record", folder.Path("records")},
                    errors);
    }
    ASSERT_TRUE(server.Accept());
    // All 5 beacons still produce lines after the recording has stopped taking frames.
    for (int number = 1; number <= 5; ++number) {
        server.Send(LogBuilder().Beacon(BeaconBuilder().U16(32, number)).bytes());
        EXPECT_EQ(Parsed(cli->ReadLine())["values"][3], number);
    }
    // Status 1 marks the output that could not be written.
    EXPECT_EQ(cli->Stop(SIGTERM), 1);

    Loading reopened;
    // The day's log is read back as a whole; the count of beacons it holds is what fitted under
    // the limit.
    ASSERT_TRUE(ReadKissLog(reopened, folder.Path("records/" + TodaysLogName())).ok());
    // Two beacons fit; the figure feeds the expected message below, so 5 - 2 gives "3 of 5".
    const int recorded = static_cast<int>(reopened.Logs()[0].result.counts.beacons);
    EXPECT_EQ(recorded, 2);
    const std::string told = testkit::ReadBytes(errors);
    // The strerror text for an oversized file appears once, however many frames failed afterwards.
    EXPECT_EQ(Occurrences(told, ": File too large (the beacons are decoded all the same)"), 1u)
        << told;
    EXPECT_NE(told.find("hkdecoder-cli: " + std::to_string(5 - recorded) +
                        " of 5 frames received could not be recorded in " + folder.Path("records") +
                        "\n"),
              std::string::npos)
        << told;
}

TEST(KissTcp, AServerThatCannotBeReachedEndsTheRunAtOnce) {
    // A bound socket that does not listen: its port refuses.
    const int closed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 is bound with no listen; the port stays reserved while no one accepts on it, so a
    // connect there is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
    // The address the decoder is asked to reach, built from the port that was just bound.
    const std::string refused = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    TempFolder folder;
    const testkit::CliRun run =
        testkit::RunCli({"--kiss-tcp", refused, "--csv", folder.Path("out.csv")});
    // The socket stays bound until after the run, so no other process can start listening on that
    // port during it.
    close(closed);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("could not connect to " + refused + ": Connection refused"),
              std::string::npos)
        << run.err;
    // A run that cannot connect leaves no files; the CSV named in the arguments is never created.
    EXPECT_TRUE(folder.Names().empty());

    // The .invalid domain is reserved and never resolves, so the second run fails at name lookup;
    // only the prefix of its message is checked because the resolver's text varies.
    const testkit::CliRun unknown = testkit::RunCli({"--kiss-tcp", "no-such-host.invalid:8001"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("could not connect to no-such-host.invalid:8001: "),
              std::string::npos)
        << unknown.err;
}

// The alert command of these tests: one line a run with the alert's environment.
std::string AlertLineCommand(const std::string& file) {
    // Each run appends one line: spacecraft, channel, value, bound, beacon number and receive
    // time, separated by '|', read from the HK_ variables the alert command gets.
    return "printf '%s|%s|%s|%s|%s|%s\\n' \"$HK_SPACECRAFT\" \"$HK_CHANNEL\" \"$HK_VALUE\" "
           "\"$HK_BOUND\" \"$HK_BEACON\" \"$HK_RX_TIME\" >> '" +
           file + "'";
}

// The lines of a file written by commands running beside the decoder, sorted, once there are
// at least `expected` (and a moment later, so that a line too many shows).
std::vector<std::string> SettledLines(const std::string& path, std::size_t expected) {
    // A file that does not exist yet counts as no lines, because the first command may not have
    // run by then.
    const auto linesNow = [&path] {
        return std::filesystem::exists(path) ? testkit::NewlineLines(testkit::ReadBytes(path))
                                             : std::vector<std::string>{};
    };
    // Rereads every 20 ms until at least the expected number of lines is there, or kPatienceMs has
    // passed.
    std::vector<std::string> lines;
    for (int waited = 0; waited < kPatienceMs; waited += 20) {
        lines = linesNow();
        if (lines.size() >= expected) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The extra 300 ms lets a line that should not exist arrive, so one alert too many fails the
    // comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lines = linesNow();
    // Sorted because alert commands run alongside one another, and their lines may be appended in
    // any order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// One beacon to append to the followed log: its sender, the time stamp written ahead of it, and
// the raw value of channel kRxCount.
struct Sent {
    const char* sender;
    const char* rxTime;
    int rxCount;
};

constexpr int kRxCount = 3;  // a raw counter: its value is the number written

TEST(AlertCommand, RunsOnceForTheFirstRedCrossingOfAChannelInAPass) {
    // Against the bounds 10, 20, 80, 90, the expectations read 5 as red low, 95 as red high and 15
    // as no alert, so at most one red alert per channel is expected within a pass.
    const struct {
        const char* name;
        std::vector<Sent> beacons;
        std::vector<std::string> lines;
    } cases[] = {
        {"once per channel per pass",
         {{"QX0PRV", "2026-03-02 10:00:00", 5},
          {"QX0PRV", "2026-03-02 10:00:10", 4},
          {"QX0PRV", "2026-03-02 10:00:20", 95}},
         {"PERIVANE|RXCount|5|red low|2|2026-03-02 10:00:00"}},
        {"again after a gap of 15 minutes",
         {{"QX0VLM", "2026-03-02 10:00:00", 95},
          {"QX0VLM", "2026-03-02 10:15:01", 50},
          {"QX0VLM", "2026-03-02 10:15:11", 5}},
         {"VELMORRA|RXCount|5|red low|4|2026-03-02 10:15:11",
          "VELMORRA|RXCount|95|red high|2|2026-03-02 10:00:00"}},
        {"not for other senders", {{"DL0XYZ", "2026-03-02 10:00:00", 5}}, {}},
        {"not for yellow", {{"QX0PRV", "2026-03-02 10:00:00", 15}}, {}},
    };
    TempFolder folder;
    // RXCount takes four bounds here; the slow-command test below leaves the middle two empty.
    const std::string limits = folder.Write("limits.ini", "RXCount = 10, 20, 80, 90\n");
    int run = 0;
    for (const auto& c : cases) {
        // Each case writes its alerts to its own file, so lines left from an earlier case cannot
        // be counted.
        const std::string alerts = folder.Path("alerts" + std::to_string(++run) + ".txt");
        LogBuilder pass;
        // Only the followed log alerts: a log read before it tells of passes long over.
        pass.TimeStamp("2026-03-02 09:00:00")
            .Beacon(BeaconBuilder("QX0PRV").ChannelRaw(kRxCount, 1));
        // before.kss gives beacon index 1, so the followed beacons are 2 to 4; that is why the gap
        // case expects beacon numbers 2 and 4.
        const std::string before = folder.Write("before.kss", pass.bytes());
        // The followed log starts empty; every beacon below is appended after the decoder has
        // started.
        const std::string log = folder.Write("today" + std::to_string(run) + ".kss", "");
        // The logs are given in order, before.kss then the followed log; only the last one given
        // is followed.
        RunningCli cli({"--follow", "--limits", limits, "--jsonl", "-", "--alert-command",
                        AlertLineCommand(alerts), before, log});
        // All beacons are appended before any output is read, so the decoder may see several of
        // them in one read.
        for (const Sent& beacon : c.beacons) {
            Append(log,
                   LogBuilder()
                       .TimeStamp(beacon.rxTime)
                       .Beacon(BeaconBuilder(beacon.sender).ChannelRaw(kRxCount, beacon.rxCount))
                       .bytes());
        }
        // The log read before comes out with the first beacon followed.
        for (std::size_t number = 1; number <= 1 + c.beacons.size(); ++number) {
            // The index counts over both logs, 1 for before.kss and then 2 onward for the followed
            // beacons.
            ASSERT_EQ(Parsed(cli.ReadLine())["index"], number) << c.name;
        }
        // In the gap case, sorting puts the value 5 line before the 95 line because the character
        // '5' sorts before '9'.
        EXPECT_EQ(SettledLines(alerts, c.lines.size()), c.lines) << c.name;
        // Status 3 marks a run in which a red bound was crossed; this comes from before.kss even
        // where no alert was run.
        EXPECT_EQ(cli.Stop(SIGTERM), 3) << c.name << ": the log read before crossed a red bound";
    }
}

// The command is run as the user wrote it, beside the reading: a command that waits does not
// hold the beacons back, and one that fails is told once while the run goes on.
TEST(AlertCommand, ASlowOrFailingCommandNeitherHoldsUpNorEndsTheRun) {
    TempFolder folder;
    TestServer server;
    // Only the two red bounds are set (10 and 90), so the values 5 and 95 below alert and 50 does
    // not.
    const std::string limits = folder.Write("limits.ini", "RXCount = 10, , , 90\n");
    const std::string go = folder.Path("go");
    const std::string errors = folder.Path("stderr.txt");
    // The command waits until the go file exists, then writes to its standard output and ends with
    // status 4; the test expects that text in the decoder's standard error file.
    RunningCli cli(
        {"--kiss-tcp", server.Address(), "--limits", limits, "--jsonl", "-", "--alert-command",
         "while [ ! -e '" + go +
             "' ]; do sleep 0.05; done; echo \"told $HK_CHANNEL\"; "
             "exit 4"},
        errors);
    ASSERT_TRUE(server.Accept());
    // Two different senders each cross a red bound, so two separate commands start and both wait.
    server.Send(LogBuilder().Beacon(BeaconBuilder("QX0PRV").ChannelRaw(kRxCount, 5)).bytes());
    EXPECT_EQ(Parsed(cli.ReadLine())["index"], 1);
    server.Send(LogBuilder().Beacon(BeaconBuilder("QX0VLM").ChannelRaw(kRxCount, 95)).bytes());
    // Beacon 2 is printed while the first command is still waiting, which shows that reading does
    // not wait for a command to end.
    EXPECT_EQ(Parsed(cli.ReadLine())["index"], 2) << "the first command still waits";
    // Releases both waiting commands, so both end with status 4.
    folder.Write("go", "");
    // Both commands end with status 4; each beacon after that may tell it, but it is told once.
    for (int number = 3; number <= 5; ++number) {
        // Each 200 ms pause gives the decoder a chance to see a finished command before the next
        // beacon arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.Send(LogBuilder().Beacon(BeaconBuilder("QX0PRV").ChannelRaw(kRxCount, 50)).bytes());
        EXPECT_EQ(Parsed(cli.ReadLine())["index"], number);
    }
    // Status 3 comes from the red crossings; the failed commands do not change the exit status.
    EXPECT_EQ(cli.Stop(SIGTERM), 3);
    const std::string told = testkit::ReadBytes(errors);
    // Both commands ran to the end, each with its own channel.
    EXPECT_EQ(Occurrences(told, "told RXCount\n"), 2u) << told;
    // Two failures, one reported line: later failures are not told.
    EXPECT_EQ(Occurrences(told,
                          "hkdecoder-cli: the alert command failed (exit status 4); the run "
                          "goes on, and later failures are not told\n"),
              1u)
        << told;
}

// A stop ends the run at once, whatever the alert commands are doing; they finish by themselves.
TEST(AlertCommand, AStopDoesNotWaitForACommandStillRunning) {
    TempFolder folder;
    TestServer server;
    const std::string limits = folder.Write("limits.ini", "RXCount = 10, , , 90\n");
    const std::string go = folder.Path("go");
    const std::string done = folder.Path("done");
    // No error path is given here, so the decoder's standard error and its commands' output go to
    // /dev/null.
    RunningCli cli({"--kiss-tcp", server.Address(), "--limits", limits, "--jsonl", "-",
                    "--alert-command",
                    "while [ ! -e '" + go + "' ]; do sleep 0.05; done; : > '" + done + "'"});
    ASSERT_TRUE(server.Accept());
    server.Send(LogBuilder().Beacon(BeaconBuilder("QX0PRV").ChannelRaw(kRxCount, 5)).bytes());
    EXPECT_EQ(Parsed(cli.ReadLine())["index"], 1);
    // The decoder exits with status 3 while the command is still looping on the go file.
    EXPECT_EQ(cli.Stop(SIGTERM), 3);
    // The go file is written only after the decoder has ended, so the done file can appear only if
    // the command outlived the decoder.
    folder.Write("go", "");
    // Polls every 20 ms for up to kPatienceMs, giving the freed command time to write the done
    // file.
    for (int waited = 0; waited < kPatienceMs && !std::filesystem::exists(done); waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::exists(done)) << "the command ran on after the decoder";
}

// A storm of red alerts runs a few commands at a time, lets a few more wait their turn, and
// tells how many ran none.
TEST(AlertCommand, AStormOfAlertsRunsAFewCommandsAtATime) {
    using cli::AlertCommand;
    // AlertCommand is used here inside the test process, with no decoder, so the test controls how
    // many alerts arrive and how fast.
    TempFolder folder;
    const std::string trace = folder.Path("trace");
    std::ostringstream err;
    // kRun is the number of commands that can run or wait at one time; with the 4 and 16 named in
    // the expected message, it is 20 and kAlerts is 40.
    constexpr std::size_t kRun = AlertCommand::kMaxRunning + AlertCommand::kMaxWaiting;
    constexpr std::size_t kAlerts = kRun + 20;
    std::string lines;
    {
        // Each command appends "s\n", sleeps 0.1 s, then appends "e\n", so every command that ran
        // leaves exactly 4 bytes in the trace.
        AlertCommand command("echo s >> '" + trace + "'; sleep 0.1; echo e >> '" + trace + "'", err,
                             "hk: ");
        // All alerts are queued at once, far faster than a command can finish, so the alerts
        // beyond kRun find no room.
        for (std::size_t i = 0; i < kAlerts; ++i) {
            RedAlert alert;
            alert.spacecraft = "PERIVANE";
            alert.beacon = i;
            command.Run(alert);
        }
        // Waits until the trace holds 4 bytes for each of the kRun commands; the block then ends,
        // destroying the command object.
        for (int waited = 0; waited < kPatienceMs && lines.size() < 4 * kRun; waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::filesystem::exists(trace)) {
                lines = testkit::ReadBytes(trace);
            }
        }
    }
    // Replays the trace: each 's' is a start and each 'e' an end, so the peak of the running count
    // is the most commands that overlapped.
    int running = 0;
    int most = 0;
    for (const char event : lines) {
        running += event == 's' ? 1 : event == 'e' ? -1 : 0;
        most = std::max(most, running);
    }
    // Exactly kRun commands ran: none of the 20 extra alerts started a command.
    EXPECT_EQ(lines.size(), 4 * kRun) << "each command that ran wrote s and e";
    EXPECT_LE(most, AlertCommand::kMaxRunning);
    // The message is written once, with the extra alerts counted together rather than reported one
    // by one.
    EXPECT_EQ(err.str(),
              "hk: 20 red alerts had no alert command run: at most 4 run and 16 wait "
              "at a time\n");
}

// Each live beacon reaches the archive as it arrives, without waiting for more, and a stop
// leaves every one of them kept.
TEST(LiveArchive, EachBeaconReadIsInTheArchiveAsItArrives) {
    // Each beacon has its own onboard seconds, 30 apart, so the archive holds four different
    // beacons and not repeats of one.
    const auto beacon = [](int number) {
        return BeaconBuilder()
            .ObcSeconds(800000000 + 30 * static_cast<std::uint32_t>(number))
            .U16(32, static_cast<std::uint16_t>(number));
    };
    constexpr int kBeacons = 4;
    // The same checks run once for a followed log and once for a server, so both live sources are
    // held to the same archive behaviour.
    for (const bool fromServer : {false, true}) {
        SCOPED_TRACE(fromServer ? "--kiss-tcp" : "--follow");
        TempFolder folder;
        const std::string archive = folder.Path("live.db");
        // A server is made in both rounds but is connected to only in the server round.
        TestServer server;
        // The followed log starts empty.
        const std::string log = folder.Write("today.kss", std::string_view());
        std::vector<std::string> arguments{"--archive", archive,   "--station",
                                           "GS-1",      "--jsonl", "-"};
        if (fromServer) {
            arguments.insert(arguments.end(),
                             {"--kiss-tcp", server.Address(), "--record", folder.Path("records")});
        } else {
            arguments.insert(arguments.end(), {"--follow", log});
        }
        RunningCli cli(arguments);
        if (fromServer) {
            ASSERT_TRUE(server.Accept());
        }
        // Each beacon is sent alone, and the archive must reach that count before the next is
        // sent; a batching archive would time out in WaitForArchiveCount.
        for (int number = 1; number <= kBeacons; ++number) {
            const Bytes frame = Framed(beacon(number));
            if (fromServer) {
                server.Send(frame);
            } else {
                Append(log, frame);
            }
            ASSERT_EQ(Parsed(cli.ReadLine())["values"][3], number);
            // The counts expected grow 1, 2, 3, 4, matching the number of beacons sent so far.
            EXPECT_TRUE(testkit::WaitForArchiveCount(archive, number));
        }
        // After SIGINT the database passes its integrity check and keeps all four beacons and
        // their receptions.
        EXPECT_EQ(cli.Stop(SIGINT), 0);
        EXPECT_EQ(ArchiveQuery(archive, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM beacons"), std::to_string(kBeacons));
        EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM receptions"),
                  std::to_string(kBeacons));
    }
}

// The archive's server goes away for a while in a live run: the beacons go on to every other
// output at once, wait for the archive, and are all added once it is back.
TEST(LiveArchive, AnArchiveThatGoesAwayCatchesUpWithoutHoldingUpTheReading) {
    // A private database server that the test can halt and resume while the decoder keeps running.
    testkit::PostgresServer postgres;
    ASSERT_EQ(postgres.Start(), "");
    const std::string url = postgres.NewDatabaseUrl();
    // Any failure to query, such as a stopped server or a missing table, gives -1, so waiting
    // simply tries again.
    const auto count = [&]() -> long {
        try {
            return std::stol(
                testkit::PostgresRows(url, "SELECT count(*) FROM beacons").at(0).at(0).value());
        } catch (const std::exception&) {
            return -1;
        }
    };
    // Tries up to 600 times, 50 ms apart (30 s), and returns the last count, so a mismatch shows
    // the number actually reached.
    const auto waitForCount = [&](long wanted) {
        for (int i = 0; i < 600 && count() != wanted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return count();
    };
    TestServer server;
    TempFolder folder;
    const std::string errors = folder.Path("err.txt");
    // The archive is given as a database URL here rather than a file path.
    RunningCli cli(
        {"--archive", url, "--station", "GS-1", "--jsonl", "-", "--kiss-tcp", server.Address()},
        errors);
    ASSERT_TRUE(server.Accept());
    int sent = 0;
    // Each beacon's line must arrive before the next is sent; with the server halted, this shows
    // the other outputs go on without the archive.
    const auto send = [&](int beacons) {
        for (int i = 0; i < beacons; ++i) {
            ++sent;
            server.Send(Framed(BeaconBuilder()
                                   .ObcSeconds(800000000 + 30 * static_cast<std::uint32_t>(sent))
                                   .U16(32, static_cast<std::uint16_t>(sent))));
            // Each line comes while the archive is away: the reading does not wait for it.
            ASSERT_EQ(Parsed(cli.ReadLine())["values"][3], sent);
        }
    };
    // First three beacons, all added while the server is up.
    send(3);
    EXPECT_EQ(waitForCount(3), 3);
    // Halted here, so beacons 4 to 8 must wait for the archive.
    postgres.Halt();
    send(5);
    // An empty string from Resume means the server is back; beacons 9 and 10 follow.
    ASSERT_EQ(postgres.Resume(), "");
    send(2);
    // All ten are added, counting the five that were held back while the server was away.
    EXPECT_EQ(waitForCount(10), 10);
    EXPECT_EQ(cli.Stop(SIGINT), 0);
    const std::string said = testkit::ReadBytes(errors);
    // Standard error reports both the wait and the recovery.
    EXPECT_NE(said.find("the beacons wait and the archive is tried again"), std::string::npos)
        << said;
    EXPECT_NE(said.find("takes beacons again"), std::string::npos) << said;
}

// Each source reaches the same outlets: every beacon heard is written, added to the archive
// and shared once, whether it comes from a log, a followed log or a server; beacons read back
// from the archive are written, and neither shared nor added again.
TEST(SourcesAndOutlets, EverySourceFeedsEveryOutletOnce) {
    // Three stamped beacons from the first known spacecraft, built once and fed the same way to
    // every source.
    const auto beacons = [] {
        LogBuilder log;
        for (int n = 1; n <= 3; ++n) {
            log.TimeStamp("2026-03-02 23:06:1" + std::to_string(n))
                .Beacon(BeaconBuilder(kSpacecraft[0].callSign)
                            .ObcSeconds(800000000 + 30 * static_cast<std::uint32_t>(n))
                            .U16(32, static_cast<std::uint16_t>(n)));
        }
        return log.bytes();
    }();
    // Counts newline characters, which is one per JSON line.
    const auto lines = [](const std::string& path) {
        const std::string text = testkit::ReadBytes(path);
        return std::count(text.begin(), text.end(), '\n');
    };
    // One pass for each source: a plain log argument, a followed log, and a server.
    for (const std::string source : {"log", "--follow", "--kiss-tcp"}) {
        SCOPED_TRACE(source);
        TempFolder folder;
        // Set in the test's own environment, which the spawned decoders inherit, so each pass has
        // its own state directory inside its temp folder.
        setenv("XDG_STATE_HOME", folder.Path("state").c_str(), 1);
        // Stands in for the telemetry server given with --sids and records every form posted to
        // it.
        testkit::FormServer telemetry;
        const std::string archive = folder.Path("a.db");
        std::vector<std::string> arguments = {
            "--archive",      archive,         "--station",
            "GS-1",           "--jsonl",       folder.Path("out.jsonl"),
            "--sids",         telemetry.Url(), "--locator",
            "50.1109,8.6821", "--norad",       "PERIVANE=99001"};
        // A live run is stopped only once all three beacons have been shared and archived.
        const auto heardEverything = [&] {
            return telemetry.WaitForForms(3) && testkit::WaitForArchiveCount(archive, 3);
        };
        if (source == "log") {
            // A plain log is read to its end, so RunCli returns once the run is over.
            arguments.push_back(folder.Write("pass.kss", std::span(beacons)));
            // The summary lines follow the order each beacon goes through: archive, then outputs,
            // then sharing.
            const auto run = testkit::RunCli(arguments);
            EXPECT_EQ(run.status, 0) << run.err;
            // Every outlet's figures close the run, in the order a beacon reaches them.
            EXPECT_NE(run.err.find(": at the end:\n  archive: 3 added\n  outputs: 3 written\n"
                                   "  sharing: 3 sent\n"),
                      std::string::npos)
                << run.err;
        } else if (source == "--follow") {
            // Beacons are appended only after the decoder has started following the file.
            const std::string log = folder.Write("today.kss", std::string_view());
            arguments.insert(arguments.end(), {"--follow", log});
            RunningCli cli(arguments);
            // All three beacons arrive in a single append.
            Append(log, beacons);
            ASSERT_TRUE(heardEverything());
            EXPECT_EQ(cli.Stop(SIGINT), 0);
        } else {
            // The recording is required by this source but not checked here.
            TestServer server;
            arguments.insert(arguments.end(),
                             {"--kiss-tcp", server.Address(), "--record", folder.Path("records")});
            RunningCli cli(arguments);
            ASSERT_TRUE(server.Accept());
            server.Send(beacons);
            ASSERT_TRUE(heardEverything());
            EXPECT_EQ(cli.Stop(SIGINT), 0);
        }
        // Checked again after the stop: nothing is lost or sent twice.
        EXPECT_TRUE(heardEverything());
        EXPECT_EQ(telemetry.Forms().size(), 3u);
        // Three receptions, one per beacon, whichever source they came from.
        EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM receptions"), "3");
        EXPECT_EQ(lines(folder.Path("out.jsonl")), 3);

        // Reading back from the archive with the same sharing settings must write the beacons but
        // post no new forms.
        const auto back =
            testkit::RunCli({"--from-archive", archive, "--jsonl", folder.Path("back.jsonl"),
                             "--sids", telemetry.Url(), "--station", "GS-1", "--locator",
                             "50.1109,8.6821", "--norad", "PERIVANE=99001"});
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(lines(folder.Path("back.jsonl")), 3);
        // Still three forms: beacons read from the archive are not shared again.
        EXPECT_EQ(telemetry.Forms().size(), 3u);
        // Cleared so the next pass, or any later test, does not inherit this pass's state
        // directory.
        unsetenv("XDG_STATE_HOME");
    }
}

// Each case must fail on argument checking alone, before any input is read.
TEST(LiveInputUsage, LiveOptionsThatDoNotFitAreRefused) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--kiss-tcp", "localhost:8001", "pass.kss"},
         "--kiss-tcp reads from the server instead of logs: no LOG can be given with it"},
        {{"--kiss-tcp", "localhost:8001", "--follow"},
         "--follow follows a log, --kiss-tcp a server: not both"},
        {{"--record", "rec", "pass.kss"},
         "--record records what --kiss-tcp receives: it needs --kiss-tcp"},
        {{"--kiss-tcp", "localhost"}, "--kiss-tcp needs HOST:PORT, not localhost"},
        {{"--kiss-tcp", "localhost:0"},
         "--kiss-tcp needs HOST:PORT with a port from 1 to 65535, not localhost:0"},
        {{"--kiss-tcp", ":8001"},
         "--kiss-tcp needs HOST:PORT with a port from 1 to 65535, not :8001"},
        {{"--follow"}, "no receive log given"},
        // Alerts are of beacons as they arrive, against the bounds of a limits file.
        {{"--limits", "limits.ini", "--alert-command", "true", "pass.kss"},
         "--alert-command tells of beacons as they arrive: it needs --follow or --kiss-tcp"},
        {{"--follow", "--alert-command", "true", "pass.kss"},
         "--alert-command tells of the red bounds of --limits: it needs --limits"},
        {{"--follow", "--limits", "limits.ini", "--alert-command", "", "pass.kss"},
         "--alert-command needs a value"},
    };
    // Files such as pass.kss and limits.ini do not exist; the rejection must come before anything
    // tries to open them.
    for (const auto& c : cases) {
        const testkit::CliRun run = testkit::RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.error;
        // Status 2 marks a usage error; only the first line of standard error is compared.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), std::string("hkdecoder-cli: ") + c.error);
    }
}

// With --sids each beacon goes to the telemetry server as it arrives; a stop while the server
// is down leaves the frames in the spool of the record folder, and the next run sends them.
TEST(KissTcp, BeaconsAreSharedAsTheyArriveAndAStopKeepsWhatWaitsForTheNextRun) {
    // Shares live beacons, keeps unsent frames in the record folder's spool across a stop, and
    // sends them on the next run.
    TempFolder folder;
    const std::string records = folder.Path("records");
    const std::string errors = folder.Path("err.txt");
    // Held by pointer so the server can be destroyed mid-run and a new one started on the same
    // port.
    auto telemetry = std::make_unique<testkit::FormServer>();
    // The port is saved so the second server can listen where the spooled frames expect to go.
    const int port = telemetry->port();
    const std::vector<std::string> arguments = {
        "--jsonl",   "-",      "--record",  records,          "--sids",  telemetry->Url(),
        "--station", "DL1ABC", "--locator", "50.1109,8.6821", "--norad", "PERIVANE=99001"};
    // A stamp one second apart per beacon; stamp(n) is the same time as it appears in the posted
    // form.
    const auto beacon = [](int n) {
        return LogBuilder()
            .TimeStamp("2026-03-02 23:06:1" + std::to_string(n))
            .Beacon(BeaconBuilder(kSpacecraft[0].callSign).U16(32, n))
            .bytes();
    };
    // The form's timestamp format: ISO date, 'T', time with milliseconds, and 'Z'.
    const auto stamp = [](int n) { return "2026-03-02T23:06:1" + std::to_string(n) + ".000Z"; };
    const auto live = [&](const TestServer& server) {
        std::vector<std::string> all = {"--kiss-tcp", server.Address()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    };
    // With every frame answered, the spool's frames.log is emptied.
    const auto allDone = [&] {
        // Polls every 10 ms for up to kPatienceMs for the spool's frame log to exist and be empty.
        const std::string kept = records + "/sids-spool/frames.log";
        for (int waited = 0; waited < kPatienceMs; waited += 10) {
            // An empty file, not a missing one, is what shows every frame was answered.
            if (std::filesystem::exists(kept) && std::filesystem::file_size(kept) == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    {
        // First run: the server is up for beacons 1 and 2, then down for 3 and 4.
        TestServer server;
        RunningCli cli(live(server), errors);
        ASSERT_TRUE(server.Accept());
        for (int n = 1; n <= 2; ++n) {
            server.Send(beacon(n));
            EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], n);
            // Each as it arrives, not at the end of the run.
            ASSERT_TRUE(telemetry->WaitForForms(static_cast<std::size_t>(n))) << n;
            EXPECT_EQ(telemetry->Forms().back().at("timestamp"), stamp(n));
        }
        // The form carries the NORAD id from --norad and the station from --station.
        EXPECT_EQ(telemetry->Forms().front().at("noradID"), "99001");
        EXPECT_EQ(telemetry->Forms().front().at("source"), "DL1ABC");
        // Down only once the decoder has the server's answers, or frame 2 would rightly be
        // sent again.
        ASSERT_TRUE(allDone());
        // Destroyed only after allDone, so beacons 3 and 4 find no server and stay in the spool.
        telemetry.reset();  // the server goes down
        for (int n = 3; n <= 4; ++n) {
            server.Send(beacon(n));
            EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], n);
        }
        // A stop with frames still waiting is still status 0.
        EXPECT_EQ(cli.Stop(SIGINT), 0);
    }
    const std::string said = testkit::ReadBytes(errors);
    // The stop reports how many frames wait and where.
    EXPECT_NE(said.find("sharing: 2 frames wait in " + records + "/sids-spool"), std::string::npos)
        << said;

    // Back on its port: the next run sends what waits first, then what arrives.
    telemetry = std::make_unique<testkit::FormServer>(port);
    ASSERT_EQ(telemetry->port(), port);
    {
        TestServer server;
        RunningCli cli(live(server), errors);
        ASSERT_TRUE(server.Accept());
        // The two spooled frames are sent before any new beacon arrives.
        ASSERT_TRUE(telemetry->WaitForForms(2));
        // Beacon 5 is sent only after the spool has drained, so it arrives as the third form.
        server.Send(beacon(5));
        EXPECT_EQ(Parsed(cli.ReadLine())["values"][3], 5);
        ASSERT_TRUE(telemetry->WaitForForms(3));
        // A stop while a post is under way would leave that frame for the next run.
        ASSERT_TRUE(allDone());
        EXPECT_EQ(cli.Stop(SIGINT), 0);
    }
    std::vector<std::string> stamps;
    for (const auto& form : telemetry->Forms()) {
        stamps.push_back(form.at("timestamp"));
    }
    // Order 3, 4, 5: what waited goes first, then what arrived, and frames 1 and 2 are not resent.
    EXPECT_EQ(stamps, (std::vector<std::string>{stamp(3), stamp(4), stamp(5)}));
    // Three posts for three forms: no frame is posted twice.
    EXPECT_EQ(telemetry->Posts(), 3);
    // The errors file was truncated by the second spawn, so no "wait" in it means this run left
    // nothing in the spool.
    EXPECT_EQ(testkit::ReadBytes(errors).find("wait"), std::string::npos)
        << testkit::ReadBytes(errors);
}

}  // namespace
}  // namespace hk
