#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive_store.h"

namespace hk {

// The bytes of a receive log holding the beacons, each after a stamp frame of its receive
// stamp. Beacons without a stamp come first, so that no other beacon's stamp dates them.
std::vector<std::uint8_t> ReceiveLogOf(std::span<const archive::StoredBeacon> beacons);

}  // namespace hk
