#include "beacon_decoder.h"

#include <cmath>

#include "channel_table.h"
#include "obc_time.h"

namespace hk {

namespace {

constexpr int kObcClockOffset = 24;
constexpr int kDestinationOffset = 0;
constexpr int kSourceOffset = 7;
constexpr int kCallSignLength = 6;

double RawField(const FrameBuffer& frameBytes, FieldReader reader, int slot) {
    switch (reader) {
        case FieldReader::U16:
            return ReadU16(frameBytes, slot);
        case FieldReader::S16:
            return ReadS16(frameBytes, slot);
        case FieldReader::Temp12:
            return ReadTemp12(frameBytes, slot);
        case FieldReader::U32:
            return ReadU32(frameBytes, slot);
        case FieldReader::S32:
            return ReadS32(frameBytes, slot);
        case FieldReader::Byte:
            return frameBytes[slot];
    }
    return 0;
}

// AX.25 shifts every address character left by one bit; halves round to even for odd bytes.
void AppendCallSign(std::string& text, const FrameBuffer& frameBytes, int offset) {
    for (int i = 0; i < kCallSignLength; ++i) {
        const double code = std::nearbyint(frameBytes[SlotOf(offset + i)] / 2);
        text.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    }
}

}  // namespace

double ChannelValue(const FrameBuffer& frameBytes, int channel) {
    const Channel& row = kChannels[static_cast<std::size_t>(channel)];
    // Adding +0.0 turns the -0.0 of a negated zero into 0 and changes no other value.
    return row.convert(RawField(frameBytes, row.reader, SlotOf(row.offset))) + 0.0;
}

void AssignAddressText(std::string& text, const FrameBuffer& frameBytes) {
    text.clear();
    AppendCallSign(text, frameBytes, kDestinationOffset);
    text += " -> ";
    AppendCallSign(text, frameBytes, kSourceOffset);
}

const char* SpacecraftName(std::string_view address) {
    if (address == "CQ     -> QX0VLM") {
        return "VELMORRA";
    }
    if (address == "CQ     -> QX0PRV") {
        return "PERIVANE";
    }
    return nullptr;
}

void DecodeBeacon(const ProgramState& state, BeaconRecord& record) {
    record.RxText = state.LastRxStamp;
    record.HexText = state.FrameHex;
    if (const auto time = DateFromSeconds2000(ReadU32(state.FrameBytes, SlotOf(kObcClockOffset)))) {
        AssignDateTimeText(record.ObcTime, *time);
    } else {
        record.ObcTime.clear();
    }
    AssignAddressText(record.Address, state.FrameBytes);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        record.Values[static_cast<std::size_t>(channel)] = ChannelValue(state.FrameBytes, channel);
    }
}

}  // namespace hk
