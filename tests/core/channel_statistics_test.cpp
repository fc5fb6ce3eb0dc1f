#include "channel_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace hk {
namespace {

constexpr int kRepeatedMin = 5;
constexpr int kNegative = 12;

BeaconRecord Record(double repeatedMin, double negative) {
    BeaconRecord record;
    record.Values[kRepeatedMin] = repeatedMin;
    record.Values[kNegative] = negative;
    return record;
}

TEST(ChannelStatistics, MatchValuesWorkedOutByHand) {
    ChannelStatistics statistics;
    // Beacons numbered 10..13: minimum 1 first at 11 (again at 12), maximum -0.5 first at 10.
    const double repeated[] = {3, 1, 1, 2};
    const double negative[] = {-0.5, -2.25, -0.5, -4};
    for (int i = 0; i < 4; ++i) {
        statistics.Add(Record(repeated[i], negative[i]), 10 + static_cast<std::uint64_t>(i));
    }
    EXPECT_EQ(statistics.BeaconCount(), 4u);

    const ChannelStatistic& a = statistics.Channel(kRepeatedMin);
    EXPECT_EQ(a.Count(), 4u);
    EXPECT_EQ(a.Min(), 1);
    EXPECT_EQ(a.MinBeacon(), 11u);
    EXPECT_EQ(a.Max(), 3);
    EXPECT_EQ(a.MaxBeacon(), 10u);
    EXPECT_EQ(a.Mean(), 1.75);
    EXPECT_EQ(a.Last(), 2);

    const ChannelStatistic& b = statistics.Channel(kNegative);
    EXPECT_EQ(b.Min(), -4);
    EXPECT_EQ(b.MinBeacon(), 13u);
    EXPECT_EQ(b.Max(), -0.5);
    EXPECT_EQ(b.MaxBeacon(), 10u);
    EXPECT_EQ(b.Mean(), -1.8125);
    EXPECT_EQ(b.Last(), -4);

    // A channel that stays 0 throughout.
    EXPECT_EQ(statistics.Channel(0).Min(), 0);
    EXPECT_EQ(statistics.Channel(0).MaxBeacon(), 10u);
}

TEST(ChannelStatistics, OneBeaconIsItsOwnMinimumMaximumMeanAndLast) {
    ChannelStatistics statistics;
    statistics.Add(Record(7.3, -1), 42);
    const ChannelStatistic& only = statistics.Channel(kRepeatedMin);
    EXPECT_EQ(only.Count(), 1u);
    EXPECT_EQ(only.Min(), 7.3);
    EXPECT_EQ(only.Max(), 7.3);
    EXPECT_EQ(only.Mean(), 7.3);
    EXPECT_EQ(only.Last(), 7.3);
    EXPECT_EQ(only.MinBeacon(), 42u);
    EXPECT_EQ(only.MaxBeacon(), 42u);
}

TEST(ChannelStatistics, NoBeaconCountsNothing) {
    const ChannelStatistics statistics;
    EXPECT_EQ(statistics.BeaconCount(), 0u);
    EXPECT_EQ(statistics.Channel(kRepeatedMin).Count(), 0u);
}

// Battery-like values in [4, 8): each is k * 2^-50 for a whole k, so their sum is a whole number
// of 2^-50 and the exact mean is that sum over the count, a rational number.
TEST(ChannelStatistic, TheMeanNeverLiesOutsideTheMinimumAndMaximum) {
    // Summed and divided, three of these give a mean one unit in the last place below them.
    for (const double value : {23.130352935791016, 0.1, -7.3, 1e-300}) {
        ChannelStatistic statistic;
        for (std::uint64_t beacon = 1; beacon <= 3; ++beacon) {
            statistic.Add(value, beacon);
        }
        EXPECT_EQ(statistic.Mean(), value) << value;
    }
}

TEST(ChannelStatistic, MeanOfAMillionValuesIsWithinOneUnitInTheLastPlace) {
    constexpr int kCount = 1'000'000;
    constexpr int kScale = 50;
    std::mt19937_64 random(20260302);
    std::uniform_int_distribution<std::int64_t> whole(std::int64_t{1} << 52,
                                                      (std::int64_t{1} << 53) - 1);
    ChannelStatistic statistic;
    __int128 exactSum = 0;
    double naiveSum = 0;
    for (int i = 0; i < kCount; ++i) {
        const std::int64_t k = whole(random);
        const double value = std::ldexp(static_cast<double>(k), -kScale);
        statistic.Add(value, static_cast<std::uint64_t>(i) + 1);
        exactSum += k;
        naiveSum += value;
    }
    // Distance from the exact mean, in units of the last place (2^-50 in [4, 8)), times the
    // count: |mean * 2^50 * count - exact sum * 2^0|.
    const auto missTimesCount = [&](double mean) {
        const double scaled = std::ldexp(mean, kScale);
        EXPECT_EQ(scaled, std::floor(scaled));
        const __int128 difference = static_cast<__int128>(scaled) * kCount - exactSum;
        return difference < 0 ? -difference : difference;
    };
    EXPECT_LE(missTimesCount(statistic.Mean()), kCount);
    // The check has teeth: a plain running sum misses by far more.
    EXPECT_GT(missTimesCount(naiveSum / kCount), 10 * static_cast<__int128>(kCount));
}

}  // namespace
}  // namespace hk
