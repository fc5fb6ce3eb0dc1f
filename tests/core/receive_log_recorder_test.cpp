/*
 * ReceiveLogRecorder writes the content of each received frame into a KISS log, one log per UTC
 * day, under a folder. When the stream has sent no stamp of its own, it writes a text stamp of the
 * arrival time ahead of the frame. Record's result turns into empty text through FailureText on
 * success. CurrentPath, LastOffset and LastBytes describe the last write. The tests read the logs
 * back with ReadKissLog or StreamReading, covering the day rollover, appending to an existing
 * file, unwritable folders, a full disk and the stream's own stamps.
 */
#include "receive_log_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_size_limit.h"
#include "kiss_reader.h"
#include "log_builder.h"
#include "receive_stamp.h"
#include "stream_reading.h"
#include "test_files.h"

namespace hk {
namespace {

using namespace std::chrono;
using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::FileSizeLimit;
using testkit::LogBuilder;
using testkit::ReadBytes;
using testkit::TempFolder;
using testkit::TextContent;

// Builds an instant from a day, a time of day and an optional number of milliseconds.
system_clock::time_point At(sys_days day, seconds time, milliseconds extra = {}) {
    return system_clock::time_point(day + time + extra);
}

const sys_days kDay = 2026y / December / 12;

TEST(ReceiveLogRecorder, ARecordedLogReadsBackAsReceivedWithArrivalStamps) {
    TempFolder folder;
    // The "records" folder does not exist yet, and Record makes it.
    ReceiveLogRecorder recorder(folder.Path("records"));  // made when needed
    // The text holds a FEND byte, so it must be escaped in the log and come back unchanged.
    const Bytes text = TextContent("other \xC0 traffic");
    const struct {
        Bytes content;
        system_clock::time_point arrival;
    } received[] = {
        {BeaconBuilder().U16(32, 7).Byte(50, 0xC0).Content(), At(kDay, 20h + 47min + 16s, 900ms)},
        {text, At(kDay, 20h + 47min + 17s)},
        {BeaconBuilder().U16(32, 9).Byte(50, 0xDB).Content(), At(kDay, 20h + 49min)},
    };
    // Each frame is written with its arrival stamp ahead of it. Three stamps plus three frames
    // make the 6 frames and 3 stamps counted below.
    for (const auto& frame : received) {
        EXPECT_EQ(FailureText(recorder.Record(frame.content, frame.arrival)), "");
    }
    EXPECT_EQ(recorder.CurrentPath(), folder.Path("records/2026-12-12.kss"));

    Loading loading;
    const ReadResult result = ReadKissLog(loading, recorder.CurrentPath());
    ASSERT_TRUE(result.ok()) << result.FailureText();
    EXPECT_EQ(result.counts.frames, 6u);
    EXPECT_EQ(result.counts.timeStamps, 3u);
    ASSERT_EQ(loading.BeaconCount(), 2);
    // The stamp drops the 900 ms and shows whole seconds only.
    EXPECT_EQ(loading.Beacons()[1].RxText, "2026-12-12 20:47:16");
    EXPECT_EQ(loading.Beacons()[1].Values[3], 7);
    EXPECT_EQ(loading.Beacons()[2].RxText, "2026-12-12 20:49:00");
    EXPECT_EQ(loading.Beacons()[2].Values[3], 9);
    // The frame list is zero-based: stamp, beacon, stamp, then the text frame at index 3.
    EXPECT_EQ(loading.frame().FrameList[3], std::string(text.begin(), text.end()));
    // The expected file image is each arrival stamp followed by its frame, with nothing else
    // between them.
    LogBuilder expected;
    for (const auto& frame : received) {
        expected.TimeStamp(UtcStampText(frame.arrival)).Frame(frame.content);
    }
    EXPECT_EQ(ReadBytes(recorder.CurrentPath()),
              std::string(expected.bytes().begin(), expected.bytes().end()));
}

TEST(ReceiveLogRecorder, AStreamWithStampsOfItsOwnIsRecordedAsItIs) {
    TempFolder folder;
    ReceiveLogRecorder recorder(folder.path());
    const Bytes binaryStamp{0x09, 0, 0, 1, 0x9A, 0x5B, 0x3D, 0xC0, 0x00};
    const Bytes beacon = BeaconBuilder().Content();
    const auto arrival = At(kDay, 1h);
    // No stamp has come from the stream yet, so the beacon gets an arrival stamp.
    EXPECT_EQ(FailureText(recorder.Record(beacon, arrival)),
              "");  // dated on arrival: no stamp seen yet
    // Once the stream's own binary stamp is recorded as a frame, no more arrival stamps are added.
    // The stream's later text stamp is written as it came, even though it is earlier than the
    // arrival time.
    EXPECT_EQ(FailureText(recorder.Record(binaryStamp, arrival)), "");
    EXPECT_EQ(FailureText(recorder.Record(beacon, arrival)), "");
    EXPECT_EQ(FailureText(recorder.Record(TextContent("2026-12-12 00:59:00"), arrival)), "");
    const Bytes expected = LogBuilder()
                               .TimeStamp("2026-12-12 01:00:00")
                               .Frame(beacon)
                               .Frame(binaryStamp)
                               .Frame(beacon)
                               .TimeStamp("2026-12-12 00:59:00")
                               .bytes();
    EXPECT_EQ(ReadBytes(recorder.CurrentPath()), std::string(expected.begin(), expected.end()));
}

TEST(ReceiveLogRecorder, EachUtcDayHasItsLogAndALogThereIsAppendedTo) {
    TempFolder folder;
    // The earlier bytes open with a FEND and never close it, leaving a cut frame at the end of
    // that day's file.
    const std::string earlier = "\xC0 a cut frame of an earlier run";
    folder.Write("2026-12-13.kss", earlier);
    ReceiveLogRecorder recorder(folder.path());
    const Bytes beacon = BeaconBuilder().Content();
    // An arrival 1 ms before midnight still goes to the first day's new log, at offset 0.
    EXPECT_EQ(FailureText(recorder.Record(beacon, At(kDay, 23h + 59min + 59s, 999ms))), "");
    EXPECT_EQ(recorder.CurrentPath(), folder.Path("2026-12-12.kss"));
    EXPECT_EQ(recorder.LastOffset(), 0u);
    // Midnight exactly starts the next day's log. That file already exists, so the frame is
    // appended at its old size.
    EXPECT_EQ(FailureText(recorder.Record(beacon, At(kDay + days(1), 0s))), "");
    EXPECT_EQ(recorder.CurrentPath(), folder.Path("2026-12-13.kss"));
    EXPECT_EQ(recorder.LastOffset(), earlier.size());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"2026-12-12.kss", "2026-12-13.kss"}));

    const std::string appended = ReadBytes(folder.Path("2026-12-13.kss"));
    EXPECT_EQ(appended.substr(0, earlier.size()), earlier);
    // LastBytes holds exactly the bytes the last Record appended.
    EXPECT_EQ(appended.substr(earlier.size()),
              std::string(recorder.LastBytes().begin(), recorder.LastBytes().end()));

    // The earlier run's cut frame is closed off by the first frame recorded after it.
    Loading loading;
    const ReadResult result = ReadKissLog(loading, recorder.CurrentPath());
    EXPECT_EQ(result.counts.beacons, 1u);
    // The beacon is dated by the arrival stamp written ahead of it.
    EXPECT_EQ(loading.Beacons()[1].RxText, "2026-12-13 00:00:00");
}

// The window reads what is recorded as it is recorded: the frame list points into the log.
TEST(ReceiveLogRecorder, RecordedBytesReadAtTheirOffsetListTheLogsFrames) {
    TempFolder folder;
    // The existing log holds 13 bytes with no FEND in them.
    folder.Write("2026-12-12.kss", "earlier bytes");
    ReceiveLogRecorder recorder(folder.path());
    const Bytes text = TextContent("hello");
    ASSERT_EQ(FailureText(recorder.Record(text, At(kDay, 10h))), "");
    Loading loading;
    LogOutcome& log = loading.AddLog(recorder.CurrentPath());
    // Reading starts at LastOffset, just past the earlier bytes, so only what this recorder
    // appended is parsed.
    StreamReading reading(loading, log, recorder.LastOffset());
    reading.Feed(recorder.LastBytes(), {});
    ASSERT_EQ(FailureText(recorder.Record(text, At(kDay, 10h + 1s))), "");
    reading.Feed(recorder.LastBytes(), {});
    // Two text frames, each with its stamp ahead of it, make four entries. TimeStampList[1] is the
    // second arrival.
    ASSERT_EQ(loading.frame().FrameList.size(), 4u);
    EXPECT_EQ(loading.frame().FrameList[3], std::string(text.begin(), text.end()));
    EXPECT_EQ(loading.frame().TimeStampList[1], "2026-12-12 10:00:01");
}

TEST(ReceiveLogRecorder, AFolderThatCannotBeWrittenIsReportedAndTriedAgain) {
    TempFolder folder;
    folder.Write("a file", "kept");
    // A directory under the log's own name makes opening it fail with "Is a directory".
    std::filesystem::create_directory(folder.Path("2026-12-12.kss"));
    const struct {
        std::string folder;
        std::string reason;
    } cases[] = {
        {folder.Path("a file"), "Not a directory"},
        {folder.Path("a file/below"), "Not a directory"},
        {folder.path(), "Is a directory"},
    };
    for (const auto& c : cases) {
        ReceiveLogRecorder recorder(c.folder);
        const std::string path = c.folder + "/2026-12-12.kss";
        EXPECT_EQ(FailureText(recorder.Record(TextContent("x"), At(kDay, 1h))),
                  "could not write " + path + ": " + c.reason);
        EXPECT_EQ(recorder.CurrentPath(), path);
        // A second Record tries again and fails with the same text. CurrentPath is set even though
        // nothing was written.
        EXPECT_EQ(FailureText(recorder.Record(TextContent("x"), At(kDay, 2h))),
                  "could not write " + path + ": " + c.reason);
    }
    // The plain file that stood in for a folder still holds its bytes.
    EXPECT_EQ(ReadBytes(folder.Path("a file")), "kept");
}

TEST(ReceiveLogRecorder, AFullDiskKeepsWhatWasRecordedAndWholeFramesOnly) {
    TempFolder folder;
    ReceiveLogRecorder recorder(folder.path());
    const Bytes beacon = BeaconBuilder().Content();
    ASSERT_EQ(FailureText(recorder.Record(beacon, At(kDay, 1h))), "");
    const std::string before = ReadBytes(recorder.CurrentPath());
    {
        // The file may grow by only 100 bytes, and the beacon record needs more.
        const FileSizeLimit limit(before.size() + 100);
        EXPECT_EQ(FailureText(recorder.Record(beacon, At(kDay, 2h))),
                  "could not write " + recorder.CurrentPath() + ": File too large");
    }
    // After the failed write, the file holds no part of the failed frame.
    EXPECT_EQ(ReadBytes(recorder.CurrentPath()), before);
    // The next write works and is dated by its own arrival. Two whole beacons read back.
    ASSERT_EQ(FailureText(recorder.Record(beacon, At(kDay, 3h))), "");

    Loading loading;
    ASSERT_TRUE(ReadKissLog(loading, recorder.CurrentPath()).ok());
    ASSERT_EQ(loading.BeaconCount(), 2);
    EXPECT_EQ(loading.Beacons()[2].RxText, "2026-12-12 03:00:00");
}

// A stream's stamp that the disk could not take must not leave the next frame under the stamp
// before it, in the same day's log or in a new one.
TEST(ReceiveLogRecorder, AFrameIsNeverRecordedUnderAnOlderStampOfTheStream) {
    TempFolder folder;
    ReceiveLogRecorder recorder(folder.path());
    const Bytes beacon = BeaconBuilder().Content();
    const auto arrival = At(kDay, 9h);
    // The stream's own text stamp; beacons after it are dated by it rather than by arrival.
    ASSERT_EQ(FailureText(recorder.Record(TextContent("2026-03-01 10:00:00"), arrival)), "");
    ASSERT_EQ(FailureText(recorder.Record(beacon, arrival)), "");
    {
        // Only 5 bytes of room, so the stream's new stamp cannot be written.
        const FileSizeLimit limit(ReadBytes(recorder.CurrentPath()).size() + 5);
        EXPECT_NE(FailureText(recorder.Record(TextContent("2026-03-02 10:00:00"), arrival)), "");
    }
    // The failed stamp is still the stream's latest. The beacons after it, including the one in
    // the next day's log, read back under it, so the recorder must write that stamp ahead of them.
    ASSERT_EQ(FailureText(recorder.Record(beacon, arrival)), "");
    ASSERT_EQ(FailureText(recorder.Record(beacon, arrival)), "");
    ASSERT_EQ(FailureText(recorder.Record(beacon, At(kDay + days(1), 1h))), "");

    std::vector<std::string> dates;
    for (const char* name : {"2026-12-12.kss", "2026-12-13.kss"}) {
        Loading loading;
        ASSERT_TRUE(ReadKissLog(loading, folder.Path(name)).ok());
        for (int i = 1; i <= loading.BeaconCount(); ++i) {
            dates.push_back(loading.Beacons()[i].RxText);
        }
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"2026-03-01 10:00:00", "2026-03-02 10:00:00",
                                               "2026-03-02 10:00:00", "2026-03-02 10:00:00"}));
}

}  // namespace
}  // namespace hk
