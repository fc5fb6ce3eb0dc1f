/*
 * Assembles test logs byte by byte. BeaconBuilder keeps a fixed payload and writes multi-byte
 * fields big-endian at explicit offsets, looking up each channel's offset and reader in the
 * channel table; Content then prefixes the command byte. RawForValue inverts a channel's linear
 * calibration into a raw field. LogBuilder frames each content with AppendFrame and appends it to
 * one growing byte vector.
 */
#include "log_builder.h"

#include <algorithm>
#include <cmath>

#include "channel_table.h"
#include "kiss_framing.h"

namespace hk::testkit {

namespace {

// The raw values each reader's field can hold; Temp12 is a signed 12-bit word, from -2048 to 2047.
std::pair<std::int64_t, std::int64_t> RawRange(FieldReader reader) {
    switch (reader) {
        case FieldReader::Byte:
            return {0, 0xFF};
        case FieldReader::U16:
            return {0, 0xFFFF};
        case FieldReader::S16:
            return {-0x8000, 0x7FFF};
        case FieldReader::Temp12:
            return {-0x800, 0x7FF};
        case FieldReader::U32:
            return {0, 0xFFFFFFFF};
        case FieldReader::S32:
            return {-0x80000000LL, 0x7FFFFFFF};
    }
    // Reached only for a value outside the listed readers.
    return {0, 0};
}

}  // namespace

BeaconBuilder::BeaconBuilder(std::string_view source) {
    CallSign(0, kBeaconDestination);
    CallSign(7, source);
    payload_[6] = 0xE0;
    payload_[13] = 0xE1;
    payload_[14] = 0x03;  // UI frame
    payload_[15] = 0xF0;  // no layer 3
    payload_[19] = 8;
}

BeaconBuilder& BeaconBuilder::Byte(int offset, std::uint8_t value) {
    // at throws std::out_of_range for an offset outside 0 to 245, so a bad offset fails loudly
    // instead of writing past the payload.
    payload_.at(static_cast<std::size_t>(offset)) = value;
    return *this;
}

BeaconBuilder& BeaconBuilder::U16(int offset, std::uint16_t value) {
    // High byte first: 0x1234 at offset 10 puts 0x12 at 10 and 0x34 at 11. U32 repeats this with
    // its two halves.
    Byte(offset, static_cast<std::uint8_t>(value >> 8));
    return Byte(offset + 1, static_cast<std::uint8_t>(value));
}

BeaconBuilder& BeaconBuilder::U32(int offset, std::uint32_t value) {
    U16(offset, static_cast<std::uint16_t>(value >> 16));
    return U16(offset + 2, static_cast<std::uint16_t>(value));
}

BeaconBuilder& BeaconBuilder::Raw(int offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        Byte(offset + static_cast<int>(i), bytes[i]);
    }
    return *this;
}

BeaconBuilder& BeaconBuilder::CallSign(int offset, std::string_view callSign) {
    // Only the first six characters are used; shorter names are padded with spaces, which are
    // shifted too.
    for (int i = 0; i < 6; ++i) {
        const char c =
            i < static_cast<int>(callSign.size()) ? callSign[static_cast<std::size_t>(i)] : ' ';
        Byte(offset + i, static_cast<std::uint8_t>(static_cast<unsigned char>(c) << 1));
    }
    return *this;
}

BeaconBuilder& BeaconBuilder::ChannelRaw(int channel, std::int64_t raw) {
    const Channel& row = kChannels.at(static_cast<std::size_t>(channel));
    const auto field = static_cast<std::uint32_t>(raw);  // two's complement for negatives
    // Widths 1 and 2 keep the low bits of field, and any other width writes all four bytes. For a
    // Temp12 field, raw -1 becomes 0xFFFFFFFF and then 0x0FFF after the mask.
    switch (FieldWidth(row.reader)) {
        case 1:
            return Byte(row.offset, static_cast<std::uint8_t>(field));
        case 2:
            // A 12-bit word is stored in the low bits with the upper four bits clear.
            return U16(row.offset, static_cast<std::uint16_t>(
                                       row.reader == FieldReader::Temp12 ? field & 0x0FFF : field));
        default:
            return U32(row.offset, field);
    }
}

Bytes BeaconBuilder::Content() const {
    // The extra leading byte stays zero from value-initialisation, giving command byte 0.
    Bytes content(payload_.size() + 1);
    std::copy(payload_.begin(), payload_.end(), content.begin() + 1);
    return content;
}

std::int64_t RawForValue(int channel, double value) {
    const Channel& row = kChannels.at(static_cast<std::size_t>(channel));
    // Every calibration is linear: value = offset + slope * raw.
    const double offset = row.convert(0);
    const double slope = row.convert(1) - offset;
    const auto [low, high] = RawRange(row.reader);
    // For example, if convert(0) is 1.0 and convert(1) is 1.5, the slope is 0.5 and value 3.0
    // gives raw 4.
    const double raw = std::nearbyint((value - offset) / slope);
    // The inner clamp keeps the double inside int64 range so the conversion is defined. The outer
    // clamp fits the result to the field; for example, -3 for a Byte field becomes 0.
    return std::clamp(static_cast<std::int64_t>(std::clamp(raw, -1e12, 1e12)), low, high);
}

LogBuilder& LogBuilder::Frame(std::span<const std::uint8_t> content) {
    AppendFrame(content, bytes_);
    return *this;
}

LogBuilder& LogBuilder::TimeStamp(std::string_view text) { return Frame(TextContent(text)); }

LogBuilder& LogBuilder::Verbatim(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes TextContent(std::string_view text) {
    // The vector is zero-filled, so byte 0 is the command byte 0.
    Bytes content(text.size() + 1);
    std::copy(text.begin(), text.end(), content.begin() + 1);
    return content;
}

}  // namespace hk::testkit
