#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "channel_table.h"
#include "display_text.h"
#include "json_number.h"

namespace hk {
namespace {

// The texts the outputs write for a double straight into their buffers must be, byte for
// byte, those of the string formatters (CSV) and of the JSON library (JSONL).

std::string CsvText(double value, char separator) {
    char buffer[kShortestFixedTextRoom];
    return std::string(buffer, PutShortestFixedText(buffer, value, separator));
}

std::string JsonText(double value) {
    char buffer[kJsonNumberRoom];
    return std::string(buffer, PutJsonNumber(buffer, value));
}

std::string LibraryJsonText(double value) { return nlohmann::ordered_json(value).dump(); }

void ExpectSameTexts(double value) {
    ASSERT_EQ(CsvText(value, '.'), ShortestFixedText(value, ".")) << value;
    ASSERT_EQ(CsvText(value, ','), ShortestFixedText(value, ",")) << value;
    ASSERT_EQ(JsonText(value), LibraryJsonText(value)) << value;
}

TEST(ValueTextIdentity, AwkwardValues) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
    const double values[] = {
        0.0, -0.0, 1, -1, 0.5, -0.5,
        // Halves in the second decimal, above and below in binary.
        0.005, 0.015, 0.025, 1.005, 2.675, 6.275, 2048 * 2.5 / 4096 * 50.2 / 10, -0.625, -1.125,
        0.1 + 0.2, 1.0 / 3, -2.0 / 3,
        // Where the library's notation changes from fixed to an exponent.
        1e-4, 1e-5, 9.9999e-5, 1.5e-5, 1e15, 1e16, 9e15, 999999999999999.9, 123456789012345.6, 1e17,
        1.25e21, -1e22,
        // Extremes of the fields and beyond.
        4294967295.0, -2147483648.0, 2147483647.0, 65535, -32768, 123456789012.5, 1e300, -1e300,
        kMax, -kMax, kTiny, -kTiny, std::numeric_limits<double>::min(), 7.62939453125e-08,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        ExpectSameTexts(value);
    }
    EXPECT_EQ(JsonText(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(JsonText(std::numeric_limits<double>::infinity()), "null");
}

TEST(ValueTextIdentity, ManyDoublesOfEveryMagnitude) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i) {
        const double value = std::ldexp(static_cast<double>(random() >> 11), i % 120 - 90);
        ExpectSameTexts(i % 2 == 0 ? value : -value);
    }
}

// Binary fractions of few digits, the numbers written from their exact decimal form, of every
// magnitude around the limits of that form.
TEST(ValueTextIdentity, BinaryFractionsOfFewDigits) {
    std::mt19937_64 random(17);
    for (int i = 0; i < 300000; ++i) {
        const int bits = 1 + i % 53;
        const auto mantissa = static_cast<double>(random() >> (64 - bits));
        const double value = std::ldexp(mantissa, static_cast<int>(random() % 140) - 90);
        ExpectSameTexts(i % 3 == 0 ? -value : value);
    }
}

// Every channel's value is a field reader's number through a calibration: all numbers of the
// 8- and 16-bit readers, and of the 32-bit ones their ends, the numbers near zero and many
// drawn at random.
TEST(ValueTextIdentity, EveryFieldThroughEveryCalibration) {
    std::set<std::pair<FieldReader, Conversion>> seen;
    std::mt19937_64 random(5);
    std::size_t checked = 0;
    for (const Channel& channel : kChannels) {
        if (!seen.insert({channel.reader, channel.convert}).second) {
            continue;
        }
        const FieldRange range = RangeOf(channel.reader);
        std::vector<double> raws;
        if (range.highest - range.lowest <= 65535) {
            for (double raw = range.lowest; raw <= range.highest; ++raw) {
                raws.push_back(raw);
            }
        } else {
            for (double step = 0; step < 20000; ++step) {
                raws.push_back(range.lowest + step);
                raws.push_back(range.highest - step);
                raws.push_back(std::max(range.lowest, -step));
                raws.push_back(step);
            }
            std::uniform_int_distribution<std::int64_t> any(
                static_cast<std::int64_t>(range.lowest), static_cast<std::int64_t>(range.highest));
            for (int i = 0; i < 200000; ++i) {
                raws.push_back(static_cast<double>(any(random)));
            }
        }
        for (const double raw : raws) {
            const double value = channel.convert(raw);
            ExpectSameTexts(value);
            // The JSON lines write a value with no negative zero.
            ASSERT_EQ(JsonText(value + 0.0), LibraryJsonText(value + 0.0)) << raw;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000000u);
}

}  // namespace
}  // namespace hk
