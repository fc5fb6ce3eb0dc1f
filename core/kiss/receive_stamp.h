#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace hk {

// Some decoders date what follows with a frame of their own: this command byte, then the receive
// time as milliseconds since 1970-01-01 UTC in 8 bytes, most significant first.
inline constexpr std::uint8_t kBinaryStampCommand = 0x09;
inline constexpr std::size_t kBinaryStampLength = 9;

// The latest time a stamp text can show: its year has four digits.
inline constexpr std::int64_t kLastStampMilliseconds = 253402300799999;  // 9999-12-31 23:59:59.999

// A receive time as "yyyy-MM-dd HH:mm:ss" (UTC, seconds cut), the form of a logger's stamp frame.
// Times before 1970 or after the year 9999 give the empty text.
std::string UtcStampText(std::chrono::sys_time<std::chrono::milliseconds> time);
std::string UtcStampText(std::chrono::system_clock::time_point time);

// The receive time of a binary receive-stamp frame (content, command byte first), in
// milliseconds since 1970-01-01 UTC; nothing for any other frame or a time the text form
// cannot show (a value above kLastStampMilliseconds).
std::optional<std::int64_t> BinaryStampMilliseconds(std::span<const std::uint8_t> content);

// The stamp text of a binary receive-stamp frame (content, command byte first); nothing for any
// other frame. A time the text form cannot show (a value above kLastStampMilliseconds, which
// includes every value with the top bit set) leaves the frame an ordinary one.
std::optional<std::string> BinaryStampText(std::span<const std::uint8_t> content);

}  // namespace hk
