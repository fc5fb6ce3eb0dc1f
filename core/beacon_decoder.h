#pragma once

#include <string>
#include <string_view>

#include "field_readers.h"
#include "program_state.h"

namespace hk {

// Payload offset 19 of a housekeeping beacon, and its whole KISS content length.
inline constexpr int kBeaconTypeOffset = 19;
inline constexpr int kBeaconType = 8;
inline constexpr int kBeaconFrameLength = 247;

// The frame buffer slot that holds a payload byte.
constexpr int SlotOf(int payloadOffset) { return payloadOffset + 3; }

// Decodes the beacon in the frame buffer, with the current hex dump and receive stamp, into
// record (its texts keep their room, so a reused record costs no allocation).
void DecodeBeacon(const ProgramState& state, BeaconRecord& record);

// "DDDDDD -> SSSSSS": both call signs of the AX.25 header, trailing spaces kept.
void AssignAddressText(std::string& text, const FrameBuffer& frameBytes);

// The spacecraft a beacon's address names, or nullptr for any other sender.
const char* SpacecraftName(std::string_view address);

// Reads one channel's raw field and applies its calibration.
double ChannelValue(const FrameBuffer& frameBytes, int channel);

}  // namespace hk
