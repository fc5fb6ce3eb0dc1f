#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace hk {

// A frame's payload (the bytes after the KISS command byte) as the field readers see it.
using PayloadBytes = std::span<const std::uint8_t>;
using MessageHook = std::function<void(const std::string&)>;

inline constexpr const char* kBadRangeMessage =
    "Start record can not be greater then End record...!";

// Builds a number from bytes whose element 1 (bytes[0]) is the least significant.
// Only the top element carries a sign, and only when isUnsigned is 0. A last below 1
// means the array's upper bound and is written back. A bad range is reported through
// showMessage and gives -1; an element outside the array gives 0.
double AssembleBytes(std::span<const std::uint8_t> bytes, std::int32_t& first, std::int32_t& last,
                     std::int16_t isUnsigned, const MessageHook* showMessage = nullptr);

// Big-endian fields read from frame-buffer slot k onwards (slot = payload offset + 3, as the
// frame buffer counts). A field reaching outside the payload throws std::out_of_range.
std::int32_t ReadByte(PayloadBytes payload, int k);
std::int32_t ReadU16(PayloadBytes payload, int k);
std::int32_t ReadS16(PayloadBytes payload, int k);
// A 12-bit two's complement word; the upper four bits are deliberately not masked off.
std::int32_t ReadTemp12(PayloadBytes payload, int k);
double ReadU32(PayloadBytes payload, int k);
double ReadS32(PayloadBytes payload, int k);

}  // namespace hk
