/*
 * Checks how RedAlertTracker turns decoded beacons into alerts: each case builds beacons with
 * chosen raw counter values and receive texts, decodes them, and feeds them in order to one
 * tracker whose limits come from ParseLimits. An alert fires the first time a channel goes past a
 * red bound within a pass of one spacecraft. A pass ends after a gap of more than 15 minutes
 * between readable stamps. A further test checks the facts an alert carries, and the last checks
 * which receive stamps ReceiveTime accepts.
 */
#include "red_alerts.h"

#include <gtest/gtest.h>

#include "beacon_decoder.h"
#include "limits_file.h"
#include "log_builder.h"

namespace hk {
namespace {

// Channel indexes into the decoded record, used with ChannelRaw and Values.
constexpr int kTxCount = 2;  // raw counters: the value is the number written
constexpr int kRxCount = 3;
constexpr int kCdhTemp = 12;  // two decimals

struct Received {
    const char* sender;
    const char* rxText;
    int rxCount;
    // The default of 50 sits inside the TX limits used in AlertsOf, so only rxCount decides
    // whether a beacon alerts unless a case gives its own TX value.
    int txCount = 50;
};

// Sets the two counters raw in a built payload, then decodes it with the given receive text, so
// the record carries both the values and the RxText the tracker reads its pass times from.
BeaconRecord Decoded(const Received& beacon) {
    const testkit::BeaconBuilder built = testkit::BeaconBuilder(beacon.sender)
                                             .ChannelRaw(kRxCount, beacon.rxCount)
                                             .ChannelRaw(kTxCount, beacon.txCount);
    BeaconRecord record;
    DecodeBeacon(built.Payload(), beacon.rxText, record);
    return record;
}

// "beacon:CHANNEL:bound" for each alert of each beacon, numbered from 1.
std::vector<std::string> AlertsOf(const std::vector<Received>& beacons) {
    // The four fields read as red low, yellow low, yellow high, red high, as the cases show: RX 5
    // alerts red low, 15 is only yellow, 95 alerts red high. TX has only a yellow low of 40 and a
    // red high of 100, so TX 30 stays yellow and TX 101 alerts.
    RedAlertTracker tracker(ParseLimits("RXCount = 10, 20, 80, 90\n"
                                        "TX Count = , 40, , 100\n")
                                .limits);
    std::vector<std::string> told;
    // Pre-incremented in the loop, so the first beacon is number 1, as in the expected strings.
    std::uint64_t number = 0;
    for (const Received& beacon : beacons) {
        for (const RedAlert& alert : tracker.Add(Decoded(beacon), ++number)) {
            told.push_back(std::to_string(alert.beacon) + ':' + alert.caption + ':' +
                           BoundName(alert.bound));
        }
    }
    return told;
}

TEST(RedAlerts, TheFirstRedCrossingOfAChannelInAPassAlertsOnce) {
    const struct {
        const char* name;
        std::vector<Received> beacons;
        std::vector<std::string> alerts;
    } cases[] = {
        {"in range and yellow never alert",
         {{"QX0PRV", "2026-03-02 10:00:00", 50}, {"QX0PRV", "2026-03-02 10:00:10", 15, 30}},
         {}},
        {"once per channel per pass, whichever red bound",
         {{"QX0PRV", "2026-03-02 10:00:00", 5},
          {"QX0PRV", "2026-03-02 10:00:10", 95},
          {"QX0PRV", "2026-03-02 10:00:20", 5, 101}},
         {"1:RXCount:red low", "3:TX Count:red high"}},
        {"a beacon exactly 15 minutes later is in the same pass",
         {{"QX0PRV", "2026-03-02 10:00:00", 5}, {"QX0PRV", "2026-03-02 10:15:00", 5}},
         {"1:RXCount:red low"}},
        {"a gap of more than 15 minutes begins a new pass",
         {{"QX0PRV", "2026-03-02 10:00:00", 5},
          {"QX0PRV", "2026-03-02 10:15:01", 50},
          {"QX0PRV", "2026-03-02 10:15:11", 95}},
         {"1:RXCount:red low", "3:RXCount:red high"}},
        {"each spacecraft has passes of its own",
         {{"QX0PRV", "2026-03-02 10:00:00", 5},
          {"QX0VLM", "2026-03-02 10:00:05", 5},
          {"QX0VLM", "2026-03-02 10:20:00", 5},
          {"QX0PRV", "2026-03-02 10:20:00", 5}},
         {"1:RXCount:red low", "2:RXCount:red low", "3:RXCount:red low", "4:RXCount:red low"}},
        {"other senders never alert", {{"DL0XYZ", "2026-03-02 10:00:00", 5}}, {}},
        {"a clock set back stays in the pass and measures on from there",
         {{"QX0PRV", "2026-03-02 10:00:00", 5},
          {"QX0PRV", "2026-03-02 09:00:00", 5},
          {"QX0PRV", "2026-03-02 09:00:10", 5},
          {"QX0PRV", "2026-03-02 09:20:00", 5}},
         {"1:RXCount:red low", "4:RXCount:red low"}},
        {"beacons without a readable stamp stay in the pass",
         {{"QX0PRV", "", 5},
          {"QX0PRV", "2026-02-30 10:00:00", 5},
          {"QX0PRV", "2026-03-02 10:00:00", 5},
          {"QX0PRV", "no time", 5},
          {"QX0PRV", "2026-03-02 10:30:00", 5}},
         {"1:RXCount:red low", "5:RXCount:red low"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlertsOf(c.beacons), c.alerts) << c.name;
    }
}

TEST(RedAlerts, AnAlertCarriesTheFactsAsTheWindowShowsThem) {
    RedAlertTracker tracker(ParseLimits("CDH Temp = , , , 20\n").limits, ",");
    // The RX value 0 does not matter here, because these limits set only CDH Temp.
    BeaconRecord record = Decoded({"QX0VLM", "2026-03-02 10:00:07 station 2", 0});
    // Replaces the decoded value directly, because the tracker judges Values[channel] and not the
    // payload.
    record.Values[kCdhTemp] = 21.5;
    const std::vector<RedAlert> alerts = tracker.Add(record, 42);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].spacecraft, "VELMORRA");
    EXPECT_EQ(alerts[0].channel, kCdhTemp);
    EXPECT_EQ(alerts[0].caption, "CDH Temp");
    // The separator "," given to the tracker shows in the text, and the channel's two decimals
    // turn 21.5 into "21,50".
    EXPECT_EQ(alerts[0].valueText, "21,50");
    EXPECT_EQ(alerts[0].bound, Bound::RedHigh);
    EXPECT_EQ(alerts[0].beacon, 42u);
    // Only the stamp is kept; the " station 2" after it is dropped.
    EXPECT_EQ(alerts[0].rxTime, "2026-03-02 10:00:07");

    tracker.Reset();
    // The same record alerts again only because Reset cleared the pass; without it the channel
    // would already have had its red alert.
    EXPECT_EQ(tracker.Add(record, 43).size(), 1u) << "a reset forgets the pass";
}

TEST(RedAlerts, ReceiveTimesAreReadOnlyFromValidStamps) {
    using namespace std::chrono;
    // The text after the 19-character stamp is ignored.
    EXPECT_EQ(ReceiveTime("2026-03-02 10:00:07 x"),
              sys_days{2026y / March / 2} + hours{10} + seconds{7});
    // Rejected: empty text, a date without a time, month 13, hour 24, minute 60, and slashes in
    // place of dashes.
    for (const char* text : {"", "2026-03-02", "2026-13-02 10:00:00", "2026-03-02 24:00:00",
                             "2026-03-02 10:60:00", "2026/03/02 10:00:00"}) {
        EXPECT_FALSE(ReceiveTime(text)) << text;
    }
}

}  // namespace
}  // namespace hk
