/*
 * Checks how a Loading holds decoded beacons in its fixed-size store under the two store rules and
 * keeps its counters, and how StoreStatistics follows the beacons held. Beacons are fed through
 * StreamReading as logs and carry their running number in RXCount, whose decoded value equals its
 * raw value, so each held record names its own beacon number. The cases assume room for 1000
 * beacons. FirstCome keeps the first 1000 and counts the rest as not stored; Newest moves the held
 * ones back to make room and counts those that give way. Slots run from 1 to the capacity.
 */
#include "beacon_store.h"

#include <gtest/gtest.h>

#include "loading.h"
#include "log_builder.h"
#include "store_statistics.h"
#include "stream_reading.h"

namespace hk {
namespace {

constexpr int kRxCount = 3;  // a raw counter: its value is the number written

// Beacons numbered first..last by their RXCount, read into the loading as one log.
void ReadNumbered(Loading& loading, int first, int last) {
    testkit::LogBuilder log;
    for (int n = first; n <= last; ++n) {
        log.Beacon(testkit::BeaconBuilder().ChannelRaw(kRxCount, n));
    }
    // Each call opens a new log in the loading, feeds it all the bytes and then finishes it, so
    // every beacon has been offered to the store when this returns.
    StreamReading reading(loading, loading.AddLog("log " + std::to_string(first)));
    reading.Feed(log.bytes(), {});
    reading.Finish({});
}

TEST(BeaconStore, FullStoreKeepsTheFirstOrTheNewestByItsRule) {
    struct Case {
        StoreRule rule;
        int read;
        int firstHeld;
        std::int32_t notStored;
        std::int64_t givenWay;
    };
    // With 3141 read under Newest, the last 1000 are held: 3141 - 1000 = 2141 gave way, so slot 1
    // holds beacon 2142.
    const Case cases[] = {
        {StoreRule::FirstCome, 999, 1, 0, 0},
        {StoreRule::FirstCome, 3000, 1, 2000, 0},
        {StoreRule::Newest, 1000, 1, 0, 0},
        {StoreRule::Newest, 1001, 2, 0, 1},
        // Past the end of the room twice over: the held beacons are moved back more than once.
        {StoreRule::Newest, 3141, 2142, 0, 2141},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(c.read) + (c.rule == StoreRule::Newest ? " newest" : " first");
        Loading loading;
        loading.Begin(c.rule);
        // Splitting the beacons over two logs checks that the store and its counts carry on from
        // one log to the next.
        ReadNumbered(loading, 1, c.read / 2);
        ReadNumbered(loading, c.read / 2 + 1, c.read);
        const int held = std::min(c.read, kStoreCapacity);
        ASSERT_EQ(loading.BeaconCount(), held) << label;
        EXPECT_EQ(loading.BeaconsNotStored(), c.notStored) << label;
        EXPECT_EQ(loading.BeaconsGivenWay(), c.givenWay) << label;
        EXPECT_EQ(loading.BeaconsInLoading(), c.read) << label;
        EXPECT_EQ(loading.HoldsOtherThanTheFirst(), c.firstHeld != 1) << label;
        // Slot n holds beacon firstHeld + n - 1, in order, as a span and slot by slot.
        const std::span<const BeaconRecord> span = loading.StoredBeacons();
        ASSERT_EQ(span.size(), static_cast<std::size_t>(held)) << label;
        for (int slot = 1; slot <= held; ++slot) {
            const int number = c.firstHeld + slot - 1;
            ASSERT_EQ(loading.Beacons()[slot].Values[kRxCount], number) << label << " " << slot;
            // StoredBeacons is a view of the same records, not a copy: span index n - 1 is slot n.
            ASSERT_EQ(&span[static_cast<std::size_t>(slot - 1)], &loading.Beacons()[slot]);
            ASSERT_EQ(loading.BeaconNumber(slot), number) << label;
            ASSERT_EQ(loading.Beacons().SlotOf(number), slot) << label;
        }
        EXPECT_EQ(loading.Beacons().SlotOf(c.firstHeld - 1), 0) << label;
        EXPECT_EQ(loading.Beacons().SlotOf(c.read + 1), 0) << label;
        EXPECT_EQ(loading.BeaconNumber(held + 1), 0) << label;
        // Slot 0 and any slot past the capacity both throw, whatever the rule.
        EXPECT_THROW(static_cast<void>(loading.Beacons()[kStoreCapacity + 1]), std::out_of_range);
        EXPECT_THROW(static_cast<void>(loading.Beacons()[0]), std::out_of_range);
    }
}

TEST(BeaconStore, AFollowedLoadingKeepsItsNewestFromThenOnAndANewLoadingStartsAfresh) {
    Loading loading;
    loading.Begin();
    ReadNumbered(loading, 1, 1200);
    // Switching to Newest keeps what is already held and changes only what happens to beacons read
    // from now on.
    loading.SetStoreRule(StoreRule::Newest);
    ReadNumbered(loading, 1201, 1205);
    // Beacons 1..5 gave way to the five that came on; 1001..1200 stay not stored.
    EXPECT_EQ(loading.BeaconsNotStored(), 200);
    EXPECT_EQ(loading.BeaconsGivenWay(), 5);
    EXPECT_EQ(loading.BeaconNumber(1), 6);
    EXPECT_EQ(loading.BeaconNumber(995), 1000);
    EXPECT_EQ(loading.BeaconNumber(996), 1201);
    EXPECT_EQ(loading.Beacons()[996].Values[kRxCount], 1201);
    // Beacons 1001..1200 were never stored, and the rule change does not bring them back, so they
    // have no slot.
    EXPECT_EQ(loading.Beacons().SlotOf(1100), 0);
    EXPECT_EQ(loading.Beacons().SlotOf(1205), 1000);

    // Begin without a rule starts over with FirstCome and a count of zero.
    loading.Begin();
    EXPECT_EQ(loading.storeRule(), StoreRule::FirstCome);
    EXPECT_EQ(loading.BeaconsInLoading(), 0);
    ReadNumbered(loading, 1, 2);
    EXPECT_EQ(loading.BeaconNumber(1), 1);
    EXPECT_EQ(loading.Beacons()[1].Values[kRxCount], 1);
    EXPECT_FALSE(loading.HoldsOtherThanTheFirst());
}

TEST(BeaconStore, StatisticsCoverTheBeaconsHeld) {
    Loading loading;
    loading.Begin(StoreRule::Newest);
    StoreStatistics store;
    ReadNumbered(loading, 1, 999);
    store.CatchUp(loading);
    EXPECT_EQ(store.statistics(0).Channel(kRxCount).Min(), 1);
    ReadNumbered(loading, 1000, 1500);
    // After 1500 beacons under Newest, 501..1500 are held. The statistics must drop the beacons
    // that gave way, giving a count of 1000 and a mean of (501 + 1500) / 2 = 1000.5.
    store.CatchUp(loading);
    const ChannelStatistic& counts = store.statistics(0).Channel(kRxCount);
    EXPECT_EQ(counts.Count(), 1000u);
    EXPECT_EQ(counts.Min(), 501);
    EXPECT_EQ(counts.MinBeacon(), 501u);  // the number of the oldest held, in slot 1
    EXPECT_EQ(counts.Max(), 1500);
    EXPECT_EQ(counts.MaxBeacon(), 1500u);
    EXPECT_EQ(counts.Mean(), 1000.5);
}

}  // namespace
}  // namespace hk
