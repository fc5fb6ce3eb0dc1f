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

constexpr int kBattery = 19;  // EPS1 VBatSat: raw * 2.5 / 4096 * 4 volts

// Battery 8.056640625 V, 7.8125 V twice (the minimum repeats), then a beacon of another
// sender far beyond every bound.
std::string WriteBatteryLog(const TempFolder& folder) {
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
    ASSERT_EQ(lines.size(), 1u + kChannelCount);
    EXPECT_EQ(lines[0], "channel;caption;unit;count;min;min_beacon;max;max_beacon;mean;last");
    EXPECT_EQ(lines[1 + kBattery],
              "19;EPS1 VBatSat;V;4;7.8125;2;9.765625;4;8.36181640625;9.765625");
    EXPECT_EQ(lines[1], "0;Phase;;4;0;1;0;1;0;0");
    EXPECT_EQ(lines[1 + 28], "28;EPS2 GND;V;4;0;1;0;1;0;0");
}

TEST(BatchStatistics, NoBeaconLeavesTheNumbersEmpty) {
    TempFolder folder;
    const std::string log = folder.Write("empty.kss", std::string_view("\xC0\xC0"));
    const testkit::CliRun run = RunCli({"--stats", "-", log});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testkit::CrLfLines(run.out).at(1 + kBattery), "19;EPS1 VBatSat;V;0;;;;;;");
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
    const LimitsCase cases[] = {
        {.name = "in range",
         .limits = "EPS1 VBatSat = 7, 7.5, 8.3, 8.45\n",
         .status = 0,
         .err = ""},
        {.name = "yellow",
         .limits = "eps1 vbatsat = 7, 7.9, , \n",
         .status = 0,
         .err = p +
                "beacon 2, received 2026-03-02 23:06:40: EPS1 VBatSat 7.8125 below yellow low "
                "7.9\n" +
                p +
                "beacon 3, received 2026-03-02 23:07:10: EPS1 VBatSat 7.8125 below yellow low "
                "7.9\n"},
        {.name = "red",
         .limits = "EPS1 VBatSat = 7, 7.5, 7.9, 8\n",
         .status = 3,
         .err = p + "beacon 1, received 2026-03-02 23:06:40: EPS1 VBatSat 8.056640625 above red "
                    "high 8\n"},
        {.name = "bad line",
         .limits = "# red\nBattery = 1, 2, 3, 4\nEPS1 VBatSat = 7, 7.5, 7.9, 8\n",
         .status = 3,
         .err = p + "LIMITS line 2: no channel is called \"Battery\": the line is ignored\n" + p +
                "beacon 1, received 2026-03-02 23:06:40: EPS1 VBatSat 8.056640625 above red "
                "high 8\n"},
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
    EXPECT_FALSE(std::filesystem::exists(stats));
}

TEST(BatchLimits, NoOutputMayReplaceTheLimitsFile) {
    TempFolder folder;
    const std::string log = WriteBatteryLog(folder);
    const std::string limits = folder.Write("limits.ini", "EPS1 VBatSat = 7, 7.5, 8.3, 8.45\n");
    const testkit::CliRun run = RunCli({"--limits", limits, "--stats", limits, log});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(testkit::ReadBytes(limits), "EPS1 VBatSat = 7, 7.5, 8.3, 8.45\n");
}

}  // namespace
}  // namespace hk
