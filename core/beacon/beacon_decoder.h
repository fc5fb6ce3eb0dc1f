#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "beacon_record.h"
#include "field_readers.h"

namespace hk {

// Payload offset 19 of a housekeeping beacon, and its whole KISS content length.
inline constexpr int kBeaconTypeOffset = 19;
inline constexpr int kBeaconType = 8;
inline constexpr int kBeaconFrameLength = 247;

// The frame buffer slot that holds a payload byte.
constexpr int SlotOf(int payloadOffset) { return payloadOffset + 3; }

// Decodes a beacon's payload, with its receive stamp, into record (its texts keep their room,
// so a reused record costs no allocation).
void DecodeBeacon(PayloadBytes payload, const std::string& rxStamp, BeaconRecord& record);

// The parts of DecodeBeacon, for readers that need less: who sent a beacon and when (receive
// stamp and address), and what it says (on-board time and the channel values).
void DecodeBeaconHeader(PayloadBytes payload, const std::string& rxStamp, BeaconRecord& record);
void DecodeBeaconChannels(PayloadBytes payload, BeaconRecord& record);

// "DDDDDD -> SSSSSS": both call signs of the AX.25 header, trailing spaces kept.
void AssignAddressText(std::string& text, PayloadBytes payload);

// The spacecraft a beacon's address names, or nullptr for any other sender.
const char* SpacecraftName(std::string_view address);

// Beacons told apart by who sent them: a spacecraft by its place in kSpacecraft, every other
// sender together after them.
inline constexpr int kOtherSenders = static_cast<int>(kSpacecraft.size());
inline constexpr int kSenderGroups = kOtherSenders + 1;
int SenderGroup(std::string_view address);

// The date the on-board clock gives, or none when it gives no date.
std::optional<std::chrono::sys_seconds> ObcTimeOf(PayloadBytes payload);

// Reads one channel's raw field and applies its calibration.
double ChannelValue(PayloadBytes payload, int channel);

}  // namespace hk
