/*
 * Checks the limits file. Each line "CAPTION = red_low, yellow_low, yellow_high, red_high" sets
 * optional bounds for every channel with that caption, matched without regard to case. ParseLimits
 * collects problems that name the line and skips that line. ReadLimitsFile reads up to a size
 * limit. CheckValue classifies a value by the first bound it crosses.
 */
#include "limits_file.h"

#include <gtest/gtest.h>

#include "channel_table.h"
#include "test_files.h"

namespace hk {
namespace {

constexpr int kBattery = 19;      // EPS1 VBatSat
constexpr int kImuRail = 7;       // IMU #1 3.3V
constexpr int kMspTemp = 95;      // MSP340 Temp (raw)
constexpr int kFirstGround = 26;  // one of the four "EPS2 GND"

// One line of input, the channel it should set and the bounds it should set. Every other channel
// must be left without bounds.
struct LineCase {
    const char* line;
    int channel;  // -1: none set
    ChannelLimits limits;
    const char* problem;  // "" for a line that is used or ignored without a word
};

TEST(LimitsFile, ReadsEachLineOrTellsWhyNot) {
    const std::optional<double> none;
    // The cases show the rules: a comma always splits fields, so "7,4" makes five bounds, and
    // "nan" is refused. The bounds given must not go down, with empty ones passed over, so 7 then
    // 6.5 is out of order. Text after "#" is a comment, and a blank or comment-only line is
    // ignored without a word.
    const LineCase cases[] = {
        {.line = "EPS1 VBatSat = 7.0, 7.4, 8.3, 8.45",
         .channel = kBattery,
         .limits = {7.0, 7.4, 8.3, 8.45},
         .problem = ""},
        {.line = "  eps1 vbatsat=7,,,8.45 # only red",
         .channel = kBattery,
         .limits = {7.0, none, none, 8.45},
         .problem = ""},
        {.line = "\tIMU #1 3.3V = , 3.2, 3.4, \t",
         .channel = kImuRail,
         .limits = {none, 3.2, 3.4, none},
         .problem = ""},
        {.line = "MSP340 Temp (raw) = -1e3, +2000, 2000, 3000",
         .channel = kMspTemp,
         .limits = {-1000.0, 2000.0, 2000.0, 3000.0},
         .problem = ""},
        {.line = "# EPS1 VBatSat = 1, 2, 3, 4", .channel = -1, .limits = {}, .problem = ""},
        {.line = "   ", .channel = -1, .limits = {}, .problem = ""},
        {.line = "EPS1 VBatSat 7, 8, 9, 10",
         .channel = -1,
         .limits = {},
         .problem = "line 1: no \"=\" (CAPTION = red_low, yellow_low, yellow_high, red_high)"},
        {.line = "Battery = 1, 2, 3, 4",
         .channel = -1,
         .limits = {},
         .problem = "line 1: no channel is called \"Battery\""},
        {.line = "EPS1 VBatSat = 7, 7.4, 8.3",
         .channel = -1,
         .limits = {},
         .problem =
             "line 1: 4 bounds expected (red low, yellow low, yellow high, red high), not 3"},
        {.line = "EPS1 VBatSat = 7, 7,4, 8.3, 8.45",
         .channel = -1,
         .limits = {},
         .problem =
             "line 1: 4 bounds expected (red low, yellow low, yellow high, red high), not 5"},
        {.line = "EPS1 VBatSat = 7, 7.4x, 8.3, 8.45",
         .channel = -1,
         .limits = {},
         .problem = "line 1: \"7.4x\" is not a number"},
        {.line = "EPS1 VBatSat = 7, nan, 8.3, 8.45",
         .channel = -1,
         .limits = {},
         .problem = "line 1: \"nan\" is not a number"},
        {.line = "EPS1 VBatSat = 7, , 6.5, 8.45",
         .channel = -1,
         .limits = {},
         .problem = "line 1: bounds out of order (red low <= yellow low <= yellow high <= red "
                    "high)"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const LimitsText parsed = ParseLimits(c.line);
        // An empty problem means none is expected. Otherwise exactly that one message must come
        // back.
        if (*c.problem == '\0') {
            EXPECT_TRUE(parsed.problems.empty());
        } else {
            EXPECT_EQ(parsed.problems, std::vector<std::string>{c.problem});
        }
        // Every channel is checked, so a line sets only its own channel and a refused line sets
        // none.
        for (int channel = 0; channel < kChannelCount; ++channel) {
            const ChannelLimits& got = parsed.limits.For(channel);
            const ChannelLimits expected = channel == c.channel ? c.limits : ChannelLimits{};
            EXPECT_EQ(got.redLow, expected.redLow) << channel;
            EXPECT_EQ(got.yellowLow, expected.yellowLow) << channel;
            EXPECT_EQ(got.yellowHigh, expected.yellowHigh) << channel;
            EXPECT_EQ(got.redHigh, expected.redHigh) << channel;
        }
    }
}

TEST(LimitsFile, ABadLineIsSkippedAndTheRestApplies) {
    const LimitsText parsed = ParseLimits(
        "\xEF\xBB\xBF# limits\r\nEPS1 VBatSat = 7, 7.4, 8.3, 8.45\r\nNo Such = 1,2,3,4\r\n"
        "eps2 gnd = , , 0.1, 0.2\r\nEPS1 VBatSat = 6, , , 9\n");
    EXPECT_EQ(parsed.problems,
              std::vector<std::string>{"line 3: no channel is called \"No Such\""});
    // The later line for a channel wins; a caption that channels share sets them all.
    EXPECT_EQ(parsed.limits.For(kBattery).redLow, 6.0);
    EXPECT_FALSE(parsed.limits.For(kBattery).yellowLow);
    // The "eps2 gnd" line sets all four channels that share the caption.
    for (int channel = kFirstGround; channel < kFirstGround + 4; ++channel) {
        EXPECT_EQ(parsed.limits.For(channel).redHigh, 0.2);
    }
}

TEST(LimitsFile, AMissingFileSetsNoBounds) {
    testkit::TempFolder folder;
    const LimitsFile file = ReadLimitsFile(folder.Path("limits.ini"));
    ASSERT_TRUE(file.failure);
    EXPECT_EQ(file.failure->cause, Cause::Missing);
    EXPECT_FALSE(file.parsed.limits.Any());
}

TEST(LimitsFile, TheLineCutByTheSizeLimitIsNotRead) {
    testkit::TempFolder folder;
    // The 32-character bound line starts 19 bytes before kMaxLimitsBytes, so the cut falls inside
    // it. The part before the cut is dropped, not read as a short line, so no problem is reported.
    std::string text(kMaxLimitsBytes - 20, '#');
    text += "\nEPS1 VBatSat = 7, 7.4, 8.3, 8.45\n";
    const LimitsFile file = ReadLimitsFile(folder.Write("limits.ini", text));
    EXPECT_FALSE(file.parsed.limits.Any());
    EXPECT_TRUE(file.cut);
    EXPECT_TRUE(file.parsed.problems.empty());
    // The message gives the limit as 64 KiB.
    EXPECT_EQ(LimitsFileProblem(file, "limits.ini"),
              "limits.ini read only up to 64 KiB: the rest is ignored");
}

struct CheckCase {
    double value;
    LimitLevel level;
    Bound crossed;
};

TEST(ChannelLimits, ClassifiesAValueByTheBoundItCrossed) {
    // Yellow bounds count as in range, so 7.4 and 8.3 pass. A value equal to red low, 7.0, is
    // yellow, and red begins below it.
    const ChannelLimits limits{7.0, 7.4, 8.3, 8.45};
    const CheckCase cases[] = {
        {7.9, LimitLevel::InRange, Bound::None},       {7.4, LimitLevel::InRange, Bound::None},
        {8.3, LimitLevel::InRange, Bound::None},       {7.39, LimitLevel::Yellow, Bound::YellowLow},
        {8.31, LimitLevel::Yellow, Bound::YellowHigh}, {7.0, LimitLevel::Yellow, Bound::YellowLow},
        {6.99, LimitLevel::Red, Bound::RedLow},        {8.46, LimitLevel::Red, Bound::RedHigh},
    };
    for (const CheckCase& c : cases) {
        const LimitCheck check = CheckValue(limits, c.value);
        EXPECT_EQ(check.level, c.level) << c.value;
        EXPECT_EQ(check.crossed, c.crossed) << c.value;
    }
    // bound holds the value of the crossed bound, here red low.
    EXPECT_EQ(CheckValue(limits, 6).bound, 7.0);
    // Without a yellow bound on a side, the red one is the first crossed.
    EXPECT_EQ(CheckValue({7.0, std::nullopt, std::nullopt, std::nullopt}, 6.5).level,
              LimitLevel::Red);
    // A channel with no bounds counts every value as in range.
    EXPECT_EQ(CheckValue({}, -1e300).level, LimitLevel::InRange);
}

}  // namespace
}  // namespace hk
