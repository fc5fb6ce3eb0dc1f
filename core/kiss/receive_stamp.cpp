/*
 * Turns receive times into the "yyyy-MM-dd HH:mm:ss" stamp text and reads binary receive-stamp
 * frames. A frame's big-endian millisecond count is checked against the four-digit-year limit and
 * then formatted by way of the millisecond overload.
 */
#include "receive_stamp.h"

#include <cstdio>

namespace hk {

std::string UtcStampText(std::chrono::sys_time<std::chrono::milliseconds> time) {
    using namespace std::chrono;
    if (time.time_since_epoch().count() < 0 ||
        time.time_since_epoch().count() > kLastStampMilliseconds) {
        return {};
    }
    // Flooring to days and then the remainder to seconds drops milliseconds without rounding; for
    // example, 86399999 ms gives 1970-01-01 23:59:59.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(time - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::string UtcStampText(std::chrono::system_clock::time_point time) {
    return UtcStampText(std::chrono::floor<std::chrono::milliseconds>(time));
}

std::optional<std::int64_t> BinaryStampMilliseconds(std::span<const std::uint8_t> content) {
    if (content.size() != kBinaryStampLength || content[0] != kBinaryStampCommand) {
        return std::nullopt;
    }
    std::uint64_t milliseconds = 0;
    for (const std::uint8_t byte : content.subspan(1)) {
        // Each byte shifts in at the low end, so the first of the eight is the most significant.
        // The length check guarantees exactly eight bytes, so nothing is lost from the 64-bit
        // value.
        milliseconds = milliseconds << 8 | byte;
    }
    if (milliseconds > static_cast<std::uint64_t>(kLastStampMilliseconds)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(milliseconds);
}

std::optional<std::string> BinaryStampText(std::span<const std::uint8_t> content) {
    const std::optional<std::int64_t> milliseconds = BinaryStampMilliseconds(content);
    if (!milliseconds) {
        return std::nullopt;
    }
    return UtcStampText(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(*milliseconds)));
}

}  // namespace hk
