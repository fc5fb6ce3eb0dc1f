/*
 * Checks ReadKissLog, which reads a KISS log file into a Loading. It counts frames, bytes, beacons
 * and time stamps in a ReadResult, and keeps the last frame in a FrameContext. It can also keep
 * lists of every frame and time stamp and a bounded store of decoded beacons, and it records each
 * log with its outcome. A frame whose text has a date-and-time form becomes the receive stamp of
 * the beacons after it, across files and Begin calls. Further tests cover failures by cause, pipes
 * and devices, progress that can cancel, and logs whose size changes while they are read.
 */
#include "kiss_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "beacon_decoder.h"
#include "kiss_framing.h"
#include "log_builder.h"
#include "log_follower.h"
#include "regular_file_text.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;
using testkit::TextContent;

// Each Read writes its bytes to a newly numbered file in the temporary folder and reads it into
// the one Loading. That Loading's state carries from one Read to the next until Begin is called or
// loading is replaced.
class ReadKissLogTest : public testing::Test {
  protected:
    ReadResult Read(const LogBuilder& log) { return Read(log.bytes()); }
    ReadResult Read(const Bytes& bytes) {
        const std::string path = folder.Write("log" + std::to_string(files++) + ".kss",
                                              std::span<const std::uint8_t>(bytes));
        return ReadKissLog(*loading, path);
    }
    // The Loading's state for the last frame it examined.
    const FrameContext& frame() const { return loading->frame(); }

    testkit::TempFolder folder;
    std::unique_ptr<Loading> loading = std::make_unique<Loading>();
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
    // A stamp is read before each case, so a frame not taken as a stamp is seen to leave
    // LastRxStamp as it was.
    const std::string before = "1999-12-31 23:59:59";
    for (const Case& c : cases) {
        Read(LogBuilder().TimeStamp(before));
        // Drops the leading byte that TextContent puts before the text, which leaves just the
        // text.
        const std::string payload(c.content.begin() + 1, c.content.end());
        const ReadResult result = Read(LogBuilder().Frame(c.content));
        ASSERT_TRUE(result.ok()) << result.FailureText();
        // A stamp frame's whole text becomes LastRxStamp, including what follows the time, as in
        // the "UTC -87 dBm" case. counts is per read, so the earlier stamp is not in it.
        EXPECT_EQ(frame().LastRxStamp, c.isStamp ? payload : before) << payload;
        EXPECT_EQ(result.counts.timeStamps, c.isStamp ? 1u : 0u) << payload;
    }
}

TEST_F(ReadKissLogTest, FrameStateListsAndBeacons) {
    const Bytes text = TextContent("hello");
    LogBuilder log;
    log.TimeStamp("2026-12-12 20:47:16").Beacon(BeaconBuilder().U16(32, 7)).Frame(text);
    const ReadResult result = Read(log);
    ASSERT_TRUE(result.ok());
    // Three frames: the stamp, the beacon and the text frame. bytes is the size of the whole file.
    EXPECT_EQ(result.counts.frames, 3u);
    EXPECT_EQ(result.counts.beacons, 1u);
    EXPECT_EQ(result.counts.bytes, log.bytes().size());

    // The last frame examined is the text frame.
    EXPECT_EQ(frame().FrameLength, 6);
    EXPECT_EQ(frame().FrameHex(), "68656C6C6F");
    // ByteToHex gives two uppercase digits, with a leading zero where needed.
    EXPECT_EQ(ByteToHex(0x0F) + ByteToHex(0xC0) + ByteToHex(0), "0FC000");
    EXPECT_EQ(frame().FrameBytes[3], 'h');
    EXPECT_EQ(frame().FrameBytes[7], 'o');
    EXPECT_EQ(frame().FrameBytes[8], 0) << "the slot after the payload is cleared";
    // Slots above keep the bytes of the longer beacon before it.
    EXPECT_EQ(frame().FrameBytes[9], 0xE0);
    EXPECT_EQ(frame().FrameBytes[22], 8);

    // The list holds each frame's content with its leading byte. The beacon's content is 247
    // bytes.
    ASSERT_EQ(frame().FrameList.size(), 3u);
    EXPECT_EQ(frame().FrameList[2], std::string("\0hello", 6));
    EXPECT_EQ(frame().FrameList[1].size(), 247u);
    ASSERT_EQ(frame().TimeStampList.size(), 1u);
    EXPECT_EQ(frame().TimeStampList[0], "2026-12-12 20:47:16");

    // The beacon store is read here from index 1 up to BeaconCount().
    ASSERT_EQ(loading->BeaconCount(), 1);
    EXPECT_EQ(loading->Beacons()[1].RxText, "2026-12-12 20:47:16");
    // Values[3] holds the 16-bit field the builder put at slot 32.
    EXPECT_EQ(loading->Beacons()[1].Values[3], 7);
}

// The lists keep where each frame lies and read it back: frames of earlier logs, frames cut by
// the reader's blocks and escaped frames all come back as they were read.
TEST_F(ReadKissLogTest, ListsGiveBackEveryFrameOfEveryLog) {
    std::vector<Bytes> contents;
    LogBuilder first;
    // The third text holds a FEND and a FESC, so its bytes on file are escaped.
    for (const char* text : {"2026-12-12 20:47:16", "plain", "with \xC0 and \xDB escaped"}) {
        contents.push_back(TextContent(text));
        first.Frame(contents.back());
    }
    LogBuilder second;
    second.Verbatim(Bytes(3, 0x55));  // noise before the first FEND
    for (int i = 0; i < 9; ++i) {
        // 300 000 bytes each: some frames straddle the 1 MiB blocks of the reader.
        Bytes frame(300000 / (i % 3 + 1), static_cast<std::uint8_t>(i));
        frame[0] = 0;
        if (i % 3 == 0) {
            frame.resize(20000);
        }
        contents.push_back(frame);
        // A stamp follows each frame, and it is listed as a frame as well.
        second.Frame(frame).TimeStamp("2026-12-12 21:00:0" + std::to_string(i));
        contents.push_back(TextContent("2026-12-12 21:00:0" + std::to_string(i)));
    }
    ASSERT_TRUE(Read(first).ok());
    // Begin between the logs does not empty the lists: the checks below expect the first log's
    // frames as well as the second's.
    loading->Begin();
    ASSERT_TRUE(Read(second).ok());

    ASSERT_EQ(frame().FrameList.size(), contents.size());
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const Bytes& content = contents[i];
        // A frame longer than kMaxFrameContent is listed only up to that length.
        const std::size_t kept = std::min(content.size(), kMaxFrameContent);
        EXPECT_EQ(frame().FrameList[i], std::string(content.begin(), content.begin() + kept))
            << "frame " << i;
    }
    // One stamp from the first log and nine from the second.
    ASSERT_EQ(frame().TimeStampList.size(), 10u);
    EXPECT_EQ(frame().TimeStampList[0], "2026-12-12 20:47:16");
    EXPECT_EQ(frame().TimeStampList[9], "2026-12-12 21:00:08");
}

TEST_F(ReadKissLogTest, OnlyTheBeaconShapeIsDecoded) {
    Bytes longer = BeaconBuilder().Content();
    longer.push_back(0);
    Bytes shorter = BeaconBuilder().Content();
    shorter.pop_back();
    LogBuilder log;
    // Setting byte 19 to 7 or 9, or making the content one byte longer or shorter, takes a frame
    // out of the beacon shape. All five frames are counted and listed, but only the last one is
    // decoded.
    log.Beacon(BeaconBuilder().Byte(19, 7))
        .Beacon(BeaconBuilder().Byte(19, 9))
        .Frame(longer)
        .Frame(shorter)
        .Beacon(BeaconBuilder("QX0VLM"));
    const ReadResult result = Read(log);
    EXPECT_EQ(result.counts.frames, 5u);
    EXPECT_EQ(frame().FrameList.size(), 5u);
    ASSERT_EQ(loading->BeaconCount(), 1);
    EXPECT_EQ(loading->Beacons()[1].Address, "CQ     -> QX0VLM");
}

TEST_F(ReadKissLogTest, EscapedBeaconBytesAreDecoded) {
    // The value 0xC0DB puts a FEND and a FESC in the frame, so this checks that the decoder sees
    // unescaped bytes.
    const ReadResult result = Read(LogBuilder().Beacon(BeaconBuilder().U16(32, 0xC0DB)));
    EXPECT_EQ(result.counts.beacons, 1u);
    ASSERT_EQ(loading->BeaconCount(), 1);
    EXPECT_EQ(loading->Beacons()[1].Values[3], 0xC0DB);
}

TEST_F(ReadKissLogTest, ReceiveStampCarriesAcrossFilesAndLoadings) {
    // The beacon after the stamp is stored, and then the Begin call removes it from the store.
    Read(LogBuilder().TimeStamp("2026-12-12 20:47:16").Beacon(BeaconBuilder()));
    loading->Begin();
    // This beacon comes before the new stamp, so it takes 20:47:16 from the file before, across
    // Begin. The third file's beacon takes 21:00:00. Begin leaves the stamp list as it was, so it
    // holds both.
    Read(LogBuilder().Beacon(BeaconBuilder()).TimeStamp("2026-12-12 21:00:00"));
    Read(LogBuilder().Beacon(BeaconBuilder()));
    ASSERT_EQ(loading->BeaconCount(), 2);
    EXPECT_EQ(loading->Beacons()[1].RxText, "2026-12-12 20:47:16");
    EXPECT_EQ(loading->Beacons()[2].RxText, "2026-12-12 21:00:00");
    EXPECT_EQ(frame().TimeStampList.size(), 2u);
}

TEST_F(ReadKissLogTest, TheLoadingKeepsEveryLogWithItsOutcome) {
    Read(LogBuilder().Beacon(BeaconBuilder()));
    const std::string missing = folder.Path("missing.kss");
    // A failed read still adds an entry for its log.
    ReadKissLog(*loading, missing);
    // AddLog lists a log without reading it, here marked as not reached.
    loading->AddLog(folder.Path("never reached.kss")).reached = false;

    ASSERT_EQ(loading->Logs().size(), 3u);
    EXPECT_TRUE(loading->Logs()[0].result.ok());
    EXPECT_EQ(loading->Logs()[0].result.counts.beacons, 1u);
    EXPECT_EQ(loading->Logs()[1].result.FailureText(), "No such file or directory");
    ASSERT_NE(loading->LastLog(), nullptr);
    // LastLog is the missing file, because the log added after it was not reached.
    EXPECT_EQ(*loading->LastLog(), missing) << "the last log the reading came to";
    EXPECT_EQ(loading->LogPaths().size(), 3u);

    // Begin empties the list of logs, the last log and the beacon store.
    loading->Begin();
    EXPECT_TRUE(loading->Logs().empty());
    EXPECT_EQ(loading->LastLog(), nullptr);
    EXPECT_EQ(loading->BeaconCount(), 0);
    EXPECT_TRUE(loading->StoredBeacons().empty());
}

TEST_F(ReadKissLogTest, StoreKeepsTheFirstThousandAndCountsTheRest) {
    LogBuilder log;
    // kStoreCapacity + 3 beacons, each with its own number at slot 28, which is read back as
    // Values[1].
    for (int i = 1; i <= kStoreCapacity + 3; ++i) {
        log.Beacon(BeaconBuilder().U16(28, static_cast<std::uint16_t>(i)));
    }
    int seen = 0;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord&) { ++seen; };
    const std::string path = folder.Write("big.kss", std::span<const std::uint8_t>(log.bytes()));
    const ReadResult result = ReadKissLog(*loading, path, observer);
    EXPECT_EQ(result.counts.beacons, 1003u);
    EXPECT_EQ(seen, 1003);
    EXPECT_EQ(loading->BeaconCount(), kStoreCapacity);
    EXPECT_EQ(loading->BeaconsNotStored(), 3);
    // The last stored beacon is number kStoreCapacity, so the store keeps the first beacons and
    // only counts the later ones.
    EXPECT_EQ(loading->Beacons()[kStoreCapacity].Values[1], kStoreCapacity);

    loading->Begin();
    EXPECT_EQ(loading->BeaconCount(), 0);
    EXPECT_EQ(loading->BeaconsNotStored(), 0);
}

TEST_F(ReadKissLogTest, StreamingKeepsNothing) {
    // With keepLists and storeBeacons off, counting and the receive stamp go on, but no frames,
    // stamps or beacons are kept.
    loading = std::make_unique<Loading>(ReadOptions{.keepLists = false, .storeBeacons = false});
    const ReadResult result =
        Read(LogBuilder().TimeStamp("2026-12-12 20:47:16").Beacon(BeaconBuilder()));
    EXPECT_EQ(result.counts.beacons, 1u);
    EXPECT_EQ(loading->BeaconCount(), 0);
    EXPECT_TRUE(frame().FrameList.empty());
    EXPECT_TRUE(frame().TimeStampList.empty());
    EXPECT_EQ(frame().LastRxStamp, "2026-12-12 20:47:16");
}

TEST_F(ReadKissLogTest, OverlongFrameIsCountedListedInPartAndNotExamined) {
    Bytes huge = TextContent("2026-12-12 20:47:16");
    huge.resize(40000, 0xC0);  // escaped: 80000 bytes on file
    Read(LogBuilder().Frame(TextContent("short")).Frame(huge).Beacon(BeaconBuilder()));
    EXPECT_EQ(frame().FrameList.size(), 3u);
    // The overlong frame is listed in part: its first kMaxFrameContent bytes, with the stamp text
    // after the leading byte.
    EXPECT_EQ(frame().FrameList[1].size(), kMaxFrameContent);
    EXPECT_EQ(frame().FrameList[1].substr(1, 19), "2026-12-12 20:47:16");
    EXPECT_TRUE(frame().LastRxStamp.empty()) << "an overlong frame is not a time stamp";
    // The beacon after the overlong frame is still decoded.
    EXPECT_EQ(loading->BeaconCount(), 1);
}

TEST_F(ReadKissLogTest, UnreadableFilesNameTheReason) {
    // A failure carries a cause, the system's text for the error and the errno value.
    const ReadResult missing = ReadKissLog(*loading, folder.Path("missing.kss"));
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->cause, Cause::Missing);
    EXPECT_EQ(missing.failure->text, "No such file or directory");
    EXPECT_EQ(missing.failure->systemError, ENOENT);
    // A directory fails with the System cause, not Missing.
    const ReadResult folderRead = ReadKissLog(*loading, folder.path());
    ASSERT_TRUE(folderRead.failure);
    EXPECT_EQ(folderRead.failure->cause, Cause::System);
    EXPECT_EQ(folderRead.failure->text, "Is a directory");
    // An empty file is not a failure and gives zero frames.
    const ReadResult empty = Read(Bytes{});
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.counts.frames, 0u);
}

TEST_F(ReadKissLogTest, PipesAndDevicesAreReadOnlyWhenAskedForAndNeverWaitedOnOtherwise) {
    const std::string pipe = folder.Path("pipe.kss");
    // A named pipe with no writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto causeOf = [&](const std::string& path) {
        const ReadResult result = ReadKissLog(*loading, path);
        return result.failure ? std::optional(result.failure->cause) : std::nullopt;
    };
    // Without readSpecialFiles, the pipe and the device are refused as not regular files. The
    // reading returns here without blocking on the pipe.
    EXPECT_EQ(causeOf(pipe), Cause::NotRegularFile) << "no writer: never opened";
    EXPECT_EQ(causeOf("/dev/zero"), Cause::NotRegularFile);

    // A writer that does not wait for the reader: the pipe holds one frame and its end.
    std::thread writer(
        [&] { std::ofstream(pipe, std::ios::binary) << std::string("\xC0\x00hello\xC0", 8); });
    // readSpecialFiles lets this Loading open the pipe. Its open for reading pairs with the writer
    // thread's open for writing.
    Loading batch({.keepLists = false, .storeBeacons = false, .readSpecialFiles = true});
    const ReadResult fromPipe = ReadKissLog(batch, pipe);
    // The join comes after the read because the writer's open does not finish until the pipe has a
    // reader.
    writer.join();
    EXPECT_TRUE(fromPipe.ok()) << fromPipe.FailureText();
    EXPECT_EQ(fromPipe.counts.frames, 1u);
}

TEST_F(ReadKissLogTest, ProgressCanStopTheReading) {
    Bytes bytes(3 << 20, 0x41);  // three blocks
    const std::string path = folder.Write("noise.kss", std::span<const std::uint8_t>(bytes));
    std::vector<std::uint64_t> reports;
    ReadObserver observer;
    // onProgress is called after each 1 MiB block with the bytes done and the file size, and
    // returning false stops the reading. Here the second call returns false, so reading stops at 2
    // MiB with cancelled set.
    observer.onProgress = [&](std::uint64_t done, std::uint64_t size) {
        EXPECT_EQ(size, bytes.size());
        reports.push_back(done);
        return reports.size() < 2;
    };
    const ReadResult result = ReadKissLog(*loading, path, observer);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(reports, (std::vector<std::uint64_t>{1 << 20, 2 << 20}));
}

// A log cut short under a reading (logrotate's copytruncate, a writer starting it anew) is read
// to its new end and then told as the log's error: a batch that had taken it as read in full
// would write outputs that the log no longer holds, and say nothing.
TEST_F(ReadKissLogTest, ALogThatBecomesShorterWhileItIsReadEndsWithAnError) {
    const Bytes stamp = LogBuilder().TimeStamp("2026-12-12 20:47:16").bytes();
    Bytes bytes = stamp;
    // The stamp comes first and filler brings the log to 3 MiB, so the stamp lies inside the first
    // block.
    bytes.resize(3 << 20, 0x41);  // three blocks
    struct Case {
        const char* what;
        std::uint64_t cutTo;  // once the first block was read
    };
    const Case cases[] = {
        {"shorter than what was read", 1000},
        {"shorter than it was, longer than what was read", (3 << 20) / 2},
    };
    for (const Case& c : cases) {
        const std::string path =
            folder.Write("shrinking.kss", std::span<const std::uint8_t>(bytes));
        ReadObserver observer;
        observer.onProgress = [&](std::uint64_t done, std::uint64_t) {
            // The cut is made while the first block is reported, before the second block is read.
            if (done == 1 << 20) {
                std::filesystem::resize_file(path, c.cutTo);
            }
            return true;
        };
        const ReadResult result = ReadKissLog(*loading, path, observer);
        EXPECT_EQ(result.FailureText(), kLogCutShort) << c.what;
        EXPECT_TRUE(result.CutShort()) << c.what;
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(loading->Logs().back().result.CutShort()) << c.what;
        // Cut to 1000 bytes, the 1 MiB already read stays counted. Cut to 1.5 MiB, reading goes on
        // to the new end.
        EXPECT_EQ(result.counts.bytes, std::max<std::uint64_t>(1 << 20, c.cutTo)) << c.what;
        EXPECT_EQ(result.counts.timeStamps, 1u) << c.what << ": what was read stands";
    }
    // A log that only grows while it is read is read in full.
    const std::string path = folder.Write("growing.kss", std::span<const std::uint8_t>(bytes));
    ReadObserver observer;
    observer.onProgress = [&](std::uint64_t done, std::uint64_t) {
        if (done == 1 << 20) {
            // Grown to 4 MiB during the reading, all 4 MiB are read and counted.
            std::filesystem::resize_file(path, 4 << 20);
        }
        return true;
    };
    const ReadResult grown = ReadKissLog(*loading, path, observer);
    EXPECT_TRUE(grown.ok()) << grown.FailureText();
    EXPECT_FALSE(grown.CutShort());
    EXPECT_EQ(grown.counts.bytes, 4u << 20);
}

}  // namespace
}  // namespace hk
