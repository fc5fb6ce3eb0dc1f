/*
 * Checks readers that take big-endian fields out of a frame buffer: unsigned and signed 16- and
 * 32-bit words, and a 12-bit temperature form. They are compared against AssembleBytes fed the
 * same bytes in reverse order. The last test covers the range rules of AssembleBytes and the
 * messages it sends through its hook.
 */
#include "field_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace hk {
namespace {

// A payload with the bytes at the given frame-buffer slot (slot 3 is payload byte 0).
std::vector<std::uint8_t> BufferWith(std::vector<std::uint8_t> bytes, int slot = 25) {
    // 509 zero bytes. With slot 3 at index 0, slot 25 lands at index 22 and slot 200 at index 197.
    std::vector<std::uint8_t> payload(509);
    std::copy(bytes.begin(), bytes.end(), payload.begin() + (slot - 3));
    return payload;
}

// ReadTemp12 takes 4096 off any word of 0x800 or more and keeps smaller ones. For example, 0x0FA0
// is 4000, and 4000 - 4096 gives -96, while 0x07FF stays 2047.
TEST(FieldReaders, SixteenBitFields) {
    struct Case {
        std::uint8_t high, low;
        std::int32_t u16, s16, temp12;
    };
    const Case cases[] = {
        {.high = 0x01, .low = 0x02, .u16 = 258, .s16 = 258, .temp12 = 258},
        {.high = 0xFF, .low = 0xFE, .u16 = 0xFFFE, .s16 = -2, .temp12 = 0xFFFE - 4096},
        {.high = 0x00, .low = 0x64, .u16 = 100, .s16 = 100, .temp12 = 100},
        {.high = 0x0F, .low = 0xA0, .u16 = 0x0FA0, .s16 = 0x0FA0, .temp12 = -96},
        {.high = 0x08, .low = 0x00, .u16 = 0x0800, .s16 = 0x0800, .temp12 = -2048},
        {.high = 0x07, .low = 0xFF, .u16 = 0x07FF, .s16 = 0x07FF, .temp12 = 0x7FF},
        {.high = 0x0F, .low = 0xFF, .u16 = 0x0FFF, .s16 = 0x0FFF, .temp12 = -1},
        // The upper four bits of a 12-bit word are not masked off.
        {.high = 0x10, .low = 0x05, .u16 = 0x1005, .s16 = 0x1005, .temp12 = 0x1005 - 4096},
        {.high = 0xFF, .low = 0xFF, .u16 = 0xFFFF, .s16 = -1, .temp12 = 0xEFFF},
        {.high = 0x80, .low = 0x00, .u16 = 0x8000, .s16 = -32768, .temp12 = 0x8000 - 4096},
    };
    for (const Case& c : cases) {
        // Puts the two bytes in hex on any failure, so the failing case can be told apart.
        SCOPED_TRACE(testing::Message() << std::hex << int{c.high} << " " << int{c.low});
        const std::vector<std::uint8_t> frameBytes = BufferWith({c.high, c.low});
        EXPECT_EQ(ReadU16(frameBytes, 25), c.u16);
        EXPECT_EQ(ReadS16(frameBytes, 25), c.s16);
        EXPECT_EQ(ReadTemp12(frameBytes, 25), c.temp12);
    }
}

// The 32-bit readers are compared as doubles. This holds the whole unsigned range, where FF FF FF
// FF is 4294967295 unsigned and -1 signed.
TEST(FieldReaders, ThirtyTwoBitFields) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        double u32, s32;
    };
    const Case cases[] = {
        {.bytes = {0x80, 0x00, 0x00, 0x00}, .u32 = 2147483648.0, .s32 = -2147483648.0},
        {.bytes = {0xFF, 0xFF, 0xFF, 0xFF}, .u32 = 4294967295.0, .s32 = -1},
        {.bytes = {0x00, 0x01, 0x51, 0x80}, .u32 = 86400, .s32 = 86400},
        {.bytes = {0x7F, 0xFF, 0xFF, 0xFF}, .u32 = 2147483647.0, .s32 = 2147483647.0},
        {.bytes = {0x12, 0x34, 0x56, 0x78}, .u32 = 0x12345678, .s32 = 0x12345678},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> frameBytes = BufferWith(c.bytes, 200);
        EXPECT_EQ(ReadU32(frameBytes, 200), c.u32);
        EXPECT_EQ(ReadS32(frameBytes, 200), c.s32);
    }
}

// The readers compute in integers; every 16-bit field and a spread of 32-bit ones must give
// what AssembleBytes gives for the bytes in reverse.
TEST(FieldReaders, AgreeWithAssembleBytes) {
    // AssembleBytes counts elements from 1 and treats element 1 as the lowest byte, so big-endian
    // bytes are reversed first. A flag of -1 asks for unsigned and 0 for signed. The bounds are
    // passed as variables because the call can write back to last.
    auto assembled = [](std::vector<std::uint8_t> bytes, std::int16_t isUnsigned) {
        std::reverse(bytes.begin(), bytes.end());
        std::int32_t first = 1;
        std::int32_t last = static_cast<std::int32_t>(bytes.size());
        return AssembleBytes(bytes, first, last, isUnsigned);
    };
    // All 65536 sixteen-bit words, so the two readers are checked for every input.
    for (int word = 0; word <= 0xFFFF; ++word) {
        const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(word >> 8),
                                                 static_cast<std::uint8_t>(word)};
        const auto payload = BufferWith(bytes);
        ASSERT_EQ(ReadU16(payload, 25), assembled(bytes, -1)) << word;
        ASSERT_EQ(ReadS16(payload, 25), assembled(bytes, 0)) << word;
    }
    // A step of 0x00FEDCBB gives about 258 words across the 32-bit range. The 64-bit counter lets
    // the loop end instead of wrapping at 0xFFFFFFFF.
    for (std::uint64_t word = 0; word <= 0xFFFFFFFFu; word += 0x00FEDCBBu) {
        const std::vector<std::uint8_t> bytes = {
            static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
        const auto payload = BufferWith(bytes);
        ASSERT_EQ(ReadU32(payload, 25), assembled(bytes, -1)) << word;
        ASSERT_EQ(ReadS32(payload, 25), assembled(bytes, 0)) << word;
    }
}

TEST(AssembleBytes, RangeRules) {
    const std::array<std::uint8_t, 4> bytes{0x34, 0x12, 0xFF, 0x80};
    std::vector<std::string> messages;
    const MessageHook hook = [&](const std::string& text) { messages.push_back(text); };

    // A first above last is refused: the result is -1 and the hook gets the message.
    std::int32_t first = 3, last = 2;
    EXPECT_EQ(AssembleBytes(bytes, first, last, -1, &hook), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Start record can not be greater then End record...!");

    // A first below 0 is refused the same way, with a second message.
    first = -1, last = 2;
    EXPECT_EQ(AssembleBytes(bytes, first, last, -1, &hook), -1);
    EXPECT_EQ(messages.size(), 2u);

    // A last below 1 stands for the whole array, and the caller sees the bound.
    first = 1, last = 0;
    // A last of 0 means all four bytes, here 0x80FF1234 unsigned, and last is written back as 4.
    EXPECT_EQ(AssembleBytes(bytes, first, last, -1, &hook), 0x80FF1234);
    EXPECT_EQ(last, 4);
    first = 1, last = -5;
    // Signed, the top byte 0x80 makes the word negative: 0x00FF1234 - 0x80000000.
    EXPECT_EQ(AssembleBytes(bytes, first, last, 0, &hook), 0x00FF1234 - 0x80000000LL);

    // One byte is unsigned whatever the flag.
    first = 4, last = 4;
    // Element 4 alone is 0x80, which gives 128 even though the signed flag is set.
    EXPECT_EQ(AssembleBytes(bytes, first, last, 0, &hook), 0x80);

    // Elements outside the array give 0 instead of an error.
    first = 0, last = 2;
    // A first of 0 is taken as outside the array and gives 0, unlike the -1 above, which was
    // refused.
    EXPECT_EQ(AssembleBytes(bytes, first, last, -1, &hook), 0);
    first = 1, last = 9;
    EXPECT_EQ(AssembleBytes(bytes, first, last, -1, &hook), 0);
    // Neither out-of-array range added a message, so the count stays at the two refusals.
    EXPECT_EQ(messages.size(), 2u);
}

}  // namespace
}  // namespace hk
