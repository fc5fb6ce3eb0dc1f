#include <gtest/gtest.h>

#include <optional>

#include "chart_rows.h"

namespace hk {
namespace {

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

}  // namespace
}  // namespace hk
