/*
 * BinaryStampText accepts a frame as a stamp only if it has command kBinaryStampCommand and
 * exactly eight big-endian bytes. Those bytes hold milliseconds since the epoch, up to
 * kLastStampMilliseconds, and the result is shown in whole seconds. Each case is also placed in a
 * log between a text stamp and a beacon. ReadKissLog must then date the beacon by the binary stamp
 * if it is one, or by the earlier text stamp if not. UtcStampText cuts to seconds and returns
 * empty text outside the range it can show.
 */
#include "receive_stamp.h"

#include <gtest/gtest.h>

#include <memory>

#include "kiss_reader.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;

// Command byte, then the 8 bytes of a value, most significant first.
Bytes StampContent(std::uint64_t value, std::uint8_t command = kBinaryStampCommand) {
    // The command byte goes first, then shifts of 56 down to 0 emit the most significant byte
    // first: value 0x0102 ends in bytes 01 02.
    Bytes content{command};
    for (int shift = 56; shift >= 0; shift -= 8) {
        content.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return content;
}

TEST(BinaryStamp, OnlyCommandNineWithEightBytesOfAShowableTimeIsAStamp) {
    // The seven-byte and nine-byte cases are a valid stamp with one byte dropped or one added.
    Bytes shorter = StampContent(1700000000999);
    shorter.pop_back();
    Bytes longer = StampContent(1700000000999);
    longer.push_back(0);
    const struct {
        const char* name;
        Bytes content;
        const char* stamp;  // nullptr: an ordinary frame
    } cases[] = {
        {"epoch", StampContent(0), "1970-01-01 00:00:00"},
        {"milliseconds are cut", StampContent(1700000000999), "2023-11-14 22:13:20"},
        {"holds FEND and FESC bytes", StampContent(0x0000'01C0'DBDC'DDC0), "2031-02-02 21:27:13"},
        {"last showable", StampContent(kLastStampMilliseconds), "9999-12-31 23:59:59"},
        {"year 10000", StampContent(kLastStampMilliseconds + 1), nullptr},
        {"negative as signed", StampContent(~std::uint64_t{0}), nullptr},
        {"top bit", StampContent(std::uint64_t{1} << 63), nullptr},
        {"command 0", StampContent(1700000000999, 0x00), nullptr},
        {"command 8", StampContent(1700000000999, 0x08), nullptr},
        {"command 0x19", StampContent(1700000000999, 0x19), nullptr},
        {"command 0x89", StampContent(1700000000999, 0x89), nullptr},
        {"seven bytes", shorter, nullptr},
        {"nine bytes", longer, nullptr},
        {"command alone", Bytes{kBinaryStampCommand}, nullptr},
    };
    // The earlier text stamp. When the content is not a stamp, the beacon keeps this date.
    const std::string before = "2000-01-01 00:00:00";
    for (const auto& c : cases) {
        const std::optional<std::string> text = BinaryStampText(c.content);
        EXPECT_EQ(text.has_value(), c.stamp != nullptr) << c.name;
        if (c.stamp && text) {
            EXPECT_EQ(*text, c.stamp) << c.name;
        }

        // In a log: it dates the beacon after it, is counted and listed as a time stamp in
        // its text form, and is a frame of the frame list either way.
        testkit::TempFolder folder;
        // Text stamp, case content, beacon: three frames in every case.
        const auto path = folder.Write(
            "log.kss",
            std::span<const std::uint8_t>(
                LogBuilder().TimeStamp(before).Frame(c.content).Beacon(BeaconBuilder()).bytes()));
        Loading loading;
        const ReadResult result = ReadKissLog(loading, path);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.counts.frames, 3u) << c.name;
        // Only a valid binary stamp adds a second time stamp, listed in its text form.
        EXPECT_EQ(result.counts.timeStamps, c.stamp ? 2u : 1u) << c.name;
        ASSERT_EQ(loading.BeaconCount(), 1) << c.name;
        EXPECT_EQ(loading.Beacons()[1].RxText, c.stamp ? c.stamp : before) << c.name;
        ASSERT_EQ(loading.frame().TimeStampList.size(), c.stamp ? 2u : 1u) << c.name;
        EXPECT_EQ(loading.frame().TimeStampList[loading.frame().TimeStampList.size() - 1],
                  c.stamp ? c.stamp : before)
            << c.name;
        // Whether it is a stamp or not, the content stays as frame 1 of the frame list, byte for
        // byte.
        EXPECT_EQ(loading.frame().FrameList[1], std::string(c.content.begin(), c.content.end()))
            << c.name;
    }
}

TEST(UtcStampText, CutsToSecondsAndShowsOnlyFourDigitYears) {
    using namespace std::chrono;
    const struct {
        sys_time<milliseconds> time;
        const char* text;
    } cases[] = {
        {sys_days{2026y / 12 / 12} + 20h + 47min + 16s + 999ms, "2026-12-12 20:47:16"},
        {sys_days{2024y / 2 / 29} + 23h + 59min + 59s, "2024-02-29 23:59:59"},
        {sys_time<milliseconds>{milliseconds{-1}}, ""},
        {sys_time<milliseconds>{milliseconds{kLastStampMilliseconds + 1}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UtcStampText(c.time), c.text);
    }
}

}  // namespace
}  // namespace hk
