/*
 * Decodes a housekeeping beacon payload into a BeaconRecord. DecodeBeacon stores the given stamp
 * and hex text, reads the onboard clock and builds the address from the two AX.25 call signs. For
 * each channel it reads the raw field with the reader the table names, then applies the table's
 * conversion. A payload too short for a field makes the readers throw out of the decoder.
 */
#include "beacon_decoder.h"

#include <cmath>

#include "channel_table.h"
#include "obc_time.h"

namespace hk {

namespace {

// These are payload offsets. Each AX.25 address field spans seven bytes, of which only the six
// call sign characters are read.
constexpr int kObcClockOffset = 24;
constexpr int kDestinationOffset = 0;
constexpr int kSourceOffset = 7;
constexpr int kCallSignLength = 6;

double RawField(PayloadBytes payload, FieldReader reader, int slot) {
    switch (reader) {
        case FieldReader::U16:
            return ReadU16(payload, slot);
        case FieldReader::S16:
            return ReadS16(payload, slot);
        case FieldReader::Temp12:
            return ReadTemp12(payload, slot);
        case FieldReader::U32:
            return ReadU32(payload, slot);
        case FieldReader::S32:
            return ReadS32(payload, slot);
        case FieldReader::Byte:
            return ReadByte(payload, slot);
    }
    // Reached only for a reader value outside the listed cases.
    return 0;
}

// AX.25 shifts every address character left by one bit; halves round to even for odd bytes.
void AppendCallSign(std::string& text, PayloadBytes payload, int offset) {
    for (int i = 0; i < kCallSignLength; ++i) {
        // 0x86 = 134 gives 67, 'C'; 0x87 = 135 halves to 67.5 and rounds to 68, 'D'.
        const double code = std::nearbyint(ReadByte(payload, SlotOf(offset + i)) / 2.0);
        text.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    }
}

}  // namespace

double ChannelValue(PayloadBytes payload, int channel) {
    // channel is not bounds-checked and must index kChannels.
    const Channel& row = kChannels[static_cast<std::size_t>(channel)];
    // Adding +0.0 turns the -0.0 of a negated zero into 0 and changes no other value.
    return row.convert(RawField(payload, row.reader, SlotOf(row.offset))) + 0.0;
}

void AssignAddressText(std::string& text, PayloadBytes payload) {
    text.clear();
    AppendCallSign(text, payload, kDestinationOffset);
    text += " -> ";
    AppendCallSign(text, payload, kSourceOffset);
}

const char* SpacecraftName(std::string_view address) {
    // The match is exact, so the space padding of the destination call sign is part of the text.
    if (address == "CQ     -> QX0VLM") {
        return "VELMORRA";
    }
    if (address == "CQ     -> QX0PRV") {
        return "PERIVANE";
    }
    return nullptr;
}

void DecodeBeacon(PayloadBytes payload, const std::string& rxStamp, const std::string& hexText,
                  BeaconRecord& record) {
    record.RxText = rxStamp;
    record.HexText = hexText;
    if (const auto time = DateFromSeconds2000(ReadU32(payload, SlotOf(kObcClockOffset)))) {
        AssignDateTimeText(record.ObcTime, *time);
    } else {
        // A reused record would otherwise keep the previous beacon's time.
        record.ObcTime.clear();
    }
    AssignAddressText(record.Address, payload);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        record.Values[static_cast<std::size_t>(channel)] = ChannelValue(payload, channel);
    }
}

}  // namespace hk
