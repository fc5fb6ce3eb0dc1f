/*
 * Checks that reading a KISS log piecemeal leaves the same Loading as reading it whole with
 * ReadKissLog. StreamReading is fed the bytes in pieces of several sizes. LogFollower reads bytes
 * as they are appended, or in slices of a given size. FollowerOfLastLog resumes the loading's last
 * log from its last FEND. Seen gathers what a reading leaves: counts, the stamps an observer
 * heard, receive times, payload hex and the frame and stamp lists, and ExpectSame compares two of
 * them. The last tests cover a log that shrinks while it is followed: the follower reports it as
 * cut short and stops reading, and Finish records it as the log's error.
 */
#include "stream_reading.h"
#include "hex_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kiss_framing.h"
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
    // Filled through the ReadObserver callback, not taken from the loading, so the observer's
    // calls are checked as well.
    std::vector<std::string> stamps;        // as the observer heard them
    std::vector<std::string> receiveTimes;  // of the stored beacons
    std::vector<std::string> hexTexts;
    std::vector<std::string> frameList;
    std::vector<std::string> timeStampList;
};

// The frame and stamp lists are copied into plain string vectors so that whole lists compare with
// one EXPECT_EQ.
Seen SeenIn(const Loading& loading, const ReadCounts& counts, std::vector<std::string> stamps) {
    Seen seen;
    seen.counts = counts;
    seen.stamps = std::move(stamps);
    for (const BeaconRecord& record : loading.StoredBeacons()) {
        seen.receiveTimes.push_back(record.RxText);
        seen.hexTexts.push_back(PayloadHex(record));
    }
    for (std::size_t i = 0; i < loading.frame().FrameList.size(); ++i) {
        seen.frameList.push_back(loading.frame().FrameList[i]);
    }
    for (std::size_t i = 0; i < loading.frame().TimeStampList.size(); ++i) {
        seen.timeStampList.push_back(loading.frame().TimeStampList[i]);
    }
    return seen;
}

// Compares field by field, so a failure names the field that differs; `what` names the split that
// was tried.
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
    // 40000 bytes form the one frame counted as oversize in the whole reading.
    Bytes overlong(40000, 0x41);
    overlong[0] = 0;
    LogBuilder log;
    // 0xC0 and 0xDB are KISS FEND and FESC, so the beacon, the text frame and the run of bare
    // FENDs force the reader to handle escapes and empty frames.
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
    // Leaves out the last byte of the third beacon, its closing FEND (the later test adds kFend
    // back), so that beacon is still open when the bytes run out.
    bytes.insert(bytes.end(), cut.bytes().begin(), cut.bytes().end() - 1);
    return bytes;
}

// The lambda keeps a reference to `stamps`, which must outlive every use of the observer.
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
    // Taken after asserting three beacons, one oversize frame and three stamps, so every split
    // below is compared with a reading known to have met each hard case.
    const Seen want = SeenIn(whole, result.counts, wholeStamps);

    // Sizes 1 and 2 split every escape and FEND pair, 7 and 249 fall at uneven places, and the
    // whole size is the single-piece case.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                    std::size_t{249}, std::size_t{4096}, bytes.size()}) {
        Loading loading;
        std::vector<std::string> stamps;
        const ReadObserver observer = StampRecorder(stamps);
        // The reading updates this outcome's counts as it goes; they are read back below through
        // `log`.
        LogOutcome& log = loading.AddLog(path);
        StreamReading reading(loading, log);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            // The last piece is whatever is left: with a size of 10 and pieces of 7, the pieces
            // are 7 and 3 bytes long.
            reading.Feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)),
                         observer);
        }
        // Checked before Finish: the open third beacon is held back until Finish, which then makes
        // it the third beacon, as in the whole reading.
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
    // The third argument is the offset of the first fed byte in the file, so the frame read from
    // `appended` is listed at its place in the log.
    StreamReading reading(loading, loading.AddLog(path), first.size());
    reading.Feed(appended, {});
    reading.Finish({});
    ASSERT_EQ(loading.frame().FrameList.size(), 2u);
    // Built with an explicit length because the frame begins with a zero byte.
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

    // Empties the file, so the follower starts at size 0 and sees every byte only as it is
    // appended.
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
        // Every append must show as new bytes, and one ReadNew must consume them all.
        EXPECT_TRUE(follower.HasNewBytes());
        follower.ReadNew(observer);
        EXPECT_FALSE(follower.HasNewBytes());
        ASSERT_TRUE(follower.ok()) << log.result.FailureText();
    }
    follower.Finish(observer);
    ExpectSame(SeenIn(loading, log.result.counts, stamps), want, "appended in pieces");
}

// The window reads a log a slice a turn: the slices read what one reading of it reads.
TEST(LogFollower, SlicesOfAnySizeReadAsTheWholeLog) {
    testkit::TempFolder folder;
    const Bytes bytes = MixedLog();
    const std::string path = folder.Write("log.kss", std::span<const std::uint8_t>(bytes));
    Loading whole;
    std::vector<std::string> wholeStamps;
    const ReadResult result = ReadKissLog(whole, path, StampRecorder(wholeStamps));
    const Seen want = SeenIn(whole, result.counts, wholeStamps);

    for (const std::uint64_t most : {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{4096},
                                     std::uint64_t{bytes.size()}, LogFollower::kWholeLog}) {
        Loading loading;
        std::vector<std::string> stamps;
        const ReadObserver observer = StampRecorder(stamps);
        LogOutcome& log = loading.AddLog(path);
        LogFollower follower(loading, log);
        std::uint64_t slices = 0;
        // Reads until a slice reports no more; `slices` counts every call, including the last one,
        // which may read nothing.
        for (SliceRead slice{.more = true}; slice.more; ++slices) {
            slice = follower.ReadSlice(most, observer);
            ASSERT_TRUE(follower.ok()) << log.result.FailureText();
            EXPECT_LE(slice.bytes, most);
            EXPECT_FALSE(slice.cutShort);
            // After slice k the position is min(most * k, size): with most 7 the position goes 7,
            // 14, 21, and stops at the log's size.
            EXPECT_EQ(follower.Position(),
                      std::min<std::uint64_t>(most * (slices + 1), bytes.size()));
        }
        // A slice that ends just at the log's end does not know it is the last.
        EXPECT_EQ(slices, most == LogFollower::kWholeLog ? 1 : bytes.size() / most + 1);
        EXPECT_EQ(follower.SizeSeen(), bytes.size());
        follower.Finish(observer);
        ExpectSame(SeenIn(loading, log.result.counts, stamps), want,
                   "slices of " + std::to_string(most));
    }
}

// Follow Last Log reads on in the loading's last log: from its last FEND, so the beacon the
// opening found cut off is read whole once the writer has added its rest.
TEST(LogFollower, ReadsOnFromTheLastFendBeforeWhereTheReadingStopped) {
    testkit::TempFolder folder;
    Bytes whole = MixedLog();
    // MixedLog leaves its last beacon open; this FEND closes it, so the complete log holds three
    // beacons.
    whole.push_back(kFend);  // the end of its last beacon
    const Bytes later = LogBuilder().Frame(TextContent("later")).bytes();
    whole.insert(whole.end(), later.begin(), later.end());
    // The writer had not yet written the last 21 bytes of that beacon.
    const Bytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(later.size() + 21));
    const std::string path = folder.Write("log.kss", std::span<const std::uint8_t>(cut));
    Loading loading;
    ASSERT_TRUE(ReadKissLog(loading, path).ok());
    ASSERT_EQ(loading.BeaconCount(), 2) << "the cut beacon is read as it is: no beacon";
    // Counted before the follower reads on, so the frames it adds can be found by position below.
    const std::uint64_t framesRead = loading.frame().FrameList.size();

    testkit::WriteBytes(path, std::string(whole.begin(), whole.end()));
    Loading inOneGo;
    ASSERT_TRUE(ReadKissLog(inOneGo, path).ok());
    ASSERT_EQ(inOneGo.BeaconCount(), 3);

    std::unique_ptr<LogFollower> follower = FollowerOfLastLog(loading);
    ASSERT_NE(follower, nullptr);
    // The follower starts before the end of what was read, at the last FEND, so the partial beacon
    // is read again as a whole; 600 bytes back bounds how far it may go.
    EXPECT_LT(follower->Position(), cut.size());
    EXPECT_GT(follower->Position(), cut.size() - 600);
    const SliceRead slice = follower->ReadNew({});
    EXPECT_TRUE(follower->ok()) << (follower->failure() ? follower->failure()->text : "");
    EXPECT_FALSE(slice.more);
    EXPECT_EQ(follower->Position(), whole.size());
    // The re-read bytes are not counted twice: the byte count equals the complete log's size.
    EXPECT_EQ(loading.Logs().back().result.counts.bytes, whole.size());
    ASSERT_EQ(loading.BeaconCount(), 3);
    EXPECT_EQ(loading.Beacons()[3].Payload, inOneGo.Beacons()[3].Payload);
    EXPECT_EQ(loading.Beacons()[3].RxText, inOneGo.Beacons()[3].RxText);
    // The frames read on are listed where they lie in the log.
    ASSERT_EQ(loading.frame().FrameList.size(), framesRead + 2);
    // The completed beacon follows the frames of the first reading and matches the one-go
    // reading's frame one place earlier; the later frame comes after it.
    EXPECT_EQ(loading.frame().FrameList[framesRead], inOneGo.frame().FrameList[framesRead - 1]);
    EXPECT_EQ(loading.frame().FrameList[framesRead + 1], std::string("\0later", 6));
}

TEST(LogFollower, OnlyALastLogReadWellIsReadOn) {
    testkit::TempFolder folder;
    Loading loading;
    // With no log, or with a last log that failed to read, there is nothing to resume.
    EXPECT_EQ(FollowerOfLastLog(loading), nullptr) << "no log yet";
    ReadKissLog(loading, folder.Path("missing.kss"));
    EXPECT_EQ(FollowerOfLastLog(loading), nullptr) << "a log that could not be read";
    const std::string path = folder.Write(
        "log.kss",
        std::span<const std::uint8_t>(LogBuilder().TimeStamp("2026-12-12 20:47:16").bytes()));
    ReadKissLog(loading, path);
    EXPECT_NE(FollowerOfLastLog(loading), nullptr);

    // Shorter by now than what was read of it: cut short at the first look, the log's outcome
    // as it was.
    testkit::WriteBytes(path, "\xC0");
    std::unique_ptr<LogFollower> follower = FollowerOfLastLog(loading);
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->ReadNew({}).cutShort);
    EXPECT_TRUE(follower->CutShort());
    // Finding the log cut short does not change the outcome that reading it recorded.
    EXPECT_TRUE(loading.Logs().back().result.ok());
    EXPECT_EQ(*loading.LastLogRead(), path);
}

// A log cut short (logrotate's copytruncate, or overwritten) is a fact of its own: the slice
// and the follower tell it, the reading stops there, and the end of the reading makes it the
// log's error.
TEST(LogFollower, ALogCutShortIsToldAndEndsTheReadingWithAnError) {
    testkit::TempFolder folder;
    const std::string stamp = [] {
        const Bytes bytes = LogBuilder().TimeStamp("2026-12-12 20:47:16").bytes();
        return std::string(bytes.begin(), bytes.end());
    }();
    struct Case {
        const char* what;
        std::uint64_t size;  // of the log at first
        std::uint64_t firstSlice;
        std::uint64_t cutTo;
    };
    // The third case: a log of 3000 bytes is read 1000 bytes in, then cut to 2000, which is
    // shorter than the size seen but longer than what was read; it still counts as cut short.
    const Case cases[] = {
        {"shorter than what was read", stamp.size(), LogFollower::kWholeLog, 1},
        {"emptied", stamp.size(), LogFollower::kWholeLog, 0},
        {"shorter than it was seen, longer than what was read", 3000, 1000, 2000},
    };
    for (const Case& c : cases) {
        std::string bytes = stamp;
        // Pads the stamp with 0x55 bytes out to the case's size.
        bytes.resize(c.size, '\x55');
        const std::string path = folder.Write("log.kss", bytes);
        Loading loading;
        LogOutcome& log = loading.AddLog(path);
        LogFollower follower(loading, log);
        follower.ReadSlice(c.firstSlice, {});
        ASSERT_TRUE(follower.ok()) << c.what;
        std::filesystem::resize_file(path, c.cutTo);
        const SliceRead slice = follower.ReadNew({});
        EXPECT_TRUE(slice.cutShort) << c.what;
        EXPECT_EQ(slice.bytes, 0u) << c.what;
        EXPECT_TRUE(follower.CutShort()) << c.what;
        EXPECT_FALSE(follower.ok()) << c.what;
        // Cut short makes ok() false without a failure(): it is a separate state until Finish.
        EXPECT_FALSE(follower.failure()) << c.what;
        EXPECT_FALSE(log.result.failure) << c.what << ": told, not yet a failure";
        // Nothing more is read, even once the log has grown again.
        testkit::WriteBytes(path, bytes + bytes);
        EXPECT_TRUE(follower.ReadNew({}).cutShort) << c.what;
        // The position stays where the first slice left it: with a slice of 1000 in a 3000-byte
        // log, that is 1000.
        EXPECT_EQ(follower.Position(), std::min<std::uint64_t>(c.firstSlice, c.size)) << c.what;

        follower.Finish({});
        EXPECT_TRUE(log.result.CutShort()) << c.what;
        // Finish turns the cut into the log's error, with the text kLogCutShort.
        EXPECT_EQ(log.result.FailureText(), kLogCutShort) << c.what;
        // The stamp read before the cut stays in the loading.
        EXPECT_EQ(loading.frame().LastRxStamp, "2026-12-12 20:47:16")
            << c.what << ": what was read stands";
    }
}

}  // namespace
}  // namespace hk
