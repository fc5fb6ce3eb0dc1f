#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive_store.h"
#include "beacon_record.h"
#include "loading.h"

namespace hk {

// A beacon of the loading as the archive keeps it: its payload and its receive stamp.
archive::HeardBeacon HeardBeaconOf(const BeaconRecord& record);

// The loading's stored beacons as batches to add, one per log they were read from (the
// source), each beacon under the log it came from.
std::vector<archive::BeaconBatch> BatchesOfLoading(const Loading& loading,
                                                   const std::string& station);

// The bytes of a receive log holding the beacons, each after a stamp frame of its receive
// stamp. Beacons without a stamp come first, so that no other beacon's stamp dates them.
std::vector<std::uint8_t> ReceiveLogOf(std::span<const archive::StoredBeacon> beacons);

}  // namespace hk
