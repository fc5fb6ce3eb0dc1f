#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "channel_table.h"

namespace hk {

// The payload length of a housekeeping beacon: the bytes after the KISS command byte.
inline constexpr std::size_t kBeaconPayloadLength = 246;

// One decoded housekeeping beacon. Texts hold bytes as received (Latin-1).
struct BeaconRecord {
    std::array<double, kChannelCount> Values{};
    std::string Address;
    std::string ObcTime;
    std::string RxText;
    // The receive time's milliseconds when its stamp had more than RxText shows (a binary
    // stamp's); RxText keeps the form every output prints.
    std::optional<std::uint16_t> RxMilliseconds;
    // The beacon's own bytes, for the outlets that keep, write or pass them on (PayloadHex
    // makes their hex text where it is written).
    std::array<std::uint8_t, kBeaconPayloadLength> Payload{};
};

}  // namespace hk
