#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive_store.h"
#include "loading_sources.h"

namespace hk::archive {

// How far adding a loading has come: bytes of its logs read of those there are (a log still
// being written may grow meanwhile), and what the transactions done so far added.
struct LoadingAddingProgress {
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesTotal = 0;
    AddCounts counts;
};

// A source whose beacons could not all be read from a file, and what was added instead.
struct SourceNotRead {
    std::string path;
    // Why the log could not be read again; empty for frames that no file holds.
    std::string why;
    // Whether the beacons the loading held of it were added in its place: not when the
    // reading failed on the way, as what it read before stands.
    bool heldInstead = true;
    // The beacons held of it that were added, of the beacons the loading had of it.
    std::uint64_t heldAdded = 0;
    std::uint64_t beacons = 0;
    bool operator==(const SourceNotRead&) const = default;
};

struct LoadingAdded {
    AddCounts counts;
    std::vector<SourceNotRead> notRead;
    bool stopped = false;
};

// Called after each block of a log read and each transaction; returning false stops the adding
// after the transactions done.
using LoadingAddingCall = std::function<bool(const LoadingAddingProgress&)>;

// Adds every beacon of the sources to the archive: each log read again from its file in order,
// so that a stamp dates the beacons after it as it did when the logs were read (up to the
// beacons the loading read of one whose reading was stopped; a log that grew meanwhile gives
// its new beacons too), at most beaconsPerTransaction beacons a transaction, each under its
// log. The beacons held of a source are added where no file holds it or its file cannot be
// opened any more. Throws ArchiveError when the archive fails; the transactions done before
// stand.
LoadingAdded AddLoadingSources(ArchiveStore& store, const std::string& station,
                               const std::vector<LoadingSource>& sources,
                               std::size_t beaconsPerTransaction,
                               const LoadingAddingCall& progress);

}  // namespace hk::archive
