/*
 * Drives whole beacon frames from the test kit through FrameProcessor and DecodeBeacon, then
 * checks the BeaconRecord that comes out: channel values, the on-board clock text, the address
 * text and spacecraft lookup, and the hex dump. Each channel case is checked three ways that must
 * agree: the value in the full decode, ChannelValue reading that one channel from the payload, and
 * the text ChannelDisplayText makes of the value. Every test goes through Decode, so a frame the
 * processor does not flag as a beacon is reported there first.
 */
#include "beacon_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "channel_table.h"
#include "display_text.h"
#include "frame_processor.h"
#include "hex_text.h"
#include "log_builder.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;

// Runs one frame through the reader's frame step and decodes the beacon it found.
BeaconRecord Decode(const BeaconBuilder& beacon, const std::string& rxStamp = "") {
    const testkit::Bytes content = beacon.Content();
    FrameProcessor reader;
    // EXPECT rather than ASSERT: a frame not taken as a beacon is reported, but decoding still
    // runs, so the value checks that follow also show what went wrong.
    EXPECT_TRUE(reader.Process(content).beacon);
    BeaconRecord record;
    DecodeBeacon(PayloadBytes(content).subspan(1), rxStamp, record);
    return record;
}

TEST(DecodeBeacon, ChannelConversionsWorkedOutByHand) {
    struct Case {
        int channel;
        std::int64_t raw;  // the field's bits, negative for two's complement
        double value;
        const char* text;
    };
    // Worked example for channel 6 with x = 0x0800 = 2048: 2048 * 2.5 / 4096 = 1.25, then * 50.2 =
    // 62.75, then / 10 = 6.275, shown as 6.28. Channel 12 takes the word less 4096, over 4: 0x0FA0
    // = 4000 gives -96 / 4 = -24. Values are compared exactly, so the decoder's order of
    // operations must give these same doubles.
    const Case cases[] = {
        {.channel = 0, .raw = 0x0102, .value = 258, .text = "258"},
        {.channel = 3, .raw = 0xFFFF, .value = 65535, .text = "65535"},
        {.channel = 4, .raw = 0x0800, .value = 1.25, .text = "1.25"},
        {.channel = 4, .raw = -0x0800, .value = -1.25, .text = "-1.25"},
        {.channel = 5, .raw = 2703, .value = 3.299560546875, .text = "3.30"},
        {.channel = 6, .raw = 0x0800, .value = 6.275, .text = "6.28"},
        // Left to right: x * 2.5 / 4096 * 50.2 / 10, not x * 0.0306... / 1
        {.channel = 6, .raw = 3, .value = 0.00919189453125, .text = "0.01"},
        {.channel = 12, .raw = 0x0FA0, .value = -24, .text = "-24.00"},
        {.channel = 21, .raw = 0x0064, .value = 25, .text = "25.00"},
        {.channel = 30, .raw = 0x0FFF, .value = -0.25, .text = "-0.25"},
        {.channel = 39, .raw = 0x07FF, .value = 511.75, .text = "511.75"},
        {.channel = 66, .raw = 0x0800, .value = -512, .text = "-512.00"},
        {.channel = 14, .raw = 2048, .value = 2.5, .text = "2.50"},
        {.channel = 18, .raw = 2048, .value = 10, .text = "10.00"},
        {.channel = 19, .raw = 2048, .value = 5, .text = "5.00"},
        {.channel = 22, .raw = 0x0800, .value = 20.428750000000036, .text = "20.43"},
        {.channel = 22, .raw = 1, .value = -85.33833068847656, .text = "-85.34"},
        {.channel = 23, .raw = 1024, .value = 0.625, .text = "0.63"},
        {.channel = 25, .raw = 2048, .value = -23.149999999999977, .text = "-23.15"},
        {.channel = 67, .raw = 1000, .value = 0.14615609470914936, .text = "0.15"},
        {.channel = 70, .raw = -100, .value = -25, .text = "-25.00"},
        {.channel = 83, .raw = -65536, .value = 24.9957275, .text = "25.00"},
        {.channel = 84, .raw = 0x00100000, .value = 0.08, .text = "0.08"},
        {.channel = 89, .raw = -(1 << 17), .value = -0.25, .text = "-0.25"},
        {.channel = 91, .raw = -100, .value = -0.8750000000000001, .text = "-0.88"},
        {.channel = 94, .raw = -1, .value = -1, .text = "-1"},
        {.channel = 96, .raw = 200, .value = 200, .text = "200"},
        {.channel = 99, .raw = 0x50, .value = -80, .text = "-80"},
        {.channel = 99, .raw = 0, .value = 0, .text = "0"},
        {.channel = 100, .raw = 0x00010000, .value = 65536, .text = "65536"},
        {.channel = 101, .raw = 0xFFFFFFFF, .value = 4294967295.0, .text = "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " raw " << c.raw);
        const BeaconBuilder beacon = BeaconBuilder().ChannelRaw(c.channel, c.raw);
        const BeaconRecord record = Decode(beacon);
        const double value = record.Values[static_cast<std::size_t>(c.channel)];
        EXPECT_EQ(value, c.value);
        // ChannelValue reads one field straight from the payload, and it must give the same double
        // as the full decode, bit for bit.
        EXPECT_EQ(ChannelValue(beacon.Payload(), c.channel), c.value) << "read alone";
        // Channel 99 negates its field (0x50 gives -80), so a raw 0 could come out as -0.0. That
        // value compares equal to 0 and would slip past the equality check above.
        EXPECT_FALSE(std::signbit(value) && value == 0) << "negative zero";
        // The expected texts follow each channel's display form: whole-number channels such as 3,
        // 94 and 99 print no decimals, and the others print two.
        EXPECT_EQ(ChannelDisplayText(c.channel, value, "."), c.text);
    }
}

TEST(DecodeBeacon, EveryChannelReadAloneReadsAsInTheWholeBeacon) {
    BeaconBuilder beacon;
    // Every byte after the beacon type, up to the frame's last byte, gets offset * 157 + 91 modulo
    // 256. Since 157 is odd, no two offsets within any 256 in a row share a byte, so a field read
    // at a wrong offset or width shows up as a different value.
    for (int offset = kBeaconTypeOffset + 1; offset < kBeaconFrameLength - 1; ++offset) {
        beacon.Byte(offset, static_cast<std::uint8_t>(offset * 157 + 91));
    }
    const BeaconRecord record = Decode(beacon);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        EXPECT_EQ(ChannelValue(beacon.Payload(), channel),
                  record.Values[static_cast<std::size_t>(channel)])
            << "channel " << channel;
    }
}

TEST(DecodeBeacon, MagnetometerAndBoardTemperaturesReadTheSameWordDifferently) {
    const BeaconRecord record =
        Decode(BeaconBuilder().U16(50, 0xFF9C).U16(166, 0xFF9C));  // CDH Temp, SP1 Mag Temp
    // The same word 0xFF9C decodes two ways. Channel 12 takes it unsigned, less 4096, over 4:
    // (65436 - 4096) / 4 = 15335. Channel 70 takes it as signed -100 over 4, giving -25.
    EXPECT_EQ(record.Values[12], (0xFF9C - 4096) / 4.0);
    EXPECT_EQ(record.Values[70], -25);
}

TEST(DecodeBeacon, ObcTime) {
    struct Case {
        std::uint32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "2000-01-01"},
        {60, "2000-01-01 00:01:00"},
        {86400, "2000-01-02"},
        {850423636, "2026-12-12 20:47:16"},
        {0xFFFFFFFF, "2136-02-07 06:28:15"},
    };
    // A count of zero seconds, or a whole number of days, prints as a date alone; any other count
    // adds the time of day. 0xFFFFFFFF checks that the top of the unsigned 32-bit count does not
    // wrap.
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(BeaconBuilder().ObcSeconds(c.seconds)).ObcTime, c.text) << c.seconds;
    }
}

TEST(DecodeBeacon, AddressTextAndSpacecraft) {
    const BeaconRecord perivane = Decode(BeaconBuilder("QX0PRV"));
    // The address text is the destination padded with spaces, then "-> " and the source call sign.
    EXPECT_EQ(perivane.Address, "CQ     -> QX0PRV");
    EXPECT_STREQ(SpacecraftName(perivane.Address), "PERIVANE");
    EXPECT_STREQ(SpacecraftName(Decode(BeaconBuilder("QX0VLM")).Address), "VELMORRA");

    const BeaconRecord other = Decode(BeaconBuilder("DL0ABC"));
    EXPECT_EQ(other.Address, "CQ     -> DL0ABC");
    EXPECT_EQ(SpacecraftName(other.Address), nullptr);
    // SpacecraftName matches the whole text exactly, so a lower-case destination or different
    // spacing finds nothing.
    EXPECT_EQ(SpacecraftName("cq     -> QX0PRV"), nullptr);
    EXPECT_EQ(SpacecraftName("CQ -> QX0PRV"), nullptr);

    // Odd bytes are halved with halves to even: 135 / 2 -> 68 'D', 133 / 2 -> 66 'B'.
    const BeaconRecord odd = Decode(BeaconBuilder().Byte(0, 0x87).Byte(7, 0x85));
    EXPECT_EQ(odd.Address.substr(0, 1), "D");
    EXPECT_EQ(odd.Address.substr(10, 1), "B");

    // Every byte: the character is the byte halved, halves to even.
    for (int byte = 0; byte < 256; ++byte) {
        const BeaconRecord any = Decode(BeaconBuilder().Byte(0, static_cast<std::uint8_t>(byte)));
        // std::nearbyint rounds halves to even in the default mode: byte 1 gives 0, 3 gives 2, 5
        // gives 2, and 255 gives 128.
        const auto expected = static_cast<unsigned char>(std::nearbyint(byte / 2.0));
        ASSERT_EQ(static_cast<unsigned char>(any.Address[0]), expected) << byte;
    }
}

TEST(DecodeBeacon, EverySpacecraftOfTheTableIsKnownByItsOwnAddress) {
    std::set<std::string> addresses;
    // kOtherSenders serves both as the spacecraft table's size here and as the group SenderGroup
    // returns for any address outside the table.
    for (int group = 0; group < kOtherSenders; ++group) {
        const Spacecraft& spacecraft = kSpacecraft[static_cast<std::size_t>(group)];
        const BeaconRecord record = Decode(BeaconBuilder(spacecraft.callSign));
        EXPECT_STREQ(SpacecraftName(record.Address), spacecraft.name) << record.Address;
        EXPECT_EQ(SenderGroup(record.Address), group) << record.Address;
        // Each spacecraft's address text must be new to the set, or two spacecraft could not be
        // told apart.
        EXPECT_TRUE(addresses.insert(record.Address).second) << record.Address;
        // The same sender to another destination is not one of ours.
        std::string elsewhere = record.Address;
        // Replacing the 'C' of the destination leaves the source call sign as it was, yet neither
        // lookup may find it.
        elsewhere[0] = 'X';
        EXPECT_EQ(SpacecraftName(elsewhere), nullptr) << elsewhere;
        EXPECT_EQ(SenderGroup(elsewhere), kOtherSenders) << elsewhere;
    }
}

TEST(DecodeBeacon, CarriesHexDumpAndReceiveStamp) {
    const BeaconBuilder beacon = BeaconBuilder().U16(22, 0x0102);
    const BeaconRecord record = Decode(beacon, "2026-12-12 20:47:16");
    EXPECT_EQ(record.RxText, "2026-12-12 20:47:16");
    const std::string hex = PayloadHex(record);
    // Two hex digits per byte over 246 payload bytes.
    ASSERT_EQ(hex.size(), 2u * 246);
    EXPECT_EQ(hex.substr(0, 14), "86A240404040E0");
    // Characters 38 to 47 are bytes 19 to 23. The last two hold 0x0102 high byte first, as U16
    // wrote it at offset 22.
    EXPECT_EQ(hex.substr(38, 10), "0800000102");
}

}  // namespace
}  // namespace hk
