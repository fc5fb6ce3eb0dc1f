/*
 * Checks the text forms values take on screen. Two-decimal text rounds halves away from zero as
 * the decimal reads, and integer text rounds halves to even. It also covers a channel's own form,
 * the choice of decimal separator, the shortest fixed form and counted nouns. Each case pairs a
 * double with the exact string expected.
 */
#include "display_text.h"
#include "channel_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hk {
namespace {

TEST(DisplayText, TwoDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.25, "1.25"},
        {-1.25, "-1.25"},
        {0, "0.00"},
        {-0.0, "0.00"},
        {-24, "-24.00"},
        {15335, "15335.00"},
        {2048 * 2.5 / 4096 * 200 - 273.15, "-23.15"},  // -23.149999999999977
        // Exact halves go away from zero.
        {1024 * 2.5 / 4096, "0.63"},
        {-0.625, "-0.63"},
        {0.125, "0.13"},
        // A half in the decimal a person sees, though a hair below it in binary.
        {2048 * 2.5 / 4096 * 50.2 / 10, "6.28"},  // 6.27499999999999947
        {0.015, "0.02"},
        {0.0149, "0.01"},
        {9.995, "10.00"},
        {-9.996, "-10.00"},
        {0.0042, "0.00"},
        // No sign on a value that shows as zero.
        {-0.004, "0.00"},
        {-0.005, "-0.01"},
        {1e-300, "0.00"},
        {4294967295.0, "4294967295.00"},
    };
    // Every case here uses a point, so the comma case after the loop is the only one that checks
    // the separator is put in place of it.
    for (const Case& c : cases) {
        EXPECT_EQ(TwoDecimalsText(c.value, "."), c.text) << c.value;
    }
    EXPECT_EQ(TwoDecimalsText(-1.25, ","), "-1,25");
    // A value that is not a number gives an empty text, not a word such as "nan".
    EXPECT_EQ(TwoDecimalsText(NAN, "."), "");
}

TEST(DisplayText, IntegerHalvesToEvenAndFullWidth) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {258, "258"},
        {-80, "-80"},
        {-0.0, "0"},
        {0.5, "0"},
        {1.5, "2"},
        {2.5, "2"},
        {-2.5, "-2"},
        {-1, "-1"},
        {2147483647, "2147483647"},
        {2147483648.0, "2147483648"},
        {4294967295.0, "4294967295"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerText(c.value), c.text) << c.value;
    }
}

// Going by the expected texts, channels 0, 99 and 101 show as integers and channel 4 with two
// decimals. The separator shows only where there are decimals.
TEST(DisplayText, ChannelFormAndSeparator) {
    EXPECT_EQ(ChannelDisplayText(0, 258, ","), "258");
    EXPECT_EQ(ChannelDisplayText(4, 1.25, ","), "1,25");
    EXPECT_EQ(ChannelDisplayText(99, -0.0, "."), "0");
    EXPECT_EQ(ChannelDisplayText(101, 4294967295.0, "."), "4294967295");
}

// The two-byte UTF-8 separator and the empty text both fall back to a point.
TEST(DisplayText, ASeparatorOfOneByteOnlyElseAPoint) {
    EXPECT_EQ(DecimalSeparatorFor(","), ",");
    EXPECT_EQ(DecimalSeparatorFor("."), ".");
    EXPECT_EQ(DecimalSeparatorFor("\xD9\xAB"), ".") << "U+066B in UTF-8";
    EXPECT_EQ(DecimalSeparatorFor(""), ".");
}

// The fewest digits that still give the same double, with no exponent: 0.1 + 0.2 needs all
// seventeen, and -0.0 loses its sign.
TEST(DisplayText, ShortestFixed) {
    EXPECT_EQ(ShortestFixedText(6.275, "."), "6.275");
    EXPECT_EQ(ShortestFixedText(0.1 + 0.2, "."), "0.30000000000000004");
    EXPECT_EQ(ShortestFixedText(-0.0, "."), "0");
    EXPECT_EQ(ShortestFixedText(258, "."), "258");
    EXPECT_EQ(ShortestFixedText(7.62939453125e-08, ","), "0,0000000762939453125");
}

// Only a count of exactly one is singular, so -1 takes the plural. The largest 64-bit unsigned
// count is written without loss.
TEST(DisplayText, CountedIsSingularForOneOnly) {
    EXPECT_EQ(Counted(1, "beacon", "beacons"), "1 beacon");
    EXPECT_EQ(Counted(0, "beacon", "beacons"), "0 beacons");
    EXPECT_EQ(Counted(2, "pass", "passes"), "2 passes");
    EXPECT_EQ(Counted(std::uint64_t{1}, "time stamp", "time stamps"), "1 time stamp");
    EXPECT_EQ(Counted(std::int64_t{-1}, "byte", "bytes"), "-1 bytes");
    EXPECT_EQ(Counted(std::size_t{18446744073709551615u}, "frame", "frames"),
              "18446744073709551615 frames");
}

}  // namespace
}  // namespace hk
