#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_store.h"
#include "beacon_record.h"
#include "loading.h"

namespace hk::archive {

// A beacon the loading keeps, as the archive keeps it: its payload and its receive stamp.
HeardBeacon HeardBeaconOf(const BeaconRecord& record);

// Where the beacons of one log of a loading are taken from to be added to the archive: the log
// itself, read again, so that beacons the store had no room for are added too; the beacons the
// loading still holds of it only where no file holds them or the file can no longer be read.
struct LoadingSource {
    std::string path;  // the log's path, or HOST:PORT of frames not recorded
    bool inFile = true;
    std::vector<HeardBeacon> held;
    // How many beacons the loading had of it, held or not.
    std::uint64_t beacons = 0;
    // False when the loading's reading of it was stopped: only its first `beacons` belong to
    // the loading.
    bool readToItsEnd = true;
};

// The logs the loading's reading came to, in the order they were read.
std::vector<LoadingSource> SourcesOfLoading(const Loading& loading);

}  // namespace hk::archive
