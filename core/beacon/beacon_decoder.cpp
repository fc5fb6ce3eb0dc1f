/*
 * Turns a beacon's payload into a BeaconRecord. The header part writes the receive stamp, an
 * address text built from the two AX.25 call signs, and a zero-padded copy of the payload. The
 * channel part writes the on-board time and every channel value, through a fold over the
 * compile-time channel table, so each read and calibration is a direct call. ChannelValue does the
 * same for one channel chosen at run time.
 */
#include "beacon_decoder.h"

#include <algorithm>
#include <utility>

#include "channel_table.h"
#include "obc_time.h"

namespace hk {

namespace {

constexpr int kObcClockOffset = 24;
constexpr int kDestinationOffset = 0;
constexpr int kSourceOffset = 7;
constexpr int kCallSignLength = 6;
constexpr std::string_view kArrow = " -> ";
// 6 + 6 + 4 = 16 characters: destination, arrow, source.
constexpr std::size_t kAddressTextLength = 2 * kCallSignLength + kArrow.size();

// Picks the field reader at compile time; Byte is the fallback branch.
template <FieldReader reader>
double RawField(PayloadBytes payload, int slot) {
    if constexpr (reader == FieldReader::U16) {
        return ReadU16(payload, slot);
    } else if constexpr (reader == FieldReader::S16) {
        return ReadS16(payload, slot);
    } else if constexpr (reader == FieldReader::Temp12) {
        return ReadTemp12(payload, slot);
    } else if constexpr (reader == FieldReader::U32) {
        return ReadU32(payload, slot);
    } else if constexpr (reader == FieldReader::S32) {
        return ReadS32(payload, slot);
    } else {
        return ReadByte(payload, slot);
    }
}

// Run-time form of the above; a reader value outside the enum reads as 0.
double RawField(PayloadBytes payload, FieldReader reader, int slot) {
    switch (reader) {
        case FieldReader::U16:
            return RawField<FieldReader::U16>(payload, slot);
        case FieldReader::S16:
            return RawField<FieldReader::S16>(payload, slot);
        case FieldReader::Temp12:
            return RawField<FieldReader::Temp12>(payload, slot);
        case FieldReader::U32:
            return RawField<FieldReader::U32>(payload, slot);
        case FieldReader::S32:
            return RawField<FieldReader::S32>(payload, slot);
        case FieldReader::Byte:
            return RawField<FieldReader::Byte>(payload, slot);
    }
    return 0;
}

// AX.25 shifts every address character left by one bit. An odd byte's half rounds to even:
// 0x41 / 2 = 32.5 gives 32, 0x43 / 2 = 33.5 gives 34.
char CallSignCharacter(std::int32_t byte) {
    // An even byte gives exactly half; 1 is added only when both the byte and its half are odd.
    const std::int32_t half = byte >> 1;
    return static_cast<char>(half + ((byte & 1) & (half & 1)));
}

void PutCallSign(char* out, PayloadBytes payload, int offset) {
    for (int i = 0; i < kCallSignLength; ++i) {
        // Reads kCallSignLength bytes starting at the payload offset, each through its frame slot.
        out[i] = CallSignCharacter(ReadByte(payload, SlotOf(offset + i)));
    }
}

// Whether address is the text AssignAddressText gives a beacon of kBeaconDestination from source.
bool IsBeaconAddress(std::string_view address, std::string_view source) {
    const auto isCallSign = [](std::string_view text, std::string_view callSign) {
        // Accepts the call sign followed only by spaces, so "CQ" matches the destination padded to
        // six characters.
        return text.starts_with(callSign) &&
               text.find_first_not_of(' ', callSign.size()) == std::string_view::npos;
    };
    // Every part must line up exactly; AssignAddressText keeps trailing spaces, so its text is 16
    // characters long.
    return address.size() == kAddressTextLength &&
           isCallSign(address.substr(0, kCallSignLength), kBeaconDestination) &&
           address.substr(kCallSignLength, kArrow.size()) == kArrow &&
           isCallSign(address.substr(kCallSignLength + kArrow.size()), source);
}

// One channel whose row is known while compiling: its read and calibration are direct calls,
// where a row looked up at run time costs a branch on its reader and a call through a pointer.
template <std::size_t channel>
double CalibratedChannel(PayloadBytes payload) {
    // A constexpr row makes reader and convert constants, so RawField is chosen at compile time.
    constexpr Channel row = kChannels[channel];
    // Adding +0.0 turns the -0.0 of a negated zero into 0 and changes no other value.
    return row.convert(RawField<row.reader>(payload, SlotOf(row.offset))) + 0.0;
}

// Expands to one assignment per channel, in channel order, across the whole table.
template <std::size_t... Channels>
void DecodeEveryChannel(PayloadBytes payload, BeaconRecord& record,
                        std::index_sequence<Channels...>) {
    ((record.Values[Channels] = CalibratedChannel<Channels>(payload)), ...);
}

}  // namespace

double ChannelValue(PayloadBytes payload, int channel) {
    // The channel must lie in 0..kChannelCount - 1; it indexes the table as given.
    const Channel& row = kChannels[static_cast<std::size_t>(channel)];
    return row.convert(RawField(payload, row.reader, SlotOf(row.offset))) + 0.0;
}

void AssignAddressText(std::string& text, PayloadBytes payload) {
    // resize keeps a reused string's capacity; the arrow goes at offset 6 and the source at offset
    // 10.
    text.resize(kAddressTextLength);
    PutCallSign(text.data(), payload, kDestinationOffset);
    kArrow.copy(text.data() + kCallSignLength, kArrow.size());
    PutCallSign(text.data() + kCallSignLength + kArrow.size(), payload, kSourceOffset);
}

int SenderGroup(std::string_view address) {
    // The first match wins; no match gives the group that comes after every spacecraft.
    for (int group = 0; group < kOtherSenders; ++group) {
        if (IsBeaconAddress(address, kSpacecraft[static_cast<std::size_t>(group)].callSign)) {
            return group;
        }
    }
    return kOtherSenders;
}

const char* SpacecraftName(std::string_view address) {
    const int group = SenderGroup(address);
    return group == kOtherSenders ? nullptr : kSpacecraft[static_cast<std::size_t>(group)].name;
}

void DecodeBeaconHeader(PayloadBytes payload, const std::string& rxStamp, BeaconRecord& record) {
    record.RxText = rxStamp;
    AssignAddressText(record.Address, payload);
    // Only a beacon's payload is decoded; a shorter one (a damaged row) is padded with zeros.
    const std::size_t length = std::min(payload.size(), record.Payload.size());
    // A payload longer than the record's is cut to its first kBeaconPayloadLength bytes.
    std::copy_n(payload.begin(), length, record.Payload.begin());
    std::fill(record.Payload.begin() + static_cast<std::ptrdiff_t>(length), record.Payload.end(),
              std::uint8_t{0});
}

std::optional<std::chrono::sys_seconds> ObcTimeOf(PayloadBytes payload) {
    // The 32-bit clock at payload offset 24 goes to DateFromSeconds2000, and an empty result from
    // it passes straight through.
    return DateFromSeconds2000(ReadU32(payload, SlotOf(kObcClockOffset)));
}

void DecodeBeaconChannels(PayloadBytes payload, BeaconRecord& record) {
    if (const auto time = ObcTimeOf(payload)) {
        AssignDateTimeText(record.ObcTime, *time);
    } else {
        // Cleared so that a reused record keeps no earlier beacon's time.
        record.ObcTime.clear();
    }
    DecodeEveryChannel(payload, record, std::make_index_sequence<kChannels.size()>());
}

void DecodeBeacon(PayloadBytes payload, const std::string& rxStamp, BeaconRecord& record) {
    // Neither part touches RxMilliseconds, which keeps whatever the record last held.
    DecodeBeaconHeader(payload, rxStamp, record);
    DecodeBeaconChannels(payload, record);
}

}  // namespace hk
