#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli_run.h"
#include "golden_fixture.h"
#include "hex_text.h"
#include "telemetry_generator.h"
#include "test_files.h"
#include "tlm_report.h"

namespace hk {
namespace {

using testkit::NewlineLines;
using testkit::ReadBytes;
using testkit::RunCli;
using testkit::TempFolder;

// A second log that opens with a Velmorra beacon before its own time stamp, so the beacon takes
// the last receive time of the log before it.
std::string WriteSecondLog(const std::string& path) {
    testkit::LogBuilder log;
    log.Beacon(testkit::BeaconBuilder("QX0VLM").ChannelRaw(1, 7)).TimeStamp("2026-12-13 01:00:00");
    testkit::WriteBytes(path, std::string(log.bytes().begin(), log.bytes().end()));
    return path;
}

std::string WithCommaInBeaconLines(const std::string& csv) {
    std::string changed = csv;
    std::replace(changed.begin() + static_cast<std::ptrdiff_t>(csv.find('\n')), changed.end(), '.',
                 ',');
    return changed;
}

TEST(BatchDecoder, SummarisesEachLogAndTheLoading) {
    TempFolder folder;
    const std::string a = testkit::WriteGoldenFixtureLog(folder.Path("a.kss"));
    const std::string b = WriteSecondLog(folder.Path("b.kss"));
    const auto sizeA = std::filesystem::file_size(a);
    const auto sizeB = std::filesystem::file_size(b);
    const testkit::CliRun run = RunCli({a, b});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              a + ": " + std::to_string(sizeA) +
                  " bytes, 6 frames, 2 time stamps, 3 beacons (PERIVANE 1, VELMORRA 1, other "
                  "senders 1), received 2026-12-12 20:47:16 to 2026-12-12 20:51:02\n" +
                  b + ": " + std::to_string(sizeB) +
                  " bytes, 2 frames, 1 time stamp, 1 beacon (VELMORRA 1, other senders 0), "
                  "received 2026-12-13 01:00:00 to 2026-12-13 01:00:00\n"
                  "total: " +
                  std::to_string(sizeA + sizeB) +
                  " bytes, 8 frames, 3 time stamps, 4 beacons (PERIVANE 1, VELMORRA 2, other "
                  "senders 1), received 2026-12-12 20:47:16 to 2026-12-13 01:00:00\n");

    // Logs out of order still give the earliest and the latest receive time.
    const std::vector<std::string> reversed = testkit::NewlineLines(RunCli({b, a}).out);
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_TRUE(reversed[2].ends_with(", received 2026-12-12 20:47:16 to 2026-12-13 01:00:00"))
        << reversed[2];
}

TEST(BatchDecoder, JsonLinesReadBackAsTheDecodedBeacons) {
    TempFolder folder;
    const std::string a = folder.Path("a.kss");
    const auto window = testkit::LoadGoldenFixture(a);
    const std::string b = WriteSecondLog(folder.Path("b.kss"));
    const testkit::CliRun run = RunCli({"--jsonl", "-", a, b});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = NewlineLines(run.out);
    ASSERT_EQ(lines.size(), 4u);

    const struct {
        std::string file;
        std::string rxTime;
        std::string obcTime;
        std::string address;
        nlohmann::json spacecraft;
    } expected[] = {
        {a, "2026-12-12 20:47:16", "2026-12-07 23:06:40", "CQ     -> QX0PRV", "PERIVANE"},
        {a, "2026-12-12 20:51:02 Gr\u00FCnwald", "2026-12-08", "CQ     -> QX0VLM", "VELMORRA"},
        {a, "2026-12-12 20:51:02 Gr\u00FCnwald", "2000-01-01", "CQ     -> QX0ZZZ", nullptr},
        {b, "2026-12-12 20:51:02 Gr\u00FCnwald", "2000-01-01", "CQ     -> QX0VLM", "VELMORRA"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto beacon = nlohmann::ordered_json::parse(lines[i]);
        std::vector<std::string> keys;
        for (const auto& item : beacon.items()) {
            keys.push_back(item.key());
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"index", "file", "rx_time", "obc_time", "address",
                                                  "spacecraft", "hex", "values"}));
        EXPECT_EQ(beacon["index"], i + 1);
        EXPECT_EQ(beacon["file"], expected[i].file);
        EXPECT_EQ(beacon["rx_time"], expected[i].rxTime);
        EXPECT_EQ(beacon["obc_time"], expected[i].obcTime);
        EXPECT_EQ(beacon["address"], expected[i].address);
        EXPECT_EQ(beacon["spacecraft"], expected[i].spacecraft);
        ASSERT_EQ(beacon["values"].size(), 102u);
        if (i < 3) {
            const BeaconRecord& record = window->Beacons()[static_cast<int>(i) + 1];
            EXPECT_EQ(beacon["hex"], PayloadHex(record));
            for (std::size_t channel = 0; channel < 102; ++channel) {
                // Read back, every value is the very double the window holds.
                EXPECT_EQ(beacon["values"][channel].get<double>(), record.Values[channel])
                    << "beacon " << i + 1 << " channel " << channel;
            }
        }
    }
    EXPECT_NE(lines[1].find("\"values\":[14711,45570,10893,41752,0.625,"), std::string::npos);
    EXPECT_NE(lines[1].find(",0,3000000000,"), std::string::npos);
}

TEST(BatchDecoder, OneReadingOfAPipeFeedsAllThreeOutputs) {
    TempFolder folder;
    const std::string pipe = folder.Path("pass1.kss");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const testkit::Bytes log = testkit::GoldenFixtureLog();
    std::thread sender([&] {
        const int fd = open(pipe.c_str(), O_WRONLY);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, log.data(), log.size()), static_cast<ssize_t>(log.size()));
            close(fd);
        }
    });
    const std::string csv = folder.Path("pass1.csv");
    const std::string tlm = folder.Path("pass1.tlm");
    const testkit::CliRun run =
        RunCli({"--jsonl", "-", "--csv", csv, "--tlm", tlm, "--view", "2", pipe});
    // Lets the sender finish should the pipe not have been opened.
    const int unblock = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    sender.join();
    close(unblock);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NewlineLines(run.out).size(), 3u);
    testkit::ExpectGolden(ReadBytes(csv), "fixture.csv");
    testkit::ExpectGolden(ReadBytes(tlm), "fixture.tlm");
}

TEST(BatchDecoder, TheReportTableShowsTheBeaconOnView) {
    TempFolder folder;
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
    const struct {
        std::vector<std::string> view;
        std::string phase;
    } cases[] = {
        {.view = {}, .phase = "6362"},
        {.view = {"--view", "3"}, .phase = "23060"},
        {.view = {"--view=4"}, .phase = ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--tlm", "-", log};
        arguments.insert(arguments.begin(), c.view.begin(), c.view.end());
        const testkit::CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 0);
        const std::vector<std::string> lines = testkit::CrLfLines(run.out);
        ASSERT_EQ(lines.size(), 3u + 3u + 1u + 51u);
        EXPECT_EQ(lines[7],
                  PadRight("Phase", 32) + PadRight(c.phase, 20) + " |  " + lines[7].substr(56))
            << c.phase;
        if (c.phase.empty()) {
            EXPECT_EQ(lines[8], PadRight("TX Count", 52) + " |  " + PadRight("RXCount", 50));
        }
    }
}

TEST(BatchDecoder, AnUnreadableLogIsNamedAndTheOthersAreStillRead) {
    TempFolder folder;
    const std::string a = testkit::WriteGoldenFixtureLog(folder.Path("a.kss"));
    const std::string b = WriteSecondLog(folder.Path("b.kss"));
    std::filesystem::create_directory(folder.Path("a folder"));
    const struct {
        std::string log;
        std::string reason;
    } cases[] = {
        {.log = folder.Path("missing.kss"), .reason = "No such file or directory"},
        {.log = folder.Path("a folder"), .reason = "Is a directory"},
    };
    for (const auto& c : cases) {
        const testkit::CliRun run = RunCli({"--jsonl", "-", a, c.log, b});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "hkdecoder-cli: cannot read " + c.log + ": " + c.reason + "\n");
        const std::vector<std::string> lines = NewlineLines(run.out);
        ASSERT_EQ(lines.size(), 4u);
        const auto last = nlohmann::json::parse(lines[3]);
        EXPECT_EQ(last["index"], 4);
        EXPECT_EQ(last["file"], b);

        const testkit::CliRun summary = RunCli({a, c.log, b});
        EXPECT_EQ(summary.status, 1);
        const std::vector<std::string> summaryLines = NewlineLines(summary.out);
        ASSERT_EQ(summaryLines.size(), 4u);
        EXPECT_TRUE(summaryLines[1].ends_with(", not read in full")) << summaryLines[1];
        EXPECT_TRUE(summaryLines[3].find(" 4 beacons ") != std::string::npos);
    }
}

TEST(BatchDecoder, AnOutputThatCannotBeMadeStopsTheRunBeforeReading) {
    TempFolder folder;
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
    const std::string csv = folder.Path("no such folder/pass1.csv");
    const testkit::CliRun run =
        RunCli({"--csv", csv, "--tlm", folder.Path("pass1.tlm"), "--jsonl", "-", log});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hkdecoder-cli: could not write " + csv + ": No such file or directory\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pass1.kss"});
}

TEST(BatchDecoder, OlderOutputsStayWhenNothingWasReadOrTheRunIsInterrupted) {
    TempFolder folder;
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
    const std::string csv = folder.Write("keep.csv", "older CSV\r\n");
    const std::string tlm = folder.Write("keep.tlm", "older report\r\n");

    const testkit::CliRun unread = RunCli({"--csv", csv, "--tlm", tlm, folder.Path("typo.kss")});
    EXPECT_EQ(unread.status, 1);
    EXPECT_TRUE(unread.err.ends_with("hkdecoder-cli: no log could be read, nothing written\n"))
        << unread.err;

    std::ostringstream out;
    std::ostringstream err;
    const int interrupted =
        cli::RunCommandLine({"--csv", csv, "--tlm", tlm, log},
                            {.out = out, .err = err, .stopRequested = [] { return true; }});
    EXPECT_EQ(interrupted, 130);
    EXPECT_EQ(err.str(), "hkdecoder-cli: interrupted, nothing written\n");

    EXPECT_EQ(ReadBytes(csv), "older CSV\r\n");
    EXPECT_EQ(ReadBytes(tlm), "older report\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"keep.csv", "keep.tlm", "pass1.kss"}));
}

TEST(BatchDecoder, EveryBeaconIsWrittenBeyondTheWindowsStore) {
    TempFolder folder;
    testkit::LogBuilder builder;
    builder.TimeStamp("2026-12-12 20:47:16");
    constexpr int kBeacons = kStoreCapacity + 1;
    for (int i = 1; i <= kBeacons; ++i) {
        builder.Beacon(testkit::BeaconBuilder().ChannelRaw(1, i));
    }
    const std::string log = folder.Path("long.kss");
    testkit::WriteBytes(log, std::string(builder.bytes().begin(), builder.bytes().end()));
    const std::string csv = folder.Path("long.csv");
    const std::string tlm = folder.Path("long.tlm");
    const testkit::CliRun run = RunCli({"--jsonl", "-", "--csv", csv, "--tlm", tlm, log});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> jsonl = NewlineLines(run.out);
    ASSERT_EQ(jsonl.size(), static_cast<std::size_t>(kBeacons));
    EXPECT_EQ(nlohmann::json::parse(jsonl.back())["index"], kBeacons);
    const std::vector<std::string> csvLines = testkit::CrLfLines(ReadBytes(csv));
    ASSERT_EQ(csvLines.size(), 1u + kBeacons);
    EXPECT_TRUE(csvLines.back().starts_with("0;1001;"));
    EXPECT_EQ(testkit::CrLfLines(ReadBytes(tlm)).size(), 3u + kBeacons + 1u + 51u);
}

// Outputs formatted on threads of their own write the very bytes of a run without threads:
// batches that span two logs, full and part-filled, and a run stopped half way.
TEST(BatchDecoder, OutputsInTheBackgroundWriteWhatTheForegroundWrites) {
    TempFolder folder;
    const testkit::Bytes first = testkit::MakeTelemetryLog(5, 8);
    const testkit::Bytes second = testkit::MakeTelemetryLog(6, 3);
    const std::string log1 = folder.Write("a.kss", std::span<const std::uint8_t>(first));
    const std::string log2 = folder.Write("b.kss", std::span<const std::uint8_t>(second));
    struct Written {
        int status;
        std::string jsonl, csv, tlm;
    };
    auto run = [&](bool background, std::function<bool()> stop) {
        const std::string name = background ? "bg" : "fg";
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::RunCommandLine(
            {"--jsonl", "-", "--csv", folder.Path(name + ".csv"), "--tlm",
             folder.Path(name + ".tlm"), "--view", "300", log1, log2},
            {.out = out, .err = err, .stopRequested = stop, .outputsInBackground = background});
        if (status != 0) {
            return Written{status, out.str(), "", ""};
        }
        return Written{status, out.str(), ReadBytes(folder.Path(name + ".csv")),
                       ReadBytes(folder.Path(name + ".tlm"))};
    };
    const Written foreground = run(false, nullptr);
    const Written background = run(true, nullptr);
    ASSERT_EQ(foreground.status, 0);
    EXPECT_EQ(background.status, 0);
    EXPECT_GT(NewlineLines(foreground.jsonl).size(), 300u);
    EXPECT_EQ(background.jsonl, foreground.jsonl);
    EXPECT_EQ(background.csv, foreground.csv);
    EXPECT_EQ(background.tlm, foreground.tlm);

    int progressCalls = 0;
    std::filesystem::remove(folder.Path("bg.csv"));
    const Written stopped = run(true, [&] { return ++progressCalls > 1; });
    EXPECT_EQ(stopped.status, 130);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("bg.csv")));
}

TEST(BatchDecoder, OnlyTheCsvAndTheReportTableFollowTheDecimalSeparator) {
    TempFolder folder;
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
    const testkit::CliRun csv = RunCli({"--csv", "-", log}, ",");
    EXPECT_EQ(csv.out, WithCommaInBeaconLines(testkit::ReadGolden("fixture.csv")));
    const testkit::CliRun tlm = RunCli({"--tlm", "-", "--view", "2", log}, ",");
    EXPECT_NE(tlm.out.find("CDH 1.5V                        0,63      V "), std::string::npos);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{log}, std::vector<std::string>{"--jsonl", "-", log}}) {
        EXPECT_EQ(RunCli(arguments, ",").out, RunCli(arguments, ".").out);
    }
}

// A log cut short while it is read (logrotate's copytruncate) is not a log read in full.
TEST(BatchDecoder, ALogThatBecomesShorterWhileItIsReadCannotBeRead) {
    TempFolder folder;
    testkit::LogBuilder pass;
    pass.TimeStamp("2026-12-12 20:47:16").Beacon(testkit::BeaconBuilder().U16(32, 1));
    std::string bytes(pass.bytes().begin(), pass.bytes().end());
    bytes.resize(3 << 20, 'A');  // three read blocks
    const std::string log = folder.Write("pass1.kss", bytes);
    std::ostringstream out;
    std::ostringstream err;
    bool cut = false;
    // Asked after each block read: the first time, the log is cut short.
    const auto cutShort = [&] {
        if (!cut) {
            cut = true;
            std::filesystem::resize_file(log, 1000);
        }
        return false;
    };
    const int status = cli::RunCommandLine({"--csv", folder.Path("pass1.csv"), log},
                                           {.out = out, .err = err, .stopRequested = cutShort});
    EXPECT_TRUE(cut);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("cannot read " + log + ": the log became shorter while it was read"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pass1.csv")));
}

}  // namespace
}  // namespace hk
