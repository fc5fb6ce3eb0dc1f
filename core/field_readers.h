#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "slots.h"

namespace hk {

using FrameBuffer = Slots<double>;
using MessageHook = std::function<void(const std::string&)>;

inline constexpr const char* kBadRangeMessage =
    "Start record can not be greater then End record...!";

// Builds a number from bytes whose element 1 (bytes[0]) is the least significant.
// Only the top element carries a sign, and only when isUnsigned is 0. A last below 1
// means the array's upper bound and is written back. A bad range is reported through
// showMessage and gives -1; an element outside the array gives 0.
double AssembleBytes(std::span<const std::uint8_t> bytes, std::int32_t& first, std::int32_t& last,
                     std::int16_t isUnsigned, const MessageHook* showMessage = nullptr);

// Big-endian fields read from frame-buffer slot k onwards (slot = payload offset + 3).
std::int32_t ReadU16(const FrameBuffer& frameBytes, int k);
std::int32_t ReadS16(const FrameBuffer& frameBytes, int k);
// A 12-bit two's complement word; the upper four bits are deliberately not masked off.
std::int32_t ReadTemp12(const FrameBuffer& frameBytes, int k);
double ReadU32(const FrameBuffer& frameBytes, int k);
double ReadS32(const FrameBuffer& frameBytes, int k);

}  // namespace hk
