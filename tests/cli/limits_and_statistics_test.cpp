/*
 * Tests --stats and --limits on logs built with LogBuilder. The statistics file has a header, then
 * one block per sender group present with one line per channel, and its numbers ignore the chosen
 * decimal separator. Limits crossings are reported on standard error with the beacon number and
 * receive time. A red crossing gives status 3, but a failure's status 1 outranks it. An unreadable
 * limits file stops the run before any output, and an output that names the limits file is a usage
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "beacon_record.h"
#include "cli_run.h"
#include "limits_file.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::RunCli;
using testkit::TempFolder;

// With this formula, raw 3300 gives 8.056640625 V, 3200 gives 7.8125 V, and 4000 gives 9.765625 V.
constexpr int kBattery = 19;  // EPS1 VBatSat: raw * 2.5 / 4096 * 4 volts

// Battery 8.056640625 V, 7.8125 V twice (the minimum repeats), then a beacon of another
// sender far beyond every bound.
std::string WriteBatteryLog(const TempFolder& folder) {
    // Beacons are numbered 1 to 4 in log order: QX0PRV is 1 and 3, QX0VLM is 2, and DL0XYZ is 4.
    // The second timestamp applies from beacon 3 on.
    testkit::LogBuilder log;
    log.TimeStamp("2026-03-02 23:06:40 pass 1")
        .Beacon(BeaconBuilder("QX0PRV").ChannelRaw(kBattery, 3300))
        .Beacon(BeaconBuilder("QX0VLM").ChannelRaw(kBattery, 3200))
        .TimeStamp("2026-03-02 23:07:10")
        .Beacon(BeaconBuilder("QX0PRV").ChannelRaw(kBattery, 3200))
        .Beacon(BeaconBuilder("DL0XYZ").ChannelRaw(kBattery, 4000));
    return folder.Write("pass1.kss", log.bytes());
}

TEST(BatchStatistics, OneCsvLinePerChannelInTheCLocalesShortestNumbers) {
    TempFolder folder;
    const std::string log = WriteBatteryLog(folder);
    const std::string stats = folder.Path("stats.csv");
    // A comma locale changes the beacons' CSV file, not this one.
    const testkit::CliRun run = RunCli({"--stats", stats, log}, ",");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = testkit::CrLfLines(testkit::ReadBytes(stats));
    // The header, then three blocks of kChannelCount lines: PERIVANE, VELMORRA and OTHER.
    ASSERT_EQ(lines.size(), 1u + 3 * kChannelCount);
    EXPECT_EQ(lines[0],
              "channel;caption;unit;count;min;min_beacon;max;max_beacon;mean;last;spacecraft");
    // Perivane's beacons 1 and 3 give a maximum of 8.056640625 at beacon 1 and a minimum of 7.8125
    // at beacon 3. The mean is (8.056640625 + 7.8125) / 2 = 7.9345703125, and the last value comes
    // from beacon 3.
    EXPECT_EQ(lines[1 + kBattery],
              "19;EPS1 VBatSat;V;2;7.8125;3;8.056640625;1;7.9345703125;7.8125;PERIVANE");
    // Channels never set read 0 in both beacons; with every value tied, min and max keep beacon 1,
    // the earliest.
    EXPECT_EQ(lines[1], "0;Phase;;2;0;1;0;1;0;0;PERIVANE");
    EXPECT_EQ(lines[1 + 28], "28;EPS2 GND;V;2;0;1;0;1;0;0;PERIVANE");
    // Beacon numbers count every beacon read, whoever sent it.
    EXPECT_EQ(lines[1 + kChannelCount + kBattery],
              "19;EPS1 VBatSat;V;1;7.8125;2;7.8125;2;7.8125;7.8125;VELMORRA");
    EXPECT_EQ(lines[1 + 2 * kChannelCount + kBattery],
              "19;EPS1 VBatSat;V;1;9.765625;4;9.765625;4;9.765625;9.765625;OTHER");
}

// Each sender group present gets a block of one line per channel, in channel order, always in
// the order PERIVANE, VELMORRA, OTHER, whatever order the beacons came in.
TEST(BatchStatistics, OneBlockPerSenderPresentInAFixedOrder) {
    TempFolder folder;
    const struct {
        const char* name;
        std::vector<const char*> senders;  // one beacon each, in log order
        std::vector<std::string> blocks;
        // In "another sender first", Velmorra's equal values at beacons 2 and 4 report beacon 2,
        // so a tie keeps the earliest beacon.
        std::vector<std::string> battery;  // each block's count;min;min_beacon;max;max_beacon
    } cases[] = {
        {.name = "no beacon", .senders = {}, .blocks = {}, .battery = {}},
        {.name = "Perivane alone",
         .senders = {"QX0PRV", "QX0PRV"},
         .blocks = {"PERIVANE"},
         .battery = {"2;7.8125;1;7.8125;1"}},
        {.name = "another sender first",
         .senders = {"DL0XYZ", "QX0VLM", "QX0PRV", "QX0VLM"},
         .blocks = {"PERIVANE", "VELMORRA", "OTHER"},
         .battery = {"1;7.8125;3;7.8125;3", "2;7.8125;2;7.8125;2", "1;7.8125;1;7.8125;1"}},
        {.name = "Velmorra and another sender",
         .senders = {"QX0VLM", "DL0XYZ"},
         .blocks = {"VELMORRA", "OTHER"},
         .battery = {"1;7.8125;1;7.8125;1", "1;7.8125;2;7.8125;2"}},
        {.name = "other senders only",
         .senders = {"DL0XYZ", "DK0ABC"},
         .blocks = {"OTHER"},
         .battery = {"2;7.8125;1;7.8125;1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::LogBuilder log;
        for (const char* sender : c.senders) {
            log.Beacon(BeaconBuilder(sender).ChannelRaw(kBattery, 3200));
        }
        const std::string path = folder.Write("log.kss", log.bytes());
        // "-" sends the statistics to standard output, where they are parsed below.
        const testkit::CliRun run = RunCli({"--stats", "-", path});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = testkit::CrLfLines(run.out);
        // With no beacon there is no block, only the header.
        ASSERT_EQ(lines.size(), 1 + c.blocks.size() * kChannelCount);
        for (std::size_t block = 0; block < c.blocks.size(); ++block) {
            for (int channel = 0; channel < kChannelCount; ++channel) {
                const std::string& line = lines[1 + block * kChannelCount + channel];
                ASSERT_TRUE(line.starts_with(std::to_string(channel) + ';')) << line;
                ASSERT_TRUE(line.ends_with(';' + c.blocks[block])) << line;
            }
            const std::string& battery = lines[1 + block * kChannelCount + kBattery];
            EXPECT_TRUE(battery.starts_with("19;EPS1 VBatSat;V;" + c.battery[block] + ';'))
                << battery;
        }
    }
}

struct LimitsCase {
    const char* name;
    std::string limits;
    int status;
    std::string err;
};

TEST(BatchLimits, EveryCrossingIsToldAndARedOneSetsTheExitStatus) {
    TempFolder folder;
    const std::string log = WriteBatteryLog(folder);
    const std::string p = "hkdecoder-cli: ";
    // Each limits line gives four bounds in the order red low, yellow low, yellow high, red high;
    // an empty field leaves that bound unset. The "yellow" case shows channel names match without
    // regard to case. Values are printed with two decimals, for example 7.8125 as 7.81. Beacon 4,
    // from another sender and beyond every bound, is never reported.
    const LimitsCase cases[] = {
        {.name = "in range",
         .limits = "EPS1 VBatSat = 7, 7.5, 8.3, 8.45\n",
         .status = 0,
         .err = ""},
        {.name = "yellow",
         .limits = "eps1 vbatsat = 7, 7.9, , \n",
         .status = 0,
         .err = p +
                "beacon 2, received 2026-03-02 23:06:40: EPS1 VBatSat 7.81 V is below yellow "
                "low 7.90 V\n" +
                p +
                "beacon 3, received 2026-03-02 23:07:10: EPS1 VBatSat 7.81 V is below yellow "
                "low 7.90 V\n"},
        {.name = "red",
         .limits = "EPS1 VBatSat = 7, 7.5, 7.9, 8\n",
         .status = 3,
         .err = p + "beacon 1, received 2026-03-02 23:06:40: EPS1 VBatSat 8.06 V is above red "
                    "high 8.00 V\n"},
        {.name = "bad line",
         .limits = "# red\nBattery = 1, 2, 3, 4\nEPS1 VBatSat = 7, 7.5, 7.9, 8\n",
         .status = 3,
         .err = p + "LIMITS line 2: no channel is called \"Battery\": the line is ignored\n" + p +
                "beacon 1, received 2026-03-02 23:06:40: EPS1 VBatSat 8.06 V is above red "
                "high 8.00 V\n"},
        {.name = "too long",
         .limits = std::string(kMaxLimitsBytes - 20, '#') + "\nEPS1 VBatSat = 7, 7.5, 7.9, 8\n",
         .status = 0,
         .err = p + "LIMITS read only up to 64 KiB: the rest is ignored\n"},
    };
    for (const LimitsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string limits = folder.Write("limits.ini", c.limits);
        const testkit::CliRun run = RunCli({"--limits", limits, "--stats", "/dev/null", log});
        EXPECT_EQ(run.status, c.status);
        std::string err = c.err;
        // "LIMITS" is 6 characters and is replaced by the limits file's path.
        if (const auto at = err.find("LIMITS"); at != std::string::npos) {
            err.replace(at, 6, limits);
        }
        EXPECT_EQ(run.err, err);
    }
}

TEST(BatchLimits, AFailureOutranksARedBound) {
    TempFolder folder;
    const std::string log = WriteBatteryLog(folder);
    const std::string limits = folder.Write("limits.ini", "EPS1 VBatSat = 7, 7.5, 7.9, 8\n");
    // The missing second log makes the status 1, although beacon 1's red crossing alone would give
    // 3.
    const testkit::CliRun run = RunCli({"--limits", limits, log, folder.Path("missing.kss")});
    EXPECT_EQ(run.status, 1);
}

TEST(BatchLimits, AnUnreadableLimitsFileStopsTheRunBeforeAnythingIsWritten) {
    TempFolder folder;
    const std::string log = WriteBatteryLog(folder);
    const std::string stats = folder.Path("stats.csv");
    const testkit::CliRun run =
        RunCli({"--limits", folder.Path("none.ini"), "--stats", stats, log});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot read the limits file " + folder.Path("none.ini")),
              std::string::npos);
    // The statistics file is not created at all.
    EXPECT_FALSE(std::filesystem::exists(stats));
}

TEST(BatchLimits, NoOutputMayReplaceTheLimitsFile) {
    TempFolder folder;
    const std::string log = WriteBatteryLog(folder);
    const std::string limits = folder.Write("limits.ini", "EPS1 VBatSat = 7, 7.5, 8.3, 8.45\n");
    const testkit::CliRun run = RunCli({"--limits", limits, "--stats", limits, log});
    // Status 2 marks a usage error, and the limits file keeps its bytes.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(testkit::ReadBytes(limits), "EPS1 VBatSat = 7, 7.5, 8.3, 8.45\n");
}

}  // namespace
}  // namespace hk
