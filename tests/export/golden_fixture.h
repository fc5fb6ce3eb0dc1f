#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "loading.h"
#include "log_builder.h"

namespace hk::testkit {

// The receive log behind the golden report and CSV: a Perivane beacon, other traffic, a
// receive stamp with text after the time (one Latin-1 byte in it), a Velmorra beacon with
// the awkward values (a counter above 2^31, RSSI of raw 0, a value exactly halfway between two
// hundredths, negative temperatures) and a beacon from another sender.
Bytes GoldenFixtureLog();
// Writes that log to the path and returns the path.
std::string WriteGoldenFixtureLog(const std::string& path);
// Writes that log to the path and opens it as the window does: every beacon in the store.
std::unique_ptr<Loading> LoadGoldenFixture(const std::string& path);

// A loading that read two beacons, then began again with logs of the folder and read one
// (Beacon Count 7, received 2026-12-12 21:00:00): slot 2 still holds the earlier loading's.
std::unique_ptr<Loading> LoadingAfterAnEarlierOne(const std::string& folder);

// The beacon on view in the golden report: the middle one, so neither first nor last.
inline constexpr int kGoldenView = 2;
inline constexpr int kGoldenBeaconCount = 3;

std::string ReadGolden(std::string_view goldenName);

// Compares the bytes with the golden file of that name, naming the first line that differs.
// With HK_UPDATE_GOLDEN=1 in the environment the golden file is written instead.
void ExpectGolden(const std::string& actual, std::string_view goldenName);

}  // namespace hk::testkit
