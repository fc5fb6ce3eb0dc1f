#pragma once

#include <optional>
#include <string>

#include "archive_store.h"
#include "log_summary.h"

namespace hk::cli {

// What a reading of the archive gave: its beacons by spacecraft, the span of their on-board
// times and that of the receive stamps that brought them. An archive holds beacons, not a
// log's bytes, frames and stamps.
struct ArchiveSummary {
    LogSummary beacons;  // by spacecraft, receive times, whether all rows could be read
    std::optional<archive::UnixSeconds> firstOnBoard;
    std::optional<archive::UnixSeconds> lastOnBoard;

    void AddBeacon(const BeaconRecord& record, const archive::StoredBeacon& beacon);
};

// One line: "URL: 2 beacons (PERIVANE 1, other senders 1), on board A to B, received C to D",
// ended by ", not read in full" when damaged rows were left out.
std::string SummaryLine(const std::string& name, const ArchiveSummary& summary);

}  // namespace hk::cli
