#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "cli_run.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk::cli {
namespace {

using testkit::BeaconBuilder;
using testkit::LogBuilder;
using testkit::RunCli;

// A log of beacons of both spacecraft and another sender, in on-board time order, each after a
// receive stamp; one every 30 seconds.
std::string WriteLog(const testkit::TempFolder& folder, const std::string& name, int count,
                     std::uint32_t first) {
    LogBuilder log;
    const std::string_view senders[] = {"QX0PRV", "QX0VLM", "N0CALL"};
    for (int i = 0; i < count; ++i) {
        const std::uint32_t t = first + 30 * static_cast<std::uint32_t>(i);
        log.TimeStamp("2025-05-08 10:" + std::to_string(10 + i % 50) + ":00");
        log.Beacon(BeaconBuilder(senders[i % 3])
                       .ObcSeconds(t)
                       .ChannelRaw(1, 900 + i % 77)
                       .ChannelRaw(12, i % 300));
    }
    return folder.Write(name, log.bytes());
}

std::string Query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string result;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

TEST(ArchiveCli, AddingIsIdempotentAndReadingGivesTheSameOutputsAsTheLogs) {
    testkit::TempFolder folder;
    // A source's path reaches the archive only as a parameter.
    const std::string log = WriteLog(folder, "pass'; DROP TABLE beacons; --.kss", 40, 800000000);
    const std::string archive = folder.Path("beacons.db");

    const auto first = RunCli({"--archive", archive, "--station", "GS-1", log});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find(": 40 new beacons, 0 already there"), std::string::npos) << first.out;
    const auto again = RunCli({"--archive", archive, "--station", "GS-1", log});
    EXPECT_NE(again.out.find(": 0 new beacons, 40 already there"), std::string::npos);
    EXPECT_EQ(Query(archive, "SELECT count(*) FROM receptions"), "40");

    const std::vector<std::string> outputs = {"--jsonl", "--csv", "--tlm", "--stats"};
    std::vector<std::string> fromLog{log, "--view", "3"};
    std::vector<std::string> fromArchive{"--from-archive", archive, "--view", "3"};
    for (const std::string& option : outputs) {
        fromLog.insert(fromLog.end(), {option, folder.Path("log" + option)});
        fromArchive.insert(fromArchive.end(), {option, folder.Path("archive" + option)});
    }
    ASSERT_EQ(RunCli(fromLog).status, 0);
    const auto read = RunCli(fromArchive);
    ASSERT_EQ(read.status, 0) << read.err;
    for (const std::string& option : outputs) {
        SCOPED_TRACE(option);
        EXPECT_EQ(testkit::ReadBytes(folder.Path("archive" + option)),
                  testkit::ReadBytes(folder.Path("log" + option)));
    }
}

TEST(ArchiveCli, TheFilterChoosesTheBeaconsRead) {
    testkit::TempFolder folder;
    const std::string archive = folder.Path("a.db");
    // 800000000 s after 2000 is 2025-05-08 06:13:20 UTC, one beacon every 30 s.
    ASSERT_EQ(RunCli({"--archive", archive, WriteLog(folder, "p.kss", 30, 800000000)}).status, 0);
    struct Case {
        std::vector<std::string> filter;
        std::string beacons;
    };
    const Case cases[] = {
        {{}, "30 beacons (PERIVANE 10, VELMORRA 10, other senders 10)"},
        {{"--spacecraft", "VELMORRA"}, "10 beacons (VELMORRA 10, other senders 0)"},
        {{"--since", "2025-05-08 06:18:20"}, "20 beacons"},
        {{"--until", "2025-05-08 06:18:19"}, "10 beacons"},
        {{"--until", "2025-05-07"}, "0 beacons"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--from-archive", archive};
        arguments.insert(arguments.end(), c.filter.begin(), c.filter.end());
        const auto run = RunCli(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.beacons), std::string::npos) << run.out;
    }
}

TEST(ArchiveCli, BadArchiveOptionsAndArchivesEndWithAClearMessage) {
    testkit::TempFolder folder;
    const std::string log = WriteLog(folder, "p.kss", 3, 800000000);
    const std::string text = folder.Write("notes.txt", std::string(5000, 'n'));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {{"--from-archive", "a.db", log}, 2, "no LOG"},
        {{"--since", "2025-01-01", log}, 2, "need --from-archive"},
        {{"--from-archive", "a.db", "--since", "2025-13-01"}, 2, "--since needs"},
        {{"--from-archive", "a.db", "--spacecraft", "MOON"}, 2, "PERIVANE, VELMORRA or OTHER"},
        {{"--archive", text, log}, 1, "is not an archive"},
        {{"--from-archive", folder.Path("none.db")}, 1, "cannot open the archive"},
        {{"--archive", "postgresql://ann:secret@localhost/x", log}, 1, "must not carry"},
    };
    for (const Case& c : cases) {
        const auto run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments[0];
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("secret"), std::string::npos);
    }
}

TEST(ArchiveCli, AKilledAdditionLeavesAnIntactArchiveThatAddingAgainCompletes) {
    testkit::TempFolder folder;
    constexpr int kBeacons = 120000;
    const std::string log = WriteLog(folder, "big.kss", kBeacons, 700000000);
    const std::string archive = folder.Path("a.db");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(HK_CLI_PROGRAM, HK_CLI_PROGRAM, "--archive", archive.c_str(), log.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Killed once the first batches are committed, in the middle of the log.
    const auto kept = [&] { return Query(archive, "SELECT count(*) FROM beacons"); };
    for (int i = 0; i < 1000 && (kept().empty() || kept() == "0"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the addition ended before it was killed";
    EXPECT_EQ(Query(archive, "PRAGMA integrity_check"), "ok");
    EXPECT_GT(std::stoi(kept()), 0);
    EXPECT_LT(std::stoi(kept()), kBeacons);
    const auto again = RunCli({"--archive", archive, log});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(kept(), std::to_string(kBeacons));
    EXPECT_EQ(Query(archive, "SELECT count(*) FROM receptions"), std::to_string(kBeacons));
}

}  // namespace
}  // namespace hk::cli
