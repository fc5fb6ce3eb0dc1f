#include "value_text_cache.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace hk {
namespace {

// Far more values than the cache keeps, each seen several times, in two channels whose
// formatters differ, short texts and long ones: every text must be the formatter's own.
TEST(ValueTextCache, GivesTheFormattersTextWhetherKeptOrNot) {
    auto format = [](std::size_t channel, double value) {
        const std::string text = std::to_string(channel) + ":" + std::to_string(value);
        return value > 20 ? text + std::string(static_cast<std::size_t>(value), '#') : text;
    };
    ValueTextCache cache(2, format);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> raw(0, 40000);
    for (int i = 0; i < 200000; ++i) {
        const std::size_t channel = static_cast<std::size_t>(i % 2);
        const double value = raw(random) * 2.5 / 4096;
        TextBuffer out;
        out.Append('x');
        cache.Append(out, channel, value);
        ASSERT_EQ(out.View(), "x" + format(channel, value)) << i;
    }
}

}  // namespace
}  // namespace hk
