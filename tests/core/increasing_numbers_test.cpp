/*
 * Fills IncreasingNumbers with a thousand non-decreasing 64-bit numbers through push_back and
 * checks that each comes back unchanged by index. The steps between numbers are zero, small,
 * several bytes and beyond 32 bits.
 */
#include "increasing_numbers.h"

#include <gtest/gtest.h>

#include <vector>

namespace hk {
namespace {

TEST(IncreasingNumbers, GivesBackEveryNumberWhateverTheSteps) {
    std::vector<std::uint64_t> numbers;
    std::uint64_t number = 5;
    for (std::uint64_t i = 0; i < 1000; ++i) {
        // Steps of none, one byte, several bytes and beyond 32 bits.
        number += i % 4 == 0 ? 0 : i % 4 == 1 ? 100 : i % 4 == 2 ? 300000 : (1ull << 40);
        // After 250 steps of 2 to the power 40, the later numbers need well over 32 bits.
        numbers.push_back(number);
    }
    IncreasingNumbers kept;
    for (const std::uint64_t n : numbers) {
        kept.push_back(n);
    }
    ASSERT_EQ(kept.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_EQ(kept[i], numbers[i]) << i;
    }
}

}  // namespace
}  // namespace hk
