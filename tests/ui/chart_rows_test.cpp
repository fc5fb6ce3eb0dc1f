/*
 * Checks the helpers behind the chart's rows: how often the time axis gets a label, which part of
 * a receive stamp becomes that label, how a stamp yields its date and its seconds since 1970,
 * where passes begin, and what value range the scale takes. Each test runs a table of cases
 * through one helper and names the failing input in its message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chart_rows.h"

namespace hk {
namespace {

// Up to 40 rows there is no step. Above that, the step is rows / 40 rounded half to even: 60 gives
// 1.5 and so 2, 100 gives 2.5 and so 2, 140 gives 3.5 and so 4, 180 gives 4.5 and so 4, and 1000
// gives 25.
TEST(ChartRows, LabelStepIsRowsByFortyRoundedHalfToEvenAboveFortyRows) {
    struct Case {
        int rows;
        std::optional<int> step;
    };
    const Case cases[] = {
        {.rows = 0, .step = std::nullopt},
        {.rows = 1, .step = std::nullopt},
        {.rows = 40, .step = std::nullopt},
        {.rows = 41, .step = 1},
        {.rows = 59, .step = 1},
        {.rows = 60, .step = 2},
        {.rows = 100, .step = 2},
        {.rows = 140, .step = 4},
        {.rows = 180, .step = 4},
        {.rows = 1000, .step = 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelStep(c.rows), c.step) << c.rows << " rows";
    }
}

TEST(ChartRows, LabelIsTheTimeOfDayOfTheReceiveStamp) {
    struct Case {
        const char* rxText;
        const char* label;
    };
    // The label starts at the 12th character, just after the date and its space, and keeps at most
    // eight characters, so trailing text is dropped.
    const Case cases[] = {
        {.rxText = "2017-07-28 12:34:56", .label = "12:34:56"},
        {.rxText = "2017-07-28 12:34:56 and more", .label = "12:34:56"},
        {.rxText = "", .label = ""},
        // Shorter than 12 characters: nothing left to show.
        {.rxText = "2017-07-28 ", .label = ""},
        // 12 to 18 characters: from the 12th to the end.
        {.rxText = "2017-07-28 1", .label = "1"},
        {.rxText = "2017-07-28 12:34:5", .label = "12:34:5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChartLabel(c.rxText), c.label) << '"' << c.rxText << '"';
    }
}

TEST(ChartRows, StampsGiveTheirDateAndSecondsAndOthersNothing) {
    EXPECT_EQ(StampDate("2026-03-02 23:06:40 RSSI -98"), "2026-03-02");
    // Seconds count from 1970-01-01 00:00:00, which gives 0. Anything short of a full date, a
    // space and a time gives no date and no seconds.
    EXPECT_EQ(StampSeconds("1970-01-01 00:00:00"), 0);
    EXPECT_EQ(StampSeconds("2000-03-01 00:00:01"), 951868801);
    EXPECT_EQ(StampSeconds("2026-03-02 23:06:40"), 1772492800);
    for (const char* text : {"", "2026-03-02", "2026-03-02T23:06:40", "no stamp at all here"}) {
        EXPECT_EQ(StampDate(text), "") << text;
        EXPECT_EQ(StampSeconds(text), std::nullopt) << text;
    }
}

TEST(ChartRows, APassBeginsAfterMoreThanHalfAnHourWithoutABeacon) {
    const std::vector<std::string> stamps = {
        "2026-03-02 23:06:40",
        "2026-03-02 23:36:40",  // exactly 30 min: the same pass
        "",                     // no stamp: begins nothing
        "2026-03-03 00:06:41",  // 30 min 1 s after the last stamp
        "2026-03-03 09:00:00",
        "2026-03-03 09:00:05",
    };
    // Row 0 is never a start. The empty stamp at row 2 is passed over, so row 3 is measured from
    // row 1, 30 min 1 s earlier. Row 4 follows a gap of nearly nine hours.
    EXPECT_EQ(PassStarts(stamps), (std::vector<int>{3, 4}));
    EXPECT_TRUE(PassStarts({}).empty());
}

TEST(ChartRows, AValueADecadeBeyondTheRestLeavesTheScaleToTheRestAndTheBounds) {
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<double> bounds;
        ValueScale scale;
    };
    // The expected scale is the low and high of the values left after the far ones are dropped,
    // widened to take in any bounds. With nothing at all it is 0 to 1, and two values are too few
    // to call either one far.
    const Case cases[] = {
        {"ordinary values", {23.1, 24.0, 22.5, 25.2, 23.3}, {}, {22.5, 25.2}},
        {"one far outlier", {23.1, 24.0, 22.5, 25.2, 23.3, 12467}, {}, {22.5, 25.2}},
        {"outliers on both sides", {3.3, 3.31, 3.29, 3.3, 3.3, -800, 900}, {}, {3.29, 3.31}},
        {"bounds keep their room",
         {8.1, 8.0, 8.2, 8.1, 8.0, 1e6},
         {7.0, 7.4, 8.3, 8.45},
         {7.0, 8.45}},
        {"a wide spread is no outlier", {0, 10, 20, 30, 40, 150}, {}, {0, 150}},
        {"too few values to tell", {1, 1e9}, {}, {1, 1e9}},
        {"nothing", {}, {}, {0, 1}},
        {"only bounds", {}, {5, 6}, {5, 6}},
    };
    for (const Case& c : cases) {
        const ValueScale scale = ScaleFor(c.values, c.bounds);
        EXPECT_EQ(scale.low, c.scale.low) << c.what;
        EXPECT_EQ(scale.high, c.scale.high) << c.what;
    }
}

}  // namespace
}  // namespace hk
