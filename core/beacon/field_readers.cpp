/*
 * Turns frame payload bytes into numbers. The big-endian readers map a frame-buffer slot to a
 * payload index through ByteAt, which throws for any byte outside the payload. FieldBits packs N
 * bytes into an unsigned word, which each reader then reinterprets as signed or 12-bit.
 * AssembleBytes works apart from these on a 1-based little-endian range of any span.
 */
#include "field_readers.h"

#include <stdexcept>

namespace hk {

namespace {

constexpr int kFirstPayloadSlot = 3;

std::uint8_t ByteAt(PayloadBytes payload, int slot) {
    // Slot 3 is payload[0]; slot 2 gives index -1 and throws.
    const int index = slot - kFirstPayloadSlot;
    if (index < 0 || static_cast<std::size_t>(index) >= payload.size()) {
        throw std::out_of_range("field outside the frame");
    }
    return payload[static_cast<std::size_t>(index)];
}

// The field as one big-endian unsigned number: what AssembleBytes gives for its bytes copied
// in reverse, computed in integers.
template <int N>
std::uint32_t FieldBits(PayloadBytes payload, int k) {
    std::uint32_t bits = 0;
    for (int i = 0; i < N; ++i) {
        // Each byte shifts the earlier ones up by eight bits: 0x01 then 0x02 gives 0x0102 = 258.
        bits = bits << 8 | ByteAt(payload, k + i);
    }
    return bits;
}

}  // namespace

double AssembleBytes(std::span<const std::uint8_t> bytes, std::int32_t& first, std::int32_t& last,
                     std::int16_t isUnsigned, const MessageHook* showMessage) {
    const auto upperBound = static_cast<std::int32_t>(bytes.size());
    // last is a reference, so the caller sees the bound filled in.
    if (last < 1) {
        last = upperBound;
    }
    if (first > last || first < 0) {
        if (showMessage && *showMessage) {
            (*showMessage)(kBadRangeMessage);
        }
        return -1;
    }
    // A first of 0 passes the check above but names no element, so it gives 0 here.
    if (first < 1 || last > upperBound) {
        return 0;
    }
    auto element = [&](std::int32_t i) { return bytes[static_cast<std::size_t>(i - 1)]; };
    double result = element(first);
    double weight = 1;
    for (std::int32_t i = first + 1; i <= last; ++i) {
        weight *= 256;
        const int value = element(i);
        // With bytes {0x34, 0xFF} and the range 1..2, signed gives 52 + (255 - 256) * 256 = -204,
        // and unsigned gives 65332.
        if (i == last && value > 127 && isUnsigned == 0) {
            result += (value - 256) * weight;
        } else {
            result += value * weight;
        }
    }
    return result;
}

std::int32_t ReadByte(PayloadBytes payload, int k) { return ByteAt(payload, k); }

std::int32_t ReadU16(PayloadBytes payload, int k) {
    return static_cast<std::int32_t>(FieldBits<2>(payload, k));
}

std::int32_t ReadS16(PayloadBytes payload, int k) {
    // The cast keeps the low 16 bits as two's complement, so 0xFFFE reads -2.
    return static_cast<std::int16_t>(FieldBits<2>(payload, k));
}

std::int32_t ReadTemp12(PayloadBytes payload, int k) {
    const std::int32_t u = ReadU16(payload, k);
    // 0x07FF stays 2047, while 0x0FFF = 4095 becomes -1.
    return u < 2048 ? u : u - 4096;
}

double ReadU32(PayloadBytes payload, int k) { return FieldBits<4>(payload, k); }

double ReadS32(PayloadBytes payload, int k) {
    // 0xFFFFFFFF reads -1 here, where ReadU32 gives 4294967295.
    return static_cast<std::int32_t>(FieldBits<4>(payload, k));
}

}  // namespace hk
