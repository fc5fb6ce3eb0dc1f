#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "archive_query.h"
#include "cli_run.h"
#include "file_size_limit.h"
#include "log_builder.h"
#include "postgres_server.h"
#include "postgres_sql.h"
#include "telemetry_generator.h"
#include "test_files.h"

namespace hk::cli {
namespace {

using testkit::ArchiveQuery;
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

// Beacons numbered [from, to), each the same bytes in whichever log holds it.
testkit::Bytes NumberedBeacons(int from, int to) {
    LogBuilder log;
    const std::string_view senders[] = {"QX0PRV", "QX0VLM", "N0CALL"};
    for (int i = from; i < to; ++i) {
        log.TimeStamp("2025-05-08 11:" + std::to_string(10 + i % 50) + ":00");
        log.Beacon(BeaconBuilder(senders[i % 3])
                       .ObcSeconds(800000000 + 30 * static_cast<std::uint32_t>(i))
                       .ChannelRaw(1, 900 + i % 77)
                       .ChannelRaw(12, i % 300));
    }
    return log.bytes();
}

// The batch decoder as a process of its own, its standard error into errPath; `prepare` runs
// in the child just before the program starts.
pid_t StartCli(std::vector<std::string> arguments, const std::string& errPath,
               const std::function<void()>& prepare = {}) {
    arguments.insert(arguments.begin(), HK_CLI_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        if (prepare) {
            prepare();
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// The exit status, or 1000 and the signal that ended it.
int WaitForExit(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// libpq and libcurl, with all they pull in, are loaded only by runs that need them: a plain
// run starts as fast as one of a program without them.
TEST(ArchiveCli, TheDatabaseAndHttpClientsAreLoadedOnlyByRunsThatUseThem) {
    testkit::TempFolder folder;
    const std::string log = WriteLog(folder, "pass.kss", 5, 800000000);
    struct Case {
        std::vector<std::string> arguments;
        bool libpq;
    };
    const Case cases[] = {
        {.arguments = {log}, .libpq = false},
        {.arguments = {log, "--csv", folder.Path("out.csv"), "--archive", folder.Path("a.db")},
         .libpq = false},
        {.arguments = {log, "--archive", "postgresql://127.0.0.1:1/none?connect_timeout=2"},
         .libpq = true},
    };
    for (const Case& c : cases) {
        const std::string errPath = folder.Path("loader.err");
        WaitForExit(StartCli(c.arguments, errPath, [] { setenv("LD_DEBUG", "files", 1); }));
        const std::string loaded = testkit::ReadBytes(errPath);
        SCOPED_TRACE(c.arguments.back());
        ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "the loader tells what it loads";
        EXPECT_EQ(loaded.find("libpq.so") != std::string::npos, c.libpq);
        EXPECT_EQ(loaded.find("libcurl.so"), std::string::npos);
    }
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
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM receptions"), "40");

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

// An archive of each engine, and SQL run on it directly: its first values run together.
struct EngineArchive {
    const char* engine;
    std::string url;
    const char* beaconsTable;  // where a beacon's frame is written
    std::function<std::string(const std::string&)> query;
};

std::string PostgresQuery(const std::string& url, const std::string& sql) {
    std::string result;
    for (const auto& row : testkit::PostgresRows(url, sql)) {
        result += row.at(0).value_or("NULL");
    }
    return result;
}

// A new archive of each engine; the PostgreSQL server is part of what is tested.
std::vector<EngineArchive> ArchivesOfBothEngines(const testkit::TempFolder& folder) {
    testkit::SharedPostgresServer();
    EXPECT_EQ(testkit::SharedPostgresServerError(), "");
    const std::string file = folder.Path("beacons.db");
    const std::string url = testkit::SharedPostgresServer().NewDatabaseUrl();
    return {{"SQLite", file, "beacon_words",
             [file](const std::string& sql) { return ArchiveQuery(file, sql, true); }},
            {"PostgreSQL", url, "beacon_rows",
             [url](const std::string& sql) { return PostgresQuery(url, sql); }}};
}

// The same log added to either engine is read back as the same bytes, though the engines
// number their rows differently: beacons of one on-board time come in the order of the
// stamps that brought them, then of their log.
// Beacons of both spacecraft whose on-board clocks start again from the same time each pass
// (as after a reset): each time is that of a beacon of every pass, heard under a stamp that
// some beacons of one pass share.
std::string WriteLogOfARestartingClock(const testkit::TempFolder& folder) {
    LogBuilder log;
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 60; ++i) {
            if (i % 4 == 0) {
                log.TimeStamp("2025-05-0" + std::to_string(pass + 1) +
                              " 10:" + std::to_string(10 + i / 4) + ":00");
            }
            log.Beacon(BeaconBuilder(i % 2 == 0 ? "QX0PRV" : "QX0VLM")
                           .ObcSeconds(800000000 + 30 * static_cast<std::uint32_t>(i / 2))
                           .ChannelRaw(1, 900 + pass)
                           .ChannelRaw(12, i));
        }
    }
    return folder.Write("restarting.kss", log.bytes());
}

TEST(ArchiveCli, EitherEngineReadsTheSameLogBackAsTheSameBytes) {
    testkit::TempFolder folder;
    const std::string generated = folder.Write(
        "generated.kss", std::span<const std::uint8_t>(testkit::MakeTelemetryLog(11, 4)));
    const std::string restarting = WriteLogOfARestartingClock(folder);
    std::vector<std::string> csv;
    std::vector<std::string> stats;
    for (const EngineArchive& archive : ArchivesOfBothEngines(folder)) {
        SCOPED_TRACE(archive.engine);
        const auto added = RunCli({"--archive", archive.url, generated, restarting});
        ASSERT_EQ(added.status, 0) << added.err;
        const std::string csvPath = folder.Path(std::string(archive.engine) + ".csv");
        const std::string statsPath = folder.Path(std::string(archive.engine) + ".stats");
        const auto read =
            RunCli({"--from-archive", archive.url, "--csv", csvPath, "--stats", statsPath});
        ASSERT_EQ(read.status, 0) << read.err;
        csv.push_back(testkit::ReadBytes(csvPath));
        stats.push_back(testkit::ReadBytes(statsPath));
    }
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_GT(csv[0].size(), 10000u);
    EXPECT_TRUE(csv[0] == csv[1]) << "the CSV files differ";
    EXPECT_EQ(stats[0], stats[1]);
}

// A stored frame that is not a beacon's (a damaged or hand-made archive) is told by its row
// and left out, the same on either engine; the other beacons are read and written, and the
// run ends with a failure, as with a log read with a damaged part.
TEST(ArchiveCli, ARowThatIsNotABeaconIsToldAndLeftOutOnEitherEngine) {
    testkit::TempFolder folder;
    const std::string log = WriteLog(folder, "p.kss", 30, 800000000);
    std::vector<std::string> csv;
    for (const EngineArchive& archive : ArchivesOfBothEngines(folder)) {
        SCOPED_TRACE(archive.engine);
        ASSERT_EQ(RunCli({"--archive", archive.url, log}).status, 0);
        const std::string table = archive.beaconsTable;
        // The eleventh beacon a byte short.
        const std::string id =
            archive.query("SELECT id FROM " + table +
                          " WHERE obc_time = (SELECT min(obc_time) + 300 FROM " + table + ")");
        ASSERT_FALSE(id.empty());
        archive.query("UPDATE " + table + " SET frame = substr(frame, 1, 245) WHERE id = " + id);
        const std::string csvPath = folder.Path(std::string(archive.engine) + ".csv");
        const auto read = RunCli({"--from-archive", archive.url, "--csv", csvPath});
        EXPECT_EQ(read.status, 1);
        EXPECT_NE(
            read.err.find(": beacon row " + id + " left out: its frame is 245 bytes, not 246"),
            std::string::npos)
            << read.err;
        csv.push_back(testkit::ReadBytes(csvPath));
        EXPECT_EQ(testkit::NewlineLines(csv.back()).size(), 30u);  // the heading and 29 beacons

        const auto summary = RunCli({"--from-archive", archive.url});
        EXPECT_EQ(summary.status, 1);
        EXPECT_NE(summary.out.find(": 29 beacons ("), std::string::npos) << summary.out;
        EXPECT_NE(summary.out.find(", not read in full\n"), std::string::npos) << summary.out;
    }
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(csv[0], csv[1]);
}

// A reading of the archive has no log's bytes, frames or stamps: it tells its beacons, the
// span of their on-board times and that of the stamps that brought them.
TEST(ArchiveCli, TheSummaryOfAReadingSaysWhatWasRead) {
    testkit::TempFolder folder;
    const std::string archive = folder.Path("a.db");
    // 800000000 s after 2000 is 2025-05-08 06:13:20 UTC, one beacon every 30 s.
    ASSERT_EQ(RunCli({"--archive", archive, WriteLog(folder, "p.kss", 30, 800000000)}).status, 0);
    struct Case {
        std::vector<std::string> filter;
        std::string said;
    };
    const Case cases[] = {
        {{},
         "30 beacons (PERIVANE 10, VELMORRA 10, other senders 10), on board 2025-05-08 "
         "06:13:20 to 2025-05-08 06:27:50, received 2025-05-08 10:10:00 to 2025-05-08 "
         "10:39:00"},
        {{"--spacecraft", "VELMORRA"},
         "10 beacons (VELMORRA 10, other senders 0), on board 2025-05-08 06:13:50 to "
         "2025-05-08 06:27:20"
         ", received 2025-05-08 10:11:00 to 2025-05-08 10:38:00"},
        {{"--until", "2025-05-07"}, "0 beacons"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--from-archive", archive};
        arguments.insert(arguments.end(), c.filter.begin(), c.filter.end());
        const auto run = RunCli(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, archive + ": " + c.said + "\ntotal: " + c.said + "\n");
    }
}

TEST(ArchiveCli, OneBeaconAddedIsCountedInTheSingular) {
    testkit::TempFolder folder;
    const std::string log = WriteLog(folder, "one.kss", 1, 800000000);
    const std::string archive = folder.Path("beacons.db");
    const auto first = RunCli({"--archive", archive, "--station", "GS-1", log});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find(": 1 new beacon, 0 already there\n"), std::string::npos) << first.out;
    const auto again = RunCli({"--archive", archive, "--station", "GS-1", log});
    EXPECT_NE(again.out.find(": 0 new beacons, 1 already there\n"), std::string::npos) << again.out;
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
        // Both ends are inclusive to the second.
        {{"--until", "2025-05-08 06:18:20"}, "11 beacons"},
        {{"--since", "2025-05-08 06:18:20", "--until", "2025-05-08 06:18:20"},
         "1 beacon (VELMORRA 1, other senders 0)"},
        {{"--spacecraft", "OTHER", "--since", "2025-05-08 06:14:20", "--until",
          "2025-05-08 06:17:20"},
         "3 beacons (other senders 3)"},
        {{"--spacecraft", "OTHER", "--since", "2025-05-08 06:14:21", "--until",
          "2025-05-08 06:17:19"},
         "1 beacon (other senders 1)"},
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
    // An archive whose last beacon column is not the receive stamp this program reads there.
    const std::string otherColumns = folder.Path("other.db");
    ASSERT_EQ(RunCli({"--archive", otherColumns, log}).status, 0);
    ArchiveQuery(otherColumns,
                 "DROP VIEW beacon_rows; CREATE VIEW beacon_rows AS SELECT id, hash, frame, "
                 "spacecraft, obc_time, origin, rx_text AS received FROM beacon_words",
                 true);
    const std::string otherMade = "column 7 is \"received\", this program knows \"rx_text\"";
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
        {{"--archive", otherColumns, log}, 1, otherMade},
        {{"--from-archive", otherColumns}, 1, otherMade},
        {{"--archive", "postgresql://ann:secret@localhost/x", log}, 1, "must not carry"},
        // Passwords as libpq reads them: a parameter's name decoded, the user up to the last
        // '@', a '#' inside a value.
        {{"--archive", "postgresql://db.invalid/hk?pass%77ord=secret", log}, 1, "must not carry"},
        {{"--archive", "postgresql://h?x:secret@db.invalid/hk", log}, 1, "must not carry"},
        {{"--from-archive", "postgresql://db.invalid/hk?password=pa#ss-secret"},
         1,
         "must not carry"},
    };
    for (const Case& c : cases) {
        const auto run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments[0];
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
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
    const auto kept = [&] { return ArchiveQuery(archive, "SELECT count(*) FROM beacons"); };
    for (int i = 0; i < 1000 && (kept().empty() || kept() == "0"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the addition ended before it was killed";
    EXPECT_EQ(ArchiveQuery(archive, "PRAGMA integrity_check"), "ok");
    EXPECT_GT(std::stoi(kept()), 0);
    EXPECT_LT(std::stoi(kept()), kBeacons);
    const auto again = RunCli({"--archive", archive, log});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(kept(), std::to_string(kBeacons));
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM receptions"), std::to_string(kBeacons));
}

// Two stations adding the same passes to one file at once, in opposite orders and while the
// file is still being made: every beacon once, every hearing once.
TEST(ArchiveCli, TwoRunsAddingToOneFileAtOnceLoseNothingAndDoubleNothing) {
    testkit::TempFolder folder;
    constexpr int kLogs = 4;
    constexpr int kPerLog = 3000;
    constexpr int kStep = 1500;  // each log shares half its beacons with the next
    std::vector<std::string> logs;
    for (int k = 0; k < kLogs; ++k) {
        logs.push_back(folder.Write(
            "pass" + std::to_string(k) + ".kss",
            std::span<const std::uint8_t>(NumberedBeacons(kStep * k, kStep * k + kPerLog))));
    }
    const std::string archive = folder.Path("shared.db");
    std::vector<std::string> forwards{"--archive", archive, "--station", "GS-1"};
    forwards.insert(forwards.end(), logs.begin(), logs.end());
    std::vector<std::string> backwards{"--archive", archive, "--station", "GS-1"};
    backwards.insert(backwards.end(), logs.rbegin(), logs.rend());

    const pid_t first = StartCli(forwards, folder.Path("first.err"));
    const pid_t second = StartCli(backwards, folder.Path("second.err"));
    EXPECT_EQ(WaitForExit(first), 0) << testkit::ReadBytes(folder.Path("first.err"));
    EXPECT_EQ(WaitForExit(second), 0) << testkit::ReadBytes(folder.Path("second.err"));

    EXPECT_EQ(ArchiveQuery(archive, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM beacons"),
              std::to_string(kStep * (kLogs - 1) + kPerLog));
    // A beacon in two logs was heard twice; a log added by both runs was heard once.
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM receptions"),
              std::to_string(kLogs * kPerLog));
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM origins"), std::to_string(kLogs));
}

// Writing stops at a file size limit as it would on a full disk, for root too.
TEST(ArchiveCli, AFullDiskEndsTheAdditionClearlyAndKeepsWhatWasAddedBefore) {
    testkit::TempFolder folder;
    const std::string archive = folder.Path("a.db");
    ASSERT_EQ(RunCli({"--archive", archive, WriteLog(folder, "small.kss", 30, 800000000)}).status,
              0);
    const std::string big =
        folder.Write("big.kss", std::span<const std::uint8_t>(NumberedBeacons(1000, 6000)));
    const auto limit = static_cast<rlim_t>(std::filesystem::file_size(archive) + 65536);
    const pid_t child = StartCli({"--archive", archive, big}, folder.Path("err.txt"),
                                 [limit] { new testkit::FileSizeLimit(limit); });

    EXPECT_EQ(WaitForExit(child), 1);
    const std::string said = testkit::ReadBytes(folder.Path("err.txt"));
    const bool toldFull =
        said.find("archive " + archive + ": the disk is full") != std::string::npos ||
        said.find("archive " + archive + ": writing to the disk failed (is it full?)") !=
            std::string::npos;
    EXPECT_TRUE(toldFull) << said;
    EXPECT_EQ(ArchiveQuery(archive, "PRAGMA integrity_check"), "ok");
    // Whole transactions only: those committed before the disk filled stay, with receptions.
    const int kept = std::stoi(ArchiveQuery(archive, "SELECT count(*) FROM beacons"));
    EXPECT_GE(kept, 30);
    EXPECT_LT(kept, 5030);
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM receptions"), std::to_string(kept));
    const auto again = RunCli({"--archive", archive, big});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM beacons"), "5030");
}

// The file and its folder are the user's but not writable by the run; root writes whatever the
// mode says, so as root the run is made as nobody.
TEST(ArchiveCli, AnArchiveThatCannotBeWrittenIsSaidAndLeftAsItWas) {
    testkit::TempFolder folder;
    const std::string archive = folder.Path("a.db");
    ASSERT_EQ(RunCli({"--archive", archive, WriteLog(folder, "small.kss", 30, 800000000)}).status,
              0);
    const std::string log = WriteLog(folder, "more.kss", 30, 810000000);
    const std::string before = testkit::ReadBytes(archive);
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0) {
        ASSERT_NE(nobody, nullptr) << "no unprivileged user to run as";
    }
    const uid_t uid = geteuid() == 0 ? nobody->pw_uid : geteuid();
    const gid_t gid = geteuid() == 0 ? nobody->pw_gid : getegid();
    ASSERT_EQ(chmod(archive.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = StartCli({"--archive", archive, log}, "/dev/null", [&] {
        dup2(pipeEnds[1], STDERR_FILENO);
        if (geteuid() == 0 && (setgid(gid) != 0 || setuid(uid) != 0)) {
            _exit(126);
        }
    });
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    const int status = WaitForExit(child);
    chmod(folder.path().c_str(), 0700);

    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find("archive " + archive + ": it cannot be written"), std::string::npos)
        << said;
    EXPECT_EQ(testkit::ReadBytes(archive), before);
    EXPECT_EQ(ArchiveQuery(archive, "SELECT count(*) FROM beacons"), "30");
}

// The server stops while a log is added: the run ends with a clear message, the batch in
// flight is not kept, and adding the log again after a restart completes it.
TEST(ArchiveCli, AServerLostWhileAddingEndsTheRunAndAddingAgainCompletesIt) {
    testkit::PostgresServer server;
    ASSERT_EQ(server.Start(), "");
    const std::string url = server.NewDatabaseUrl();
    testkit::TempFolder folder;
    constexpr int kFirstBatch = 20000;  // the size of a batch from a log
    constexpr int kBeacons = 2 * kFirstBatch;
    // The log is read a megabyte at a time: the first batch is complete once the first
    // 25000 beacons (more than a megabyte past it) are in the pipe.
    const testkit::Bytes head = NumberedBeacons(0, 25000);
    const testkit::Bytes tail = NumberedBeacons(25000, kBeacons);
    // A pipe, so that the server is stopped after the first batch while the log is being read.
    const std::string log = folder.Path("pass.kss");
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    std::promise<void> serverStopped;
    std::thread logger([&, stopped = serverStopped.get_future()]() mutable {
        // A reader that leaves early fails the write instead of ending the test program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = open(log.c_str(), O_WRONLY);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
            stopped.wait();
            // The run stops reading once the archive is lost: the tail may find no reader.
            (void)!write(fd, tail.data(), tail.size());
            close(fd);
        }
    });
    const std::string errors = folder.Path("err.txt");
    const pid_t child = StartCli({"--archive", url, "--station", "GS-1", log}, errors);
    const auto count = [&](const std::string& table) -> long {
        try {
            return std::stol(
                testkit::PostgresRows(url, "SELECT count(*) FROM " + table).at(0).at(0).value());
        } catch (const std::exception&) {
            return -1;  // not made yet
        }
    };
    for (int i = 0; i < 3000 && count("beacons") < kFirstBatch; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server.Halt();
    serverStopped.set_value();
    const int status = WaitForExit(child);
    // Lets the logger finish should the pipe not have been opened.
    const int unblock = open(log.c_str(), O_RDONLY | O_NONBLOCK);
    logger.join();
    close(unblock);

    EXPECT_EQ(status, 1);
    const std::string said = testkit::ReadBytes(errors);
    EXPECT_NE(said.find("the server cannot be reached or the connection was lost"),
              std::string::npos)
        << said;
    ASSERT_EQ(server.Resume(), "");
    // Whole transactions only: what was committed before the loss, no beacon without its
    // reception.
    const long kept = count("beacons");
    EXPECT_GE(kept, kFirstBatch);
    EXPECT_LT(kept, kBeacons);
    EXPECT_EQ(count("receptions"), kept);

    std::filesystem::remove(log);
    testkit::Bytes whole = head;
    whole.insert(whole.end(), tail.begin(), tail.end());
    testkit::WriteBytes(
        log, std::string_view(reinterpret_cast<const char*>(whole.data()), whole.size()));
    const auto again = RunCli({"--archive", url, "--station", "GS-1", log});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find(": " + std::to_string(kBeacons - kept) + " new beacons, " +
                             std::to_string(kept) + " already there"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(count("beacons"), kBeacons);
    EXPECT_EQ(count("receptions"), kBeacons);
}

}  // namespace
}  // namespace hk::cli
