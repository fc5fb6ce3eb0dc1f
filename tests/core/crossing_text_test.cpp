#include "crossing_text.h"

#include <gtest/gtest.h>

#include "decimals_text.h"

namespace hk {
namespace {

constexpr int kRxCount = 3;     // a counter, shown whole
constexpr int kCdh15V = 4;      // volts, two decimals
constexpr int kEps1Batch = 13;  // two decimals, no unit

TEST(CrossingText, TheValueGetsTheDigitsThatTellItFromTheBoundWhichComesWithItsUnit) {
    const struct {
        int channel;
        double value;
        LimitCheck check;
        const char* separator;
        const char* text;
    } cases[] = {
        // Shown as the grid shows it, and the bound in the channel's form.
        {kCdh15V,
         7.31,
         {LimitLevel::Red, Bound::RedLow, 7.4},
         ".",
         "7.31 V is below red low 7.40 V"},
        {kRxCount, 5, {LimitLevel::Red, Bound::RedLow, 10}, ".", "5 is below red low 10"},
        {kRxCount, 95, {LimitLevel::Red, Bound::RedHigh, 90}, ".", "95 is above red high 90"},
        // As many more decimals as it takes not to read as the bound.
        {kCdh15V,
         7.6978,
         {LimitLevel::Red, Bound::RedLow, 7.7},
         ".",
         "7.698 V is below red low 7.70 V"},
        {kCdh15V,
         7.6999,
         {LimitLevel::Red, Bound::RedLow, 7.7},
         ".",
         "7.6999 V is below red low 7.70 V"},
        {kCdh15V,
         0.4998779296875,
         {LimitLevel::Red, Bound::RedLow, 0.5},
         ",",
         "0,4999 V is below red low 0,50 V"},
        {kCdh15V,
         2.0001,
         {LimitLevel::Yellow, Bound::YellowHigh, 2},
         ".",
         "2.0001 V is above yellow high 2.00 V"},
        // A bound finer than the form keeps its own digits.
        {kCdh15V,
         7.71,
         {LimitLevel::Red, Bound::RedHigh, 7.705},
         ".",
         "7.710 V is above red high 7.705 V"},
        {kRxCount, 5, {LimitLevel::Red, Bound::RedHigh, 4.5}, ".", "5 is above red high 4.5"},
        {kEps1Batch,
         -0.004,
         {LimitLevel::Red, Bound::RedLow, 0},
         ".",
         "-0.004 is below red low 0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CrossingText(c.channel, c.value, c.check, c.separator), c.text) << c.value;
    }
}

TEST(DecimalsText, RoundsTheDecimalFormHalvesAwayFromZero) {
    const struct {
        double value;
        int places;
        const char* text;
    } cases[] = {
        {0.625, 2, "0.63"},    {6.275, 2, "6.28"},      {-0.004, 2, "0.00"},
        {2.5, 0, "3"},         {-2.5, 0, "-3"},         {9.9996, 3, "10.000"},
        {7.6978, 4, "7.6978"}, {7.6978, 6, "7.697800"}, {-0.0049, 3, "-0.005"},
        {12, 1, "12.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalsText(c.value, c.places, "."), c.text) << c.value << " " << c.places;
    }
}

}  // namespace
}  // namespace hk
