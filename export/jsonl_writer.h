#pragma once

#include <cstdint>
#include <string>

#include "beacon_record.h"

namespace hk {

// One beacon as a single line of JSON (no line end): index, file, times, address, spacecraft,
// hex dump and the 102 values in channel order. Texts are turned from Latin-1 into UTF-8.
std::string BeaconJsonLine(const BeaconRecord& record, std::uint64_t index,
                           const std::string& file);

}  // namespace hk
