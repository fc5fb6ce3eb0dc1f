#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "beacon_record.h"

namespace hk {

// "00".."FF" for a byte.
std::string ByteToHex(std::uint8_t byte);

// The hex dump of bytes: ByteToHex of every byte, joined, into a text whose room is reused.
void AssignHex(std::string& text, std::span<const std::uint8_t> bytes);
void AppendHex(std::string& text, std::span<const std::uint8_t> bytes);
// Writes the dump into room for 2 * bytes.size() characters at out; gives where it ends.
char* WriteHex(char* out, std::span<const std::uint8_t> bytes);

// A beacon's payload as hex text, as the report, JSON lines and sharing write it: made where
// it is written, as most beacons read are never dumped.
std::string PayloadHex(const BeaconRecord& record);

}  // namespace hk
