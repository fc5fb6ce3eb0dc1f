#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "channel_table.h"

namespace hk::testkit {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kBeaconPayloadLength = 246;

// A housekeeping beacon under construction: 246 payload bytes at explicit offsets.
class BeaconBuilder {
  public:
    // To kBeaconDestination from the given source call sign, beacon type 8, everything else zero.
    explicit BeaconBuilder(std::string_view source = kSpacecraft.front().callSign);

    BeaconBuilder& Byte(int offset, std::uint8_t value);
    BeaconBuilder& U16(int offset, std::uint16_t value);
    BeaconBuilder& U32(int offset, std::uint32_t value);
    BeaconBuilder& Raw(int offset, std::span<const std::uint8_t> bytes);
    // Six characters, space padded, each shifted left by one bit as AX.25 does.
    BeaconBuilder& CallSign(int offset, std::string_view callSign);
    BeaconBuilder& ObcSeconds(std::uint32_t seconds) { return U32(24, seconds); }
    // The raw field of a channel (two's complement for the signed readers).
    BeaconBuilder& ChannelRaw(int channel, std::int64_t raw);

    const std::array<std::uint8_t, kBeaconPayloadLength>& Payload() const { return payload_; }
    // KISS content: command byte 0, then the payload.
    Bytes Content() const;

  private:
    std::array<std::uint8_t, kBeaconPayloadLength> payload_{};
};

// Raw field value that the channel's calibration turns closest to the engineering value,
// clamped to what the field can hold.
std::int64_t RawForValue(int channel, double value);

// A receive log assembled frame by frame, each frame in its own pair of FENDs.
class LogBuilder {
  public:
    LogBuilder& Frame(std::span<const std::uint8_t> content);
    LogBuilder& TimeStamp(std::string_view text);
    LogBuilder& Beacon(const BeaconBuilder& beacon) { return Frame(beacon.Content()); }
    // Bytes exactly as given, no framing or escaping.
    LogBuilder& Verbatim(std::span<const std::uint8_t> bytes);

    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
};

// Command byte 0 followed by the text's bytes.
Bytes TextContent(std::string_view text);

}  // namespace hk::testkit
