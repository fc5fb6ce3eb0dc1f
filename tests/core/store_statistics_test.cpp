#include "store_statistics.h"

#include <gtest/gtest.h>

#include "kiss_reader.h"
#include "limits_file.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk {
namespace {

constexpr int kRxCount = 3;  // a raw counter: its value is the number written
constexpr int kCdh15 = 4;    // CDH 1.5V

std::string WriteLog(const testkit::TempFolder& folder, const std::string& name,
                     std::initializer_list<int> counts, std::string_view sender = "QX0PRV") {
    testkit::LogBuilder log;
    for (const int count : counts) {
        log.Beacon(testkit::BeaconBuilder(sender)
                       .ChannelRaw(kRxCount, count)
                       .ChannelRaw(kCdh15, testkit::RawForValue(kCdh15, count / 100.0)));
    }
    return folder.Write(name, log.bytes());
}

TEST(StoreStatistics, FollowsTheStoreLogByLogAndStartsOverWithANewLoading) {
    testkit::TempFolder folder;
    Loading loading;
    StoreStatistics store(ParseLimits("CDH 1.5V = , , 0.015, 0.025\n").limits);
    loading.Begin();
    ReadKissLog(loading, WriteLog(folder, "a.kss", {2, 1}));
    store.CatchUp(loading);
    ReadKissLog(loading, WriteLog(folder, "b.kss", {3, 1, 9}));
    store.CatchUp(loading);
    store.CatchUp(loading);  // nothing new: nothing counted twice

    const ChannelStatistic& counts = store.statistics(0).Channel(kRxCount);
    EXPECT_EQ(counts.Count(), 5u);
    EXPECT_EQ(counts.MinBeacon(), 2u);
    EXPECT_EQ(counts.Max(), 9);
    EXPECT_EQ(counts.MaxBeacon(), 5u);
    EXPECT_EQ(counts.Mean(), 3.2);
    // Beacon 2 (0.02 V) is beyond yellow; 3 (0.03 V) and 5 (0.09 V) beyond red.
    EXPECT_EQ(store.tally(0).BeyondYellow(kCdh15), 1u);
    EXPECT_EQ(store.tally(0).BeyondRed(kCdh15), 2u);
    EXPECT_EQ(store.BeaconsOutOfLimits(), 3u);

    // A smaller loading after it: the store shrank, so the counts start over.
    loading.Begin();
    ReadKissLog(loading, WriteLog(folder, "c.kss", {7}));
    store.CatchUp(loading);
    EXPECT_EQ(store.BeaconCount(), 1u);
    EXPECT_EQ(store.statistics(0).Channel(kRxCount).Count(), 1u);
    EXPECT_EQ(store.statistics(0).Channel(kRxCount).Mean(), 7);
    EXPECT_EQ(store.tally(0).BeyondYellow(kCdh15), 0u);
    EXPECT_EQ(store.tally(0).BeyondRed(kCdh15), 1u);
}

// Each sender group on its own, its extremes named by the beacons' numbers in the whole loading.
TEST(StoreStatistics, KeepsEachSpacecraftAndTheOtherSendersApart) {
    testkit::TempFolder folder;
    Loading loading;
    StoreStatistics store(ParseLimits("CDH 1.5V = , , 0.015, 0.025\n").limits);
    loading.Begin();
    ReadKissLog(loading, WriteLog(folder, "p.kss", {2, 1}, "QX0PRV"));     // beacons 1, 2
    ReadKissLog(loading, WriteLog(folder, "o.kss", {3, 1, 9}, "DL0XYZ"));  // beacons 3..5
    ReadKissLog(loading, WriteLog(folder, "v.kss", {4, 6}, "QX0VLM"));     // beacons 6, 7
    store.CatchUp(loading);

    const struct {
        const char* name;
        int group;
        std::uint64_t count;
        double min;
        std::uint64_t minBeacon;
        double max;
        std::uint64_t maxBeacon;
        double last;
        std::uint64_t beyondRed;
    } cases[] = {
        {"Perivane", 0, 2, 1, 2, 2, 1, 1, 0},
        {"Velmorra", 1, 2, 4, 6, 6, 7, 6, 2},
        // Never out of limits: the bounds are the spacecraft's.
        {"other senders", kOtherSenders, 3, 1, 4, 9, 5, 9, 0},
    };
    static_assert(std::size(cases) == kSenderGroups);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelStatistic& counts = store.statistics(c.group).Channel(kRxCount);
        EXPECT_EQ(counts.Count(), c.count);
        EXPECT_EQ(counts.Min(), c.min);
        EXPECT_EQ(counts.MinBeacon(), c.minBeacon);
        EXPECT_EQ(counts.Max(), c.max);
        EXPECT_EQ(counts.MaxBeacon(), c.maxBeacon);
        EXPECT_EQ(counts.Last(), c.last);
        EXPECT_EQ(store.tally(c.group).BeyondRed(kCdh15), c.beyondRed);
    }
    EXPECT_EQ(store.BeaconCount(), 7u);
    EXPECT_EQ(store.BeaconsOutOfLimits(), 3u);  // Perivane's 0.02 V and both of Velmorra's
}

}  // namespace
}  // namespace hk
