/*
 * Checks that the telemetry generator writes reproducible KISS receive logs and that decoding them
 * gives believable housekeeping. A seed drives a TelemetryGenerator. Each AppendPass call writes
 * one pass into a LogBuilder, and the generator's counts record the passes and the beacons per
 * spacecraft it wrote. ReadGenerated writes the log to a temporary folder and reads it back
 * through ReadKissLog, with observers that sort beacons by spacecraft name and collect time
 * stamps. The second test checks those against the counts, fixed channel ranges, clock agreement
 * and rising counters.
 */
#include "telemetry_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "beacon_decoder.h"
#include "kiss_reader.h"
#include "test_files.h"

namespace hk::testkit {
namespace {

// The same seed and pass count must give byte-identical logs, and a different seed must give
// different bytes.
TEST(TelemetryGeneratorTest, SameSeedSameBytes) {
    const Bytes log = MakeTelemetryLog(7, 2);
    EXPECT_EQ(log, MakeTelemetryLog(7, 2));
    EXPECT_NE(log, MakeTelemetryLog(8, 2));

    // A log written pass by pass is the same log.
    TelemetryGenerator generator(7);
    // One generator feeds two builders in turn, and their bytes joined must equal
    // MakeTelemetryLog(7, 2). So what carries from one pass to the next lives in the generator,
    // not in the builder.
    LogBuilder first;
    LogBuilder second;
    generator.AppendPass(first);
    generator.AppendPass(second);
    Bytes joined = first.bytes();
    joined.insert(joined.end(), second.bytes().begin(), second.bytes().end());
    EXPECT_EQ(joined, log);
}

// Seconds of a "yyyy-MM-dd HH:mm:ss" text, or of the date alone at midnight.
std::int64_t SecondsOf(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0;
    int hours = 0, minutes = 0, seconds = 0;
    // Fields the text lacks keep their zero, so a date alone reads as its midnight.
    std::sscanf(text.c_str(), "%d-%u-%u %d:%d:%d", &year, &month, &day, &hours, &minutes, &seconds);
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // sys_days counts days since the Unix epoch; dividing by 1s gives seconds, and then the time
    // of day is added. For example, day 1 at 01:00:05 gives 86400 + 3600 + 5 = 90005.
    return date.time_since_epoch() / 1s + hours * 3600 + minutes * 60 + seconds;
}

// What one read of a generated log yields: beacons grouped by spacecraft name ("other" when the
// address names none), every time stamp in reading order, and the reader's outcome.
struct Decoded {
    std::map<std::string, std::vector<BeaconRecord>> bySpacecraft;
    std::vector<std::string> stamps;
    ReadResult result;
};

// Generates `passes` passes from `seed` and fills `counts` with the generator's own figures. It
// then decodes the bytes from a file, as the program reads a log.
Decoded ReadGenerated(std::uint64_t seed, int passes, GeneratedCounts& counts) {
    TelemetryGenerator generator(seed);
    LogBuilder log;
    for (int pass = 0; pass < passes; ++pass) {
        generator.AppendPass(log);
    }
    counts = generator.counts();
    TempFolder folder;
    const std::string path = folder.Write("passes.kss", std::span<const std::uint8_t>(log.bytes()));
    Decoded decoded;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord& record) {
        const char* name = SpacecraftName(record.Address);
        decoded.bySpacecraft[name ? name : "other"].push_back(record);
    };
    observer.onTimeStamp = [&](const std::string& stamp) { decoded.stamps.push_back(stamp); };
    Loading loading({.keepLists = false, .storeBeacons = false});
    decoded.result = ReadKissLog(loading, path, observer);
    return decoded;
}

TEST(TelemetryGeneratorTest, DecodesToPlausibleTelemetry) {
    struct Range {
        std::vector<int> channels;
        double low;
        double high;
    };
    // Inclusive bounds that every listed channel of every beacon must meet; the channel number
    // indexes beacon.Values.
    const Range ranges[] = {
        {.channels = {6, 19}, .low = 7.5, .high = 8.5},  // battery
        {.channels = {5, 7, 8, 9, 10, 11, 16, 38, 47, 56, 65}, .low = 3.2, .high = 3.4},
        {.channels = {4, 17}, .low = 1.45, .high = 1.55},
        {.channels = {15}, .low = 4.9, .high = 5.1},
        {.channels = {12, 21, 22, 23, 24, 25, 30, 39, 48, 57, 66, 70, 74, 78, 82, 83},
         .low = -20,
         .high = 40},
        {.channels = {31, 36, 40, 45, 49, 54, 58, 63}, .low = 0, .high = 2},  // panel currents
        {.channels = {67, 68, 69, 79, 80, 81}, .low = -0.6, .high = 0.6},     // gauss
        {.channels = {84, 85, 91, 92}, .low = -0.3, .high = 0.3},             // nutation
        {.channels = {86, 93}, .low = 0.8, .high = 1.6},                      // tumble
        {.channels = {99}, .low = -120, .high = -80},                         // RSSI
    };
    GeneratedCounts counts;
    const Decoded decoded = ReadGenerated(11, 4, counts);
    ASSERT_TRUE(decoded.result.ok()) << decoded.result.FailureText();
    EXPECT_EQ(counts.passes, 4);
    // The reader must find exactly as many beacons per spacecraft as the generator wrote. at()
    // throws if a spacecraft was never heard.
    for (std::size_t which = 0; which < kSpacecraft.size(); ++which) {
        ASSERT_EQ(std::ssize(decoded.bySpacecraft.at(kSpacecraft[which].name)),
                  counts.beacons[which]);
    }
    // Each time stamp is one frame and each beacon is another, so the frames are twice the stamps.
    EXPECT_EQ(decoded.result.counts.frames, 2 * decoded.stamps.size())
        << "every frame follows its own time stamp";

    for (const Spacecraft& spacecraft : kSpacecraft) {
        const char* name = spacecraft.name;
        const std::vector<BeaconRecord>& beacons = decoded.bySpacecraft.at(name);
        // More than 15 beacons per pass across the 4 passes.
        EXPECT_GT(beacons.size(), 4 * 15u) << name;
        for (std::size_t i = 0; i < beacons.size(); ++i) {
            const BeaconRecord& beacon = beacons[i];
            for (const Range& range : ranges) {
                for (const int channel : range.channels) {
                    const double value = beacon.Values[static_cast<std::size_t>(channel)];
                    EXPECT_GE(value, range.low)
                        << name << " beacon " << i << " channel " << channel;
                    EXPECT_LE(value, range.high)
                        << name << " beacon " << i << " channel " << channel;
                }
            }
            // The on-board clock runs within a minute of the receive time.
            EXPECT_LE(std::abs(SecondsOf(beacon.RxText) - SecondsOf(beacon.ObcTime)), 60)
                << name << " beacon " << i << ": " << beacon.RxText << " / " << beacon.ObcTime;
            // The receive texts compare as strings, which for the fixed "yyyy-MM-dd HH:mm:ss" form
            // is also time order.
            if (i > 0) {
                EXPECT_LE(beacons[i - 1].RxText, beacon.RxText);
                // Counters rise (modulo their 16 bits) from beacon to beacon.
                for (const int channel : {1, 2}) {
                    const auto before = static_cast<int>(beacons[i - 1].Values[channel]);
                    const auto now = static_cast<int>(beacon.Values[channel]);
                    // Adding 65536 before the modulo keeps a wrap positive: going from 65535 to 2
                    // gives (2 - 65535 + 65536) % 65536 = 3. An unchanged counter gives 0 and
                    // fails.
                    EXPECT_GT((now - before + 65536) % 65536, 0)
                        << name << " beacon " << i << " channel " << channel;
                }
            }
        }
    }
    // Checks only the year, the first four characters of each stamp.
    for (const std::string& stamp : decoded.stamps) {
        EXPECT_EQ(stamp.substr(0, 4), "2026");
    }
}

}  // namespace
}  // namespace hk::testkit
