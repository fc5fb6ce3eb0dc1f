/*
 * Reads big-endian integer fields from a frame's payload, addressed by frame-buffer slot, where
 * slot 3 is payload byte 0. Each reader gets its bytes through ByteAt and reverses them so the
 * least significant comes first. AssembleBytes then sums them in base 256 and gives the top byte a
 * sign when asked. The 16-bit readers round that double to an int32, and the 32-bit readers return
 * it unchanged.
 */
#include "field_readers.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace hk {

namespace {

// AssembleBytes treats only 0 as signed, so this -1 reads as unsigned.
constexpr std::int16_t kUnsigned = -1;
constexpr std::int16_t kSigned = 0;

constexpr int kFirstPayloadSlot = 3;

// Any slot below 3 or past the payload's end throws std::out_of_range.
std::uint8_t ByteAt(PayloadBytes payload, int slot) {
    const int index = slot - kFirstPayloadSlot;
    if (index < 0 || static_cast<std::size_t>(index) >= payload.size()) {
        throw std::out_of_range("field outside the frame");
    }
    return payload[static_cast<std::size_t>(index)];
}

// Copies the field into a work array in reverse, so that element 1 is the lowest byte.
template <std::size_t N>
double AssembleField(PayloadBytes payload, int k, std::int16_t isUnsigned) {
    std::array<std::uint8_t, N> work{};
    for (std::size_t i = 0; i < N; ++i) {
        // Example: bytes 0x01 0x02 at slots k and k+1 give work {0x02, 0x01}, which assembles to 2
        // + 1 * 256 = 258.
        work[N - 1 - i] = ByteAt(payload, k + static_cast<int>(i));
    }
    // These are passed by reference, but 1..N is already a valid range, so neither is rewritten.
    std::int32_t first = 1;
    std::int32_t last = static_cast<std::int32_t>(N);
    return AssembleBytes(work, first, last, isUnsigned);
}

std::int32_t ToInt32(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

}  // namespace

double AssembleBytes(std::span<const std::uint8_t> bytes, std::int32_t& first, std::int32_t& last,
                     std::int16_t isUnsigned, const MessageHook* showMessage) {
    const auto upperBound = static_cast<std::int32_t>(bytes.size());
    if (last < 1) {
        last = upperBound;
    }
    if (first > last || first < 0) {
        if (showMessage && *showMessage) {
            (*showMessage)(kBadRangeMessage);
        }
        return -1;
    }
    // A first of 0 passes the check above but lies outside the 1-based array, so it gives 0 with
    // no message.
    if (first < 1 || last > upperBound) {
        return 0;
    }
    auto element = [&](std::int32_t i) { return bytes[static_cast<std::size_t>(i - 1)]; };
    // A one-element range is never signed, because the loop that applies the sign does not run.
    double result = element(first);
    double weight = 1;
    for (std::int32_t i = first + 1; i <= last; ++i) {
        weight *= 256;
        const int value = element(i);
        // Example: {0xFF, 0xFF} signed gives 255 + (255 - 256) * 256 = -1, and unsigned it gives
        // 65535.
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
    return ToInt32(AssembleField<2>(payload, k, kUnsigned));
}

std::int32_t ReadS16(PayloadBytes payload, int k) {
    return ToInt32(AssembleField<2>(payload, k, kSigned));
}

std::int32_t ReadTemp12(PayloadBytes payload, int k) {
    const std::int32_t u = ReadU16(payload, k);
    // 0x0FFF (4095) gives -1, while 2047 stays 2047.
    return u < 2048 ? u : u - 4096;
}

double ReadU32(PayloadBytes payload, int k) { return AssembleField<4>(payload, k, kUnsigned); }

double ReadS32(PayloadBytes payload, int k) { return AssembleField<4>(payload, k, kSigned); }

}  // namespace hk
