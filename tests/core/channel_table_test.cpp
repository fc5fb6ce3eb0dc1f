#include "channel_table.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

constexpr int kFirstUnexaminedOffset = 244;  // the last two payload bytes carry no channel
constexpr int kObcClockOffset = 24;

TEST(ChannelTable, FieldsTileThePayloadInOrder) {
    int nextFree = 22;
    for (int i = 0; i < kChannelCount; ++i) {
        const Channel& channel = kChannels[static_cast<std::size_t>(i)];
        SCOPED_TRACE(std::string(channel.caption));
        if (i == 1) {
            EXPECT_EQ(nextFree, kObcClockOffset);
            nextFree += 4;
        }
        // Rising, without gaps or overlaps, and inside the payload.
        EXPECT_EQ(channel.offset, nextFree) << "channel " << i;
        nextFree = channel.offset + FieldWidth(channel.reader);
        EXPECT_LE(nextFree, kFirstUnexaminedOffset);
        EXPECT_FALSE(channel.caption.empty());
    }
    EXPECT_EQ(nextFree, kFirstUnexaminedOffset);
}

TEST(ChannelTable, CaptionsUnitsAndFormsThatAreEasyToGetWrong) {
    struct Case {
        int channel;
        std::string_view caption, unit;
        DisplayForm form;
    };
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
