#include "live_reception.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kiss_reader.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk {
namespace {

using namespace std::chrono;
using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;
using testkit::TextContent;

const system_clock::time_point kArrival{sys_days{2026y / December / 12} + 20h + 47min + 16s};

struct Heard {
    std::vector<std::string> receiveTimes;
    std::vector<double> counters;
    ReadObserver observer;
    Heard() {
        observer.onBeacon = [this](const BeaconRecord& record) {
            receiveTimes.push_back(record.RxText);
            counters.push_back(record.Values[3]);
        };
    }
};

// A server's bytes: noise, beacons (one with bytes to escape), other traffic, then a frame the
// connection cuts.
Bytes ServerBytes() {
    LogBuilder log;
    log.Verbatim(Bytes{0x11, 0x22})
        .Beacon(BeaconBuilder().U16(32, 1))
        .Frame(TextContent("other"))
        .Beacon(BeaconBuilder().U16(32, 2).Byte(60, 0xC0).Byte(61, 0xDB));
    Bytes bytes = log.bytes();
    bytes.push_back(0xC0);
    bytes.insert(bytes.end(), {0x00, 0x41, 0x42});
    return bytes;
}

TEST(LiveReception, FramesAreDatedOnArrivalRecordedAndReadBackAlike) {
    testkit::TempFolder folder;
    Loading live;
    Heard heard;
    LiveReception reception(live, "localhost:8001", folder.path());
    const Bytes bytes = ServerBytes();
    for (std::size_t at = 0; at < bytes.size(); at += 5) {
        const auto piece =
            std::span(bytes).subspan(at, std::min<std::size_t>(5, bytes.size() - at));
        EXPECT_EQ(reception.Feed(piece, kArrival + seconds(at / 100), heard.observer), "");
    }
    EXPECT_EQ(reception.EndOfConnection(kArrival + 1min, heard.observer), "");
    EXPECT_EQ(reception.framesReceived(), 4u);
    EXPECT_EQ(heard.receiveTimes,
              (std::vector<std::string>{"2026-12-12 20:47:18", "2026-12-12 20:47:21"}));
    EXPECT_EQ(heard.counters, (std::vector<double>{1, 2}));

    // A frame is dated when its closing FEND arrives. The loading's log is the recorded log:
    // its frame list reads from it.
    const std::string path = folder.Path("2026-12-12.kss");
    ASSERT_EQ(live.Logs().size(), 1u);
    EXPECT_EQ(live.Logs()[0].path, path);
    EXPECT_EQ(live.Logs()[0].result.counts.frames, 8u);
    ASSERT_EQ(live.frame().FrameList.size(), 8u);
    EXPECT_EQ(live.frame().FrameList[3], std::string("\0other", 6));
    EXPECT_EQ(live.frame().FrameList[7], std::string("\0AB", 3));
    EXPECT_EQ(live.frame().TimeStampList[3], "2026-12-12 20:48:16");

    Loading reopened;
    Heard reread;
    const ReadResult result = ReadKissLog(reopened, path, reread.observer);
    EXPECT_EQ(result.counts.frames, live.Logs()[0].result.counts.frames);
    EXPECT_EQ(result.counts.timeStamps, live.Logs()[0].result.counts.timeStamps);
    EXPECT_EQ(reread.receiveTimes, heard.receiveTimes);
    EXPECT_EQ(reread.counters, heard.counters);
}

TEST(LiveReception, WithoutRecordingTheSourceIsTheLogAndItsOwnStampsDateItsFrames) {
    Loading live;
    Heard heard;
    LiveReception reception(live, "localhost:8001");
    const Bytes bytes = LogBuilder()
                            .Beacon(BeaconBuilder().U16(32, 1))
                            .Frame(Bytes{0x09, 0, 0, 1, 0x9A, 0x5B, 0x3D, 0xC0, 0x00})
                            .Beacon(BeaconBuilder().U16(32, 2))
                            .bytes();
    EXPECT_EQ(reception.Feed(bytes, kArrival, heard.observer), "");
    EXPECT_EQ(heard.receiveTimes,
              (std::vector<std::string>{"2026-12-12 20:47:16", "2025-11-06 22:16:04"}));
    ASSERT_EQ(live.Logs().size(), 1u);
    EXPECT_EQ(live.Logs()[0].path, "localhost:8001");
    EXPECT_EQ(live.Logs()[0].result.counts.timeStamps, 2u);
}

TEST(LiveReception, ARecordingErrorIsToldOnceAndTheFramesAreReadAllTheSame) {
    testkit::TempFolder folder;
    folder.Write("a file", "kept");
    Loading live;
    Heard heard;
    LiveReception reception(live, "server", folder.Path("a file"));
    const Bytes bytes = LogBuilder().Beacon(BeaconBuilder()).Beacon(BeaconBuilder()).bytes();
    EXPECT_EQ(reception.Feed(bytes, kArrival, heard.observer),
              "could not write " + folder.Path("a file/2026-12-12.kss") + ": Not a directory");
    EXPECT_TRUE(reception.recordFailing());
    EXPECT_EQ(reception.Feed(bytes, kArrival, heard.observer), "");
    EXPECT_EQ(heard.receiveTimes.size(), 4u);
}

// Beacon n as a server sends it, without a stamp of its own: dated on arrival.
Bytes NumberedBeacon(int n) { return LogBuilder().Beacon(BeaconBuilder().U16(32, n)).bytes(); }

// The counters of a recorded log, read back as the batch decoder reads it.
std::vector<double> CountersIn(const std::string& path) {
    Loading reread;
    Heard heard;
    const ReadResult result = ReadKissLog(reread, path, heard.observer);
    EXPECT_TRUE(result.ok()) << path << ": " << result.FailureText();
    return heard.counters;
}

TEST(LiveReception, EachFrameGoesToTheDayOfItsArrivalAndTheViewGoesOnAcrossMidnight) {
    testkit::TempFolder folder;
    Loading live;
    live.Begin(StoreRule::Newest);
    Heard heard;
    LiveReception reception(live, "server", folder.path());
    const sys_days lastDay = 2026y / December / 31;
    const sys_days newDay = lastDay + days(1);
    struct Arrival {
        int beacon;
        system_clock::time_point at;
        bool clockBehind;
    };
    const Arrival arrivals[] = {
        {1, lastDay + 23h + 59min + 58s, false},
        {2, lastDay + 23h + 59min + 59s + 999ms, false},
        {3, newDay + 0ms, false},
        {4, newDay + 1s, false},
        // The clock set back over midnight: dated by it, so into the other day's log.
        {5, lastDay + 23h + 59min + 30s, true},
        {6, newDay + 0ms, true},
        {7, newDay + 2s, false},
    };
    for (const Arrival& arrival : arrivals) {
        const Bytes bytes = NumberedBeacon(arrival.beacon);
        // Cut in two: the frame is dated when its closing FEND arrives.
        const auto half = bytes.size() / 2;
        EXPECT_EQ(reception.Feed(std::span(bytes).first(half), arrival.at - 5s, heard.observer),
                  "");
        EXPECT_EQ(reception.Feed(std::span(bytes).subspan(half), arrival.at, heard.observer), "");
        EXPECT_EQ(reception.ClockProblem().empty(), !arrival.clockBehind) << arrival.beacon;
    }
    EXPECT_EQ(CountersIn(folder.Path("2026-12-31.kss")), (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(CountersIn(folder.Path("2027-01-01.kss")), (std::vector<double>{3, 4, 6, 7}));
    // The loading took every beacon once, in the order they came, numbered on.
    EXPECT_EQ(heard.counters, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(live.BeaconCount(), 7);
    for (int slot = 1; slot <= 7; ++slot) {
        EXPECT_EQ(live.Beacons()[slot].Values[3], slot);
        EXPECT_EQ(live.BeaconNumber(slot), slot);
    }
    EXPECT_EQ(*live.LastLogRead(), folder.Path("2027-01-01.kss"));
    EXPECT_EQ(reception.framesNotRecorded(), 0u);
}

TEST(LiveReception, ADayLogThatCannotBeWrittenAtMidnightLosesNothingAlreadyReceived) {
    testkit::TempFolder folder;
    const sys_days lastDay = 2026y / December / 31;
    const std::string newLog = folder.Path("2027-01-01.kss");
    // Not a file that can be written, whoever runs the test.
    std::filesystem::create_directories(newLog);
    Loading live;
    Heard heard;
    LiveReception reception(live, "server", folder.path());
    EXPECT_EQ(reception.Feed(NumberedBeacon(1), lastDay + 23h + 59min + 59s, heard.observer), "");
    EXPECT_EQ(reception.Feed(NumberedBeacon(2), lastDay + 24h, heard.observer),
              "could not write " + newLog + ": Is a directory");
    EXPECT_EQ(reception.Feed(NumberedBeacon(3), lastDay + 24h + 1s, heard.observer), "");
    EXPECT_EQ(reception.framesNotRecorded(), 2u);
    EXPECT_EQ(heard.counters, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(CountersIn(folder.Path("2026-12-31.kss")), (std::vector<double>{1}));

    // Once the log can be made, the recording goes on by itself.
    std::filesystem::remove(newLog);
    EXPECT_EQ(reception.Feed(NumberedBeacon(4), lastDay + 24h + 2s, heard.observer), "");
    EXPECT_EQ(reception.recordError(), "");
    EXPECT_EQ(CountersIn(newLog), (std::vector<double>{4}));
    EXPECT_EQ(live.BeaconCount(), 4);
}

// Garbage, a frame of megabytes and a beacon after them: only a bounded part of the long frame
// is kept and recorded, and the beacon is read.
TEST(LiveReception, GarbageAndAFrameOfMegabytesStayBounded) {
    testkit::TempFolder folder;
    Loading live;
    Heard heard;
    LiveReception reception(live, "server", folder.path());
    const Bytes noise(1 << 20, 0x5A);  // no FEND: nothing is collected
    Bytes huge(1 << 20, 0x41);
    huge.front() = 0xC0;
    huge.back() = 0xC0;
    const Bytes beacon = LogBuilder().Beacon(BeaconBuilder().U16(32, 5)).bytes();
    for (const Bytes* piece : {&noise, static_cast<const Bytes*>(&huge), &beacon}) {
        for (std::size_t at = 0; at < piece->size(); at += 65536) {
            reception.Feed(
                std::span(*piece).subspan(at, std::min<std::size_t>(65536, piece->size() - at)),
                kArrival, heard.observer);
        }
    }
    EXPECT_EQ(heard.counters, std::vector<double>{5});
    EXPECT_EQ(live.Logs()[0].result.counts.oversizeFrames, 1u);
    EXPECT_LE(testkit::ReadBytes(folder.Path("2026-12-12.kss")).size(), 70000u);
}

}  // namespace
}  // namespace hk
