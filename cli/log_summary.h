#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "beacon_decoder.h"
#include "kiss_reader.h"

namespace hk::cli {

// What one log (or a whole loading) held, for the summary the batch decoder prints.
struct LogSummary {
    ReadCounts counts;
    // By sender group: each spacecraft, then every other sender.
    std::array<std::uint64_t, kSenderGroups> beaconsBySender{};
    // The earliest and latest receive times: logs need not come in the order they were made.
    std::string earliestRxTime;
    std::string latestRxTime;
    bool readInFull = true;

    void AddBeacon(const BeaconRecord& record);
    void AddTimeStamp(const std::string& payload);
    void Add(const LogSummary& other);
};

// "2 beacons (PERIVANE 1, VELMORRA 0, other senders 1)", or "0 beacons".
std::string BeaconCountText(const LogSummary& summary);

// One line: "NAME: 1234 bytes, 10 frames, 3 time stamps, 2 beacons (...), received A to B",
// ended by ", not read in full" when reading stopped at an error.
std::string SummaryLine(const std::string& name, const LogSummary& summary);

}  // namespace hk::cli
