/*
 * Checks the constant channel table and the spacecraft table against the beacon payload layout.
 * Fields must rise in channel order and tile bytes 22 to 244 with no gaps or overlaps, leaving the
 * four-byte on-board clock at 24 between channel 0 and channel 1. A second test marks each byte
 * with its owner, so an overlap names both fields. Grid places must be unique and fill every tab,
 * ChannelCaptioned must work at compile time, and the captions, units and display forms that are
 * easy to mistype are pinned.
 */
#include "channel_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>

#include "beacon_decoder.h"

namespace hk {
namespace {

constexpr int kFirstUnexaminedOffset = 244;  // the last two payload bytes carry no channel
// Four bytes of on-board clock that no channel covers.
constexpr int kObcClockOffset = 24;
constexpr int kPayloadLength = kBeaconFrameLength - 1;  // the KISS content less its command byte
constexpr int kFirstChannelOffset = 22;                 // after the AX.25 header and beacon type

TEST(ChannelTable, FieldsTileThePayloadInOrder) {
    int nextFree = kFirstChannelOffset;
    for (int i = 0; i < kChannelCount; ++i) {
        const Channel& channel = kChannels[static_cast<std::size_t>(i)];
        SCOPED_TRACE(std::string(channel.caption));
        // Channel 0 must end exactly where the clock starts, and the clock's four bytes are
        // skipped before channel 1.
        if (i == 1) {
            EXPECT_EQ(nextFree, kObcClockOffset);
            nextFree += 4;
        }
        // Rising, without gaps or overlaps, and inside the payload.
        EXPECT_EQ(channel.offset, nextFree) << "channel " << i;
        // The width is derived from the channel's reader, so changing a reader to another width
        // moves the required offset of every later field.
        nextFree = channel.offset + FieldWidth(channel.reader);
        EXPECT_LE(nextFree, kFirstUnexaminedOffset);
        EXPECT_FALSE(channel.caption.empty());
    }
    // The last field must end exactly where the two unexamined bytes begin.
    EXPECT_EQ(nextFree, kFirstUnexaminedOffset);
}

TEST(ChannelTable, NoFieldOverlapsAnotherAndEveryOneLiesInsideThePayload) {
    // Which field holds each payload byte: the header and the on-board clock are taken first.
    std::array<std::string, kPayloadLength> holder;
    // Header bytes 0..21 and clock bytes 24..27 are claimed first, so a channel placed on them is
    // reported as overlapping them.
    std::fill(holder.begin(), holder.begin() + kFirstChannelOffset, "header");
    std::fill(holder.begin() + kObcClockOffset, holder.begin() + kObcClockOffset + 4, "OBC clock");
    int previousOffset = -1;
    for (int i = 0; i < kChannelCount; ++i) {
        const Channel& channel = kChannels[static_cast<std::size_t>(i)];
        const std::string name =
            "channel " + std::to_string(i) + " " + std::string(channel.caption);
        EXPECT_GT(channel.offset, previousOffset) << name << ": offsets rise in channel order";
        previousOffset = channel.offset;
        const int end = channel.offset + FieldWidth(channel.reader);
        ASSERT_GE(channel.offset, 0) << name;
        ASSERT_LE(end, kPayloadLength) << name;
        for (int byte = channel.offset; byte < end; ++byte) {
            std::string& taken = holder[static_cast<std::size_t>(byte)];
            // A byte already named by an earlier field is an overlap, and the message names both
            // owners.
            EXPECT_TRUE(taken.empty()) << name << " overlaps " << taken << " at byte " << byte;
            taken = name;
        }
    }
}

TEST(ChannelTable, EveryChannelHasAGridCellOfItsOwn) {
    std::set<std::tuple<int, int, int>> taken;
    std::array<int, kGridTabCount> perTab{};
    for (int i = 0; i < kChannelCount; ++i) {
        const GridPlace place = kChannels[static_cast<std::size_t>(i)].place;
        EXPECT_TRUE(place.tab >= 0 && place.tab < kGridTabCount) << i;
        EXPECT_TRUE(place.row >= 0 && place.row < kGridRows) << i;
        EXPECT_TRUE(place.column >= 0 && place.column < kGridColumns) << i;
        // Each tab, row and column triple may belong to only one channel.
        EXPECT_TRUE(taken.insert({place.tab, place.row, place.column}).second)
            << "channel " << i << " shares tab " << place.tab << " row " << place.row << " column "
            << place.column;
        // The clamp keeps a tab already reported out of range from indexing past perTab.
        ++perTab[static_cast<std::size_t>(std::clamp(place.tab, 0, kGridTabCount - 1))];
    }
    for (int tab = 0; tab < kGridTabCount; ++tab) {
        EXPECT_GT(perTab[static_cast<std::size_t>(tab)], 0) << "tab " << tab << " stays empty";
        EXPECT_FALSE(kGridTabCaptions[static_cast<std::size_t>(tab)].empty()) << tab;
    }
}

TEST(ChannelTable, CaptionsNameTheirChannelsWhileCompiling) {
    // A caption that is missing or has moved makes the build fail here, before any test runs.
    static_assert(ChannelCaptioned("Phase") == 0);
    static_assert(ChannelCaptioned("SP3D1") == 49);
    static_assert(ChannelCaptioned("RSSI") == 99);
    static_assert(ChannelCaptioned("Bytes TX") == kChannelCount - 1);
    // The same lookup also serves as an index at run time.
    EXPECT_EQ(kChannels[ChannelCaptioned("MSP340 Temp (raw)")].offset, 230);
}

TEST(Spacecraft, NamesAndCallSignsAreTheirOwn) {
    std::set<std::string_view> names;
    std::set<std::string_view> callSigns;
    for (const Spacecraft& spacecraft : kSpacecraft) {
        const std::string_view name = spacecraft.name;
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name;
        // An AX.25 call sign: one to six characters, none of them a space.
        EXPECT_TRUE(spacecraft.callSign.size() >= 1 && spacecraft.callSign.size() <= 6) << name;
        EXPECT_EQ(spacecraft.callSign.find(' '), std::string_view::npos) << name;
        EXPECT_TRUE(callSigns.insert(spacecraft.callSign).second) << name;
    }
}

TEST(ChannelTable, CaptionsUnitsAndFormsThatAreEasyToGetWrong) {
    struct Case {
        int channel;
        std::string_view caption, unit;
        DisplayForm form;
    };
    // Channels 26 and 29 share a caption and differ only in unit, so the unit must be checked
    // alongside the caption.
    const Case cases[] = {
        {3, "RXCount", "", DisplayForm::Integer},
        {13, "EPS1 Batch", "", DisplayForm::TwoDecimals},
        {23, "MTQ Temp", "C", DisplayForm::TwoDecimals},
        {26, "EPS2 GND", "", DisplayForm::TwoDecimals},
        {29, "EPS2 GND", "V", DisplayForm::TwoDecimals},
        {36, "SP1 D4", "mA", DisplayForm::TwoDecimals},
        {49, "SP3D1", "mA", DisplayForm::TwoDecimals},
        {90, "FSW Load Pkts", "", DisplayForm::Integer},
        {93, "IMU1 Gyro Z", "", DisplayForm::TwoDecimals},
        {94, "OP Counter", "", DisplayForm::Integer},
        {95, "MSP340 Temp (raw)", "", DisplayForm::Integer},
        {99, "RSSI", "", DisplayForm::Integer},
        {101, "Bytes TX", "", DisplayForm::Integer},
    };
    for (const Case& c : cases) {
        const Channel& channel = kChannels[static_cast<std::size_t>(c.channel)];
        EXPECT_EQ(channel.caption, c.caption) << c.channel;
        EXPECT_EQ(channel.unit, c.unit) << c.channel;
        EXPECT_EQ(channel.form, c.form) << c.channel;
    }
}

}  // namespace
}  // namespace hk
