/*
 * Checks how server addresses are parsed and how a LiveLink tracks its connection. The address
 * cases cover the host and port split and each kind of fault. The LiveLink tests feed it KISS
 * bytes and then call Connected, Lost and End, reading the result from the Status snapshot. They
 * check the retry timing on the steady clock, and they reopen the day log recorded in a temporary
 * folder. A file size limit makes recording fail: the failure is told once and the frames it could
 * not write are counted.
 */
#include "live_link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_size_limit.h"
#include "kiss_reader.h"
#include "log_builder.h"
#include "server_address.h"
#include "test_files.h"

namespace hk {
namespace {

using namespace std::chrono;
using testkit::BeaconBuilder;
using testkit::Bytes;
using testkit::LogBuilder;

// A fixed arrival instant. Its UTC day names the log file the tests look for in the folder.
const system_clock::time_point kArrival{sys_days{2026y / December / 12} + 10h};
// The steady clock's zero point. Retry times below are offsets from it.
const steady_clock::time_point kStart{};

// The split is at the last colon, so "::1:65535" gives host ::1 and port 65535. Brackets are
// stripped from "[::1]".
TEST(ServerAddress, HostAndPortAreSplitAtTheLastColon) {
    const struct {
        const char* text;
        std::string host;
        std::uint16_t port;
        // An empty fault means the text parsed.
        std::optional<ServerAddressFault> fault;
    } cases[] = {
        {"localhost:8001", "localhost", 8001, {}},
        {"[::1]:8001", "::1", 8001, {}},
        {"::1:65535", "::1", 65535, {}},
        {"10.0.0.2:1", "10.0.0.2", 1, {}},
        {"localhost", "", 0, ServerAddressFault::NoPort},
        {"localhost:0", "localhost", 0, ServerAddressFault::BadPort},
        {"localhost:65536", "localhost", 0, ServerAddressFault::BadPort},
        {"localhost:80x", "localhost", 0, ServerAddressFault::BadPort},
        {"localhost:", "localhost", 0, ServerAddressFault::BadPort},
        {":8001", "", 0, ServerAddressFault::BadPort},
        {"[]:8001", "", 0, ServerAddressFault::BadPort},
    };
    for (const auto& c : cases) {
        const ParsedServerAddress parsed = ParseServerAddress(c.text);
        // Every failing case expects port 0, including "localhost:65536" and "localhost:80x".
        EXPECT_EQ(parsed.fault, c.fault) << c.text;
        EXPECT_EQ(parsed.address.port, c.port) << c.text;
        // The host is compared only when parsing succeeds.
        if (!c.fault) {
            EXPECT_EQ(parsed.address.host, c.host) << c.text;
        }
    }
    // Text joins the host and port with a single colon and no brackets, and the last-colon rule
    // above splits that text back the same way.
    EXPECT_EQ((ServerAddress{.host = "::1", .port = 8001}).Text(), "::1:8001");
}

TEST(LiveLink, ALostConnectionKeepsItsCutFrameAndIsTriedAgainAfterTheRetryTime) {
    testkit::TempFolder folder;
    Loading loading;
    // The retry time is 3000 ms.
    LiveLink link(loading, "server", folder.path(), milliseconds(3000));
    EXPECT_FALSE(link.Status().connected);
    // Before any connection has been made, a retry is due at once.
    EXPECT_TRUE(link.RetryDue(kStart));
    link.Connected();
    // Two beacons. The first carries counter 1 as a 16-bit value at offset 32.
    Bytes bytes = LogBuilder().Beacon(BeaconBuilder().U16(32, 1)).Beacon(BeaconBuilder()).bytes();
    bytes.pop_back();  // the second beacon's closing FEND never comes
    // Only the first beacon is closed, so one frame counts as received. The empty text means
    // nothing went wrong.
    EXPECT_EQ(link.Feed(bytes, kArrival, {}), "");
    LiveLinkStatus status = link.Status();
    EXPECT_TRUE(status.connected);
    // bytesReceived counts every fed byte, including those of the unfinished frame.
    EXPECT_EQ(status.bytesReceived, bytes.size());
    EXPECT_EQ(status.framesReceived, 1u);
    EXPECT_EQ(status.beacons, 1);

    // Lost takes in the cut frame, so frames and beacons both reach 2. The 3 s retry wait starts
    // at kStart + 1s, so a retry falls due at kStart + 4s.
    EXPECT_EQ(link.Lost("closed by the server", kArrival, kStart + 1s, {}), "");
    status = link.Status();
    EXPECT_FALSE(status.connected);
    EXPECT_TRUE(status.retrying);
    EXPECT_EQ(status.retryReason, "closed by the server");
    EXPECT_EQ(status.retryAfter, 3s);
    EXPECT_EQ(status.framesReceived, 2u);
    EXPECT_EQ(status.beacons, 2);
    // Worked: at 3999 ms the wait left is 4000 − 3999 = 1 ms. At or after 4 s it is 0 and a retry
    // is due.
    const struct {
        steady_clock::time_point now;
        bool due;
        milliseconds in;
    } waits[] = {
        {kStart + 1s, false, 3000ms},
        {kStart + 3999ms, false, 1ms},
        {kStart + 4s, true, 0ms},
        {kStart + 10s, true, 0ms},
    };
    for (const auto& wait : waits) {
        EXPECT_EQ(link.RetryDue(wait.now), wait.due);
        EXPECT_EQ(link.RetryIn(wait.now), wait.in);
    }
    // Connected clears both the retry flag and its reason.
    link.Connected();
    EXPECT_FALSE(link.Status().retrying);
    EXPECT_EQ(link.Status().retryReason, "");

    Loading reopened;
    // Both beacons are in the recorded day log, so the frame cut by the lost connection was
    // written as well.
    ASSERT_TRUE(ReadKissLog(reopened, folder.Path("2026-12-12.kss")).ok());
    EXPECT_EQ(reopened.BeaconCount(), 2);
}

// A recording that cannot go on is told when it begins and when it ends, and the frames it
// lost are counted for the end of the run.
TEST(LiveLink, FramesThatCouldNotBeRecordedAreCounted) {
    testkit::TempFolder folder;
    Loading loading;
    LiveLink link(loading, "server", folder.path());
    link.Connected();
    const Bytes beacon = LogBuilder().Beacon(BeaconBuilder()).bytes();
    ASSERT_EQ(link.Feed(beacon, kArrival, {}), "");
    const auto recorded = std::filesystem::file_size(folder.Path("2026-12-12.kss"));
    {
        // The log may grow by only 100 bytes, and the next recorded beacon does not fit.
        const testkit::FileSizeLimit full(recorded + 100);
        EXPECT_EQ(link.Feed(beacon, kArrival, {}),
                  "could not write " + folder.Path("2026-12-12.kss") + ": File too large");
        // A second failure in a row returns empty text, while Status keeps the problem and the
        // count grows to 2.
        EXPECT_EQ(link.Feed(beacon, kArrival, {}), "");
        const LiveLinkStatus status = link.Status();
        EXPECT_EQ(status.recordProblem,
                  "could not write " + folder.Path("2026-12-12.kss") + ": File too large");
        EXPECT_EQ(status.framesNotRecorded, 2u);
    }
    // Once the limit's scope ends, writing works again and the problem is cleared.
    // framesNotRecorded stays 2 as a total for the run.
    EXPECT_EQ(link.Feed(beacon, kArrival, {}), "");
    const LiveLinkStatus status = link.Status();
    EXPECT_EQ(status.recordProblem, "");
    EXPECT_EQ(status.framesNotRecorded, 2u);
    EXPECT_EQ(status.framesReceived, 4u);
    EXPECT_EQ(status.beacons, 4);
    // End reports nothing and leaves no retry pending.
    EXPECT_EQ(link.End(kArrival, {}), "");
    EXPECT_FALSE(link.Status().retrying);
}

}  // namespace
}  // namespace hk
