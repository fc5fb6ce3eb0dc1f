#include "stream_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kiss_reader.h"
#include "log_builder.h"
#include "log_follower.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;
using testkit::TextContent;

// Everything a reading leaves that a view or writer sees.
struct Seen {
    ReadCounts counts;
    std::vector<std::string> stamps;        // as the observer heard them
    std::vector<std::string> receiveTimes;  // of the stored beacons
    std::vector<std::string> hexTexts;
    std::vector<std::string> frameList;
    std::vector<std::string> timeStampList;
};

Seen SeenIn(const Loading& loading, const ReadCounts& counts, std::vector<std::string> stamps) {
    Seen seen;
    seen.counts = counts;
    seen.stamps = std::move(stamps);
    for (const BeaconRecord& record : loading.StoredBeacons()) {
        seen.receiveTimes.push_back(record.RxText);
        seen.hexTexts.push_back(record.HexText);
    }
    for (std::size_t i = 0; i < loading.frame().FrameList.size(); ++i) {
        seen.frameList.push_back(loading.frame().FrameList[i]);
    }
    for (std::size_t i = 0; i < loading.frame().TimeStampList.size(); ++i) {
        seen.timeStampList.push_back(loading.frame().TimeStampList[i]);
    }
    return seen;
}

void ExpectSame(const Seen& got, const Seen& want, const std::string& what) {
    EXPECT_EQ(got.counts.bytes, want.counts.bytes) << what;
    EXPECT_EQ(got.counts.frames, want.counts.frames) << what;
    EXPECT_EQ(got.counts.timeStamps, want.counts.timeStamps) << what;
    EXPECT_EQ(got.counts.beacons, want.counts.beacons) << what;
    EXPECT_EQ(got.counts.oversizeFrames, want.counts.oversizeFrames) << what;
    EXPECT_EQ(got.stamps, want.stamps) << what;
    EXPECT_EQ(got.receiveTimes, want.receiveTimes) << what;
    EXPECT_EQ(got.hexTexts, want.hexTexts) << what;
    EXPECT_EQ(got.frameList, want.frameList) << what;
    EXPECT_EQ(got.timeStampList, want.timeStampList) << what;
}

// Noise, escapes, a binary stamp, an overlong frame and a beacon cut by the end of the log.
Bytes MixedLog() {
    Bytes overlong(40000, 0x41);
    overlong[0] = 0;
    LogBuilder log;
    log.Verbatim(Bytes{0x55, 0x66})
        .TimeStamp("2026-12-12 20:47:16")
        .Beacon(BeaconBuilder().U16(32, 7).Byte(40, 0xC0).Byte(41, 0xDB))
        .Frame(Bytes{0x09, 0, 0, 1, 0x9A, 0x5B, 0x3D, 0xC0, 0x00})
        .Beacon(BeaconBuilder().U16(32, 8))
        .Frame(overlong)
        .Frame(TextContent("with \xC0 and \xDB"))
        .Verbatim(Bytes{0xC0, 0xC0, 0xC0})
        .TimeStamp("2026-12-12 20:49:00");
    Bytes bytes = log.bytes();
    LogBuilder cut;
    cut.Beacon(BeaconBuilder().U16(32, 9));
    bytes.insert(bytes.end(), cut.bytes().begin(), cut.bytes().end() - 1);
    return bytes;
}

ReadObserver StampRecorder(std::vector<std::string>& stamps) {
    ReadObserver observer;
    observer.onTimeStamp = [&stamps](const std::string& stamp) { stamps.push_back(stamp); };
    return observer;
}

// The stream road is the log road: whatever the pieces, the reading leaves the same.
TEST(StreamReading, AnySplitIntoPiecesReadsAsTheWholeLog) {
    testkit::TempFolder folder;
    const Bytes bytes = MixedLog();
    const std::string path = folder.Write("log.kss", std::span<const std::uint8_t>(bytes));

    Loading whole;
    std::vector<std::string> wholeStamps;
    const ReadResult result = ReadKissLog(whole, path, StampRecorder(wholeStamps));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.counts.beacons, 3u);
    ASSERT_EQ(result.counts.oversizeFrames, 1u);
    ASSERT_EQ(result.counts.timeStamps, 3u);
    const Seen want = SeenIn(whole, result.counts, wholeStamps);

    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                    std::size_t{249}, std::size_t{4096}, bytes.size()}) {
        Loading loading;
        std::vector<std::string> stamps;
        const ReadObserver observer = StampRecorder(stamps);
        LogOutcome& log = loading.AddLog(path);
        StreamReading reading(loading, log);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            reading.Feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)),
                         observer);
        }
        EXPECT_EQ(log.result.counts.beacons, 2u) << "the cut beacon waits for its rest";
        reading.Finish(observer);
        EXPECT_EQ(reading.BytesFed(), bytes.size());
        ExpectSame(SeenIn(loading, log.result.counts, stamps), want,
                   "pieces of " + std::to_string(piece));
    }
}

// Bytes appended to a log are read from their offset: the frame list reads them back.
TEST(StreamReading, StartOffsetPointsTheFrameListIntoTheLog) {
    testkit::TempFolder folder;
    const Bytes first = LogBuilder().TimeStamp("2026-12-12 20:47:16").bytes();
    const Bytes appended = LogBuilder().Frame(TextContent("later")).bytes();
    const std::string path = folder.Write("log.kss", std::span<const std::uint8_t>(first));

    Loading loading;
    ReadKissLog(loading, path);
    testkit::WriteBytes(path, std::string(first.begin(), first.end()) +
                                  std::string(appended.begin(), appended.end()));
    StreamReading reading(loading, loading.AddLog(path), first.size());
    reading.Feed(appended, {});
    reading.Finish({});
    ASSERT_EQ(loading.frame().FrameList.size(), 2u);
    EXPECT_EQ(loading.frame().FrameList[1], std::string("\0later", 6));
}

TEST(LogFollower, ReadsWhatIsAppendedAndCompletesACutFrame) {
    testkit::TempFolder folder;
    const Bytes bytes = MixedLog();
    const std::string path = folder.Path("growing.kss");
    Loading whole;
    std::vector<std::string> wholeStamps;
    testkit::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    const ReadResult result = ReadKissLog(whole, path, StampRecorder(wholeStamps));
    const Seen want = SeenIn(whole, result.counts, wholeStamps);

    testkit::WriteBytes(path, "");
    Loading loading;
    std::vector<std::string> stamps;
    const ReadObserver observer = StampRecorder(stamps);
    LogOutcome& log = loading.AddLog(path);
    LogFollower follower(loading, log);
    ASSERT_TRUE(follower.ok());
    for (std::size_t at = 0; at < bytes.size(); at += 300) {
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(bytes.data() + at),
                   static_cast<std::streamsize>(std::min<std::size_t>(300, bytes.size() - at)));
        EXPECT_TRUE(follower.HasNewBytes());
        follower.ReadNew(observer);
        EXPECT_FALSE(follower.HasNewBytes());
        ASSERT_TRUE(follower.ok()) << log.result.error;
    }
    follower.Finish(observer);
    ExpectSame(SeenIn(loading, log.result.counts, stamps), want, "appended in pieces");
}

TEST(LogFollower, ALogCutShortEndsTheFollowingWithAnError) {
    testkit::TempFolder folder;
    const std::string path = folder.Write(
        "log.kss",
        std::span<const std::uint8_t>(LogBuilder().TimeStamp("2026-12-12 20:47:16").bytes()));
    Loading loading;
    LogOutcome& log = loading.AddLog(path);
    LogFollower follower(loading, log);
    follower.ReadNew({});
    ASSERT_TRUE(follower.ok());
    testkit::WriteBytes(path, "\xC0");
    follower.ReadNew({});
    EXPECT_FALSE(follower.ok());
    EXPECT_EQ(log.result.error, "the log became shorter than what was read of it");
}

}  // namespace
}  // namespace hk
