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
    ReadKissLog(loading, WriteLog(folder, "b.kss", {3, 1, 9}, "DL0XYZ"));
    store.CatchUp(loading);
    store.CatchUp(loading);  // nothing new: nothing counted twice

    const ChannelStatistic& counts = store.statistics().Channel(kRxCount);
    EXPECT_EQ(counts.Count(), 5u);
    EXPECT_EQ(counts.MinBeacon(), 2u);
    EXPECT_EQ(counts.Max(), 9);
    EXPECT_EQ(counts.MaxBeacon(), 5u);
    EXPECT_EQ(counts.Mean(), 3.2);
    // Beacon 2 (0.02 V) is beyond yellow; 3 and 5 are another sender's.
    EXPECT_EQ(store.tally().BeyondYellow(kCdh15), 1u);
    EXPECT_EQ(store.tally().BeyondRed(kCdh15), 0u);
    EXPECT_EQ(store.tally().BeaconsOutOfLimits(), 1u);

    // A smaller loading after it: the store shrank, so the counts start over.
    loading.Begin();
    ReadKissLog(loading, WriteLog(folder, "c.kss", {7}));
    store.CatchUp(loading);
    EXPECT_EQ(store.statistics().Channel(kRxCount).Count(), 1u);
    EXPECT_EQ(store.statistics().Channel(kRxCount).Mean(), 7);
    EXPECT_EQ(store.tally().BeyondYellow(kCdh15), 0u);
    EXPECT_EQ(store.tally().BeyondRed(kCdh15), 1u);
}

}  // namespace
}  // namespace hk
