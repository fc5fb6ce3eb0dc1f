#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "log_builder.h"
#include "sim_random.h"

namespace hk::testkit {

// KISS content of an AX.25 UI frame: command byte 0, both addresses (the source with its SSID),
// control 0x03, protocol 0xF0, then the information field.
Bytes UiFrameContent(std::string_view destination, std::string_view source, std::uint8_t sourceSsid,
                     std::span<const std::uint8_t> info);

// A position or status report that a radio amateur sent through the satellites.
Bytes AmateurReport(SimRandom& random);

// A frame of the beacon's shape from a spacecraft that is neither of ours: its payload says
// nothing to us, but the reader takes it for a beacon all the same.
Bytes ForeignBeacon(SimRandom& random);

// The acknowledgement of a telecommand: binary fields and a checksum, so its bytes may need
// escaping in the log.
Bytes CommandAck(std::string_view source, std::uint16_t operation, std::uint16_t rxCount,
                 std::uint32_t obcSeconds);

}  // namespace hk::testkit
