#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "share_settings.h"

namespace hk {

// One frame as a telemetry server takes it: whose it is, when it was received, its bytes.
struct SharedFrame {
    std::uint32_t norad = 0;
    std::string timestamp;  // SidsTimestamp's form
    std::string hex;        // the frame after the KISS command byte, upper-case hex
};

// A receive stamp's text ("2026-03-02 23:06:40", perhaps with milliseconds ".250" and more
// after it) as ISO 8601 UTC with milliseconds: "2026-03-02T23:06:40.000Z". milliseconds,
// when given, are the stamp's own beyond its text (a binary stamp's). A leap second
// ("23:59:60") is its second's last millisecond before, "23:59:59.999", as servers take no 60.
// Nothing when the text is no valid date and time.
std::optional<std::string> SidsTimestamp(std::string_view rxText,
                                         std::optional<std::uint16_t> milliseconds = {});

// Places kept of a station's position: a millionth of a degree is about 0.1 m.
inline constexpr int kLocatorDecimals = 6;

// Degrees with the hemisphere's letter, to kLocatorDecimals places at most: 8.6821 east is
// "8.6821E", -33.9 is "33.9S", a position that rounds to 0 is "0" and the positive letter.
// Nothing for a value that is no finite number of degrees.
std::optional<std::string> HemisphereDegrees(double degrees, char positive, char negative);

// application/x-www-form-urlencoded: letters, digits and "*-._" as they are, a space as "+",
// every other byte as %XX.
std::string FormEncoded(std::string_view text);

// The whole form of one frame: noradID, source, timestamp, frame, locator, longitude,
// latitude, version. Nothing when the settings' position cannot be written.
std::optional<std::string> SidsForm(const SharedFrame& frame, const ShareSettings& settings);

}  // namespace hk
