#include "kiss_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <thread>

#include "beacon_decoder.h"
#include "kiss_framing.h"
#include "log_builder.h"
#include "regular_file_text.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;
using testkit::TextContent;

class ReadKissLogTest : public testing::Test {
  protected:
    ReadResult Read(const LogBuilder& log, const ReadOptions& options = {}) {
        return Read(log.bytes(), options);
    }
    ReadResult Read(const Bytes& bytes, const ReadOptions& options = {}) {
        const std::string path = folder.Write("log" + std::to_string(files++) + ".kss",
                                              std::span<const std::uint8_t>(bytes));
        return ReadKissLog(*state, path, options);
    }

    testkit::TempFolder folder;
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    int files = 0;
};

TEST_F(ReadKissLogTest, TimeStampFramesByTheirDateAndTimeForm) {
    struct Case {
        Bytes content;
        bool isStamp;
    };
    const Case cases[] = {
        {TextContent("2017-07-28 12:34:56"), true},
        {TextContent("2026-12-12 20:47:16"), true},
        {TextContent("2031-01-02 03:04:05 UTC -87 dBm"), true},
        {TextContent("9999-99-99 99:99:99"), true},  // the form counts, not the values
        {TextContent("2026-12-12 20:47"), false},
        {TextContent("2026/12/12 20:47:16"), false},
        {TextContent("rx 2017-07-28 12:34:56"), false},
        {TextContent("201"), false},
        {BeaconBuilder().Raw(100, std::vector<std::uint8_t>{0x32, 0x30, 0x31}).Content(), false},
    };
    for (const Case& c : cases) {
        state->LastRxStamp = "before";
        const std::string payload(c.content.begin() + 1, c.content.end());
        const ReadResult result = Read(LogBuilder().Frame(c.content));
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(state->LastRxStamp, c.isStamp ? payload : "before") << payload;
        EXPECT_EQ(result.counts.timeStamps, c.isStamp ? 1u : 0u) << payload;
    }
}

TEST_F(ReadKissLogTest, FrameStateListsAndBeacons) {
    const Bytes text = TextContent("hello");
    LogBuilder log;
    log.TimeStamp("2026-12-12 20:47:16").Beacon(BeaconBuilder().U16(32, 7)).Frame(text);
    const ReadResult result = Read(log);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.counts.frames, 3u);
    EXPECT_EQ(result.counts.beacons, 1u);
    EXPECT_EQ(result.counts.bytes, log.bytes().size());

    // The last frame examined is the text frame.
    EXPECT_EQ(state->FrameLength, 6);
    EXPECT_EQ(state->FrameHex, "68656C6C6F");
    EXPECT_EQ(ByteToHex(0x0F) + ByteToHex(0xC0) + ByteToHex(0), "0FC000");
    EXPECT_EQ(state->FrameBytes[3], 'h');
    EXPECT_EQ(state->FrameBytes[7], 'o');
    EXPECT_EQ(state->FrameBytes[8], 0) << "the slot after the payload is cleared";
    // Slots above keep the bytes of the longer beacon before it.
    EXPECT_EQ(state->FrameBytes[9], 0xE0);
    EXPECT_EQ(state->FrameBytes[22], 8);

    ASSERT_EQ(state->FrameList.size(), 3u);
    EXPECT_EQ(state->FrameList[2], std::string("\0hello", 6));
    EXPECT_EQ(state->FrameList[1].size(), 247u);
    ASSERT_EQ(state->TimeStampList.size(), 1u);
    EXPECT_EQ(state->TimeStampList[0], "2026-12-12 20:47:16");

    ASSERT_EQ(state->BeaconCount, 1);
    EXPECT_EQ(state->Beacons[1].RxText, "2026-12-12 20:47:16");
    EXPECT_EQ(state->Beacons[1].Values[3], 7);
}

TEST_F(ReadKissLogTest, OnlyTheBeaconShapeIsDecoded) {
    Bytes longer = BeaconBuilder().Content();
    longer.push_back(0);
    Bytes shorter = BeaconBuilder().Content();
    shorter.pop_back();
    LogBuilder log;
    log.Beacon(BeaconBuilder().Byte(19, 7))
        .Beacon(BeaconBuilder().Byte(19, 9))
        .Frame(longer)
        .Frame(shorter)
        .Beacon(BeaconBuilder("QX0VLM"));
    const ReadResult result = Read(log);
    EXPECT_EQ(result.counts.frames, 5u);
    EXPECT_EQ(state->FrameList.size(), 5u);
    ASSERT_EQ(state->BeaconCount, 1);
    EXPECT_EQ(state->Beacons[1].Address, "CQ     -> QX0VLM");
}

TEST_F(ReadKissLogTest, EscapedBeaconBytesAreDecoded) {
    const ReadResult result = Read(LogBuilder().Beacon(BeaconBuilder().U16(32, 0xC0DB)));
    EXPECT_EQ(result.counts.beacons, 1u);
    ASSERT_EQ(state->BeaconCount, 1);
    EXPECT_EQ(state->Beacons[1].Values[3], 0xC0DB);
}

TEST_F(ReadKissLogTest, ReceiveStampCarriesAcrossFilesAndLoadings) {
    Read(LogBuilder().TimeStamp("2026-12-12 20:47:16").Beacon(BeaconBuilder()));
    ResetStore(*state);
    Read(LogBuilder().Beacon(BeaconBuilder()).TimeStamp("2026-12-12 21:00:00"));
    Read(LogBuilder().Beacon(BeaconBuilder()));
    ASSERT_EQ(state->BeaconCount, 2);
    EXPECT_EQ(state->Beacons[1].RxText, "2026-12-12 20:47:16");
    EXPECT_EQ(state->Beacons[2].RxText, "2026-12-12 21:00:00");
    EXPECT_EQ(state->TimeStampList.size(), 2u);
}

TEST_F(ReadKissLogTest, StoreKeepsTheFirstThousandAndCountsTheRest) {
    LogBuilder log;
    for (int i = 1; i <= kStoreCapacity + 3; ++i) {
        log.Beacon(BeaconBuilder().U16(28, static_cast<std::uint16_t>(i)));
    }
    int seen = 0;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord&) { ++seen; };
    const std::string path = folder.Write("big.kss", std::span<const std::uint8_t>(log.bytes()));
    const ReadResult result = ReadKissLog(*state, path, {}, observer);
    EXPECT_EQ(result.counts.beacons, 1003u);
    EXPECT_EQ(seen, 1003);
    EXPECT_EQ(state->BeaconCount, kStoreCapacity);
    EXPECT_EQ(state->BeaconsNotStored, 3);
    EXPECT_EQ(state->Beacons[kStoreCapacity].Values[1], kStoreCapacity);

    ResetStore(*state);
    EXPECT_EQ(state->BeaconCount, 0);
    EXPECT_EQ(state->BeaconsNotStored, 0);
}

TEST_F(ReadKissLogTest, StreamingKeepsNothing) {
    const ReadResult result =
        Read(LogBuilder().TimeStamp("2026-12-12 20:47:16").Beacon(BeaconBuilder()),
             {.keepLists = false, .storeBeacons = false});
    EXPECT_EQ(result.counts.beacons, 1u);
    EXPECT_EQ(state->BeaconCount, 0);
    EXPECT_TRUE(state->FrameList.empty());
    EXPECT_TRUE(state->TimeStampList.empty());
    EXPECT_EQ(state->LastRxStamp, "2026-12-12 20:47:16");
}

TEST_F(ReadKissLogTest, OverlongFrameIsCountedListedInPartAndNotExamined) {
    Bytes huge = TextContent("2026-12-12 20:47:16");
    huge.resize(40000, 0xC0);  // escaped: 80000 bytes on file
    Read(LogBuilder().Frame(TextContent("short")).Frame(huge).Beacon(BeaconBuilder()));
    EXPECT_EQ(state->FrameList.size(), 3u);
    EXPECT_EQ(state->FrameList[1].size(), kMaxFrameContent);
    EXPECT_EQ(state->FrameList[1].substr(1, 19), "2026-12-12 20:47:16");
    EXPECT_TRUE(state->LastRxStamp.empty()) << "an overlong frame is not a time stamp";
    EXPECT_EQ(state->BeaconCount, 1);
}

TEST_F(ReadKissLogTest, UnreadableFilesNameTheReason) {
    EXPECT_EQ(ReadKissLog(*state, folder.Path("missing.kss")).error, "No such file or directory");
    EXPECT_EQ(ReadKissLog(*state, folder.path()).error, "Is a directory");
    const ReadResult empty = Read(Bytes{});
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.counts.frames, 0u);
}

TEST_F(ReadKissLogTest, PipesAndDevicesAreReadOnlyWhenAskedForAndNeverWaitedOnOtherwise) {
    const std::string pipe = folder.Path("pipe.kss");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ReadKissLog(*state, pipe).error, kNotRegularFile) << "no writer: never opened";
    EXPECT_EQ(ReadKissLog(*state, "/dev/zero").error, kNotRegularFile);

    // A writer that does not wait for the reader: the pipe holds one frame and its end.
    std::thread writer(
        [&] { std::ofstream(pipe, std::ios::binary) << std::string("\xC0\x00hello\xC0", 8); });
    const ReadResult fromPipe = ReadKissLog(*state, pipe, ReadOptions{.readSpecialFiles = true});
    writer.join();
    EXPECT_TRUE(fromPipe.ok()) << fromPipe.error;
    EXPECT_EQ(fromPipe.counts.frames, 1u);
}

TEST_F(ReadKissLogTest, ProgressCanStopTheReading) {
    Bytes bytes(3 << 20, 0x41);  // three blocks
    const std::string path = folder.Write("noise.kss", std::span<const std::uint8_t>(bytes));
    std::vector<std::uint64_t> reports;
    ReadObserver observer;
    observer.onProgress = [&](std::uint64_t done, std::uint64_t size) {
        EXPECT_EQ(size, bytes.size());
        reports.push_back(done);
        return reports.size() < 2;
    };
    const ReadResult result = ReadKissLog(*state, path, {}, observer);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(reports, (std::vector<std::uint64_t>{1 << 20, 2 << 20}));
}

}  // namespace
}  // namespace hk
