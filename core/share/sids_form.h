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
// after it) as ISO 8601 UTC with milliseconds: "2026-03-02T23:06:40.000Z". Nothing when the
// text is no valid date and time.
std::optional<std::string> SidsTimestamp(std::string_view rxText);

// Degrees with the hemisphere's letter: 8.6821 east is "8.6821E", -33.9 is "33.9S".
std::string HemisphereDegrees(double degrees, char positive, char negative);

// application/x-www-form-urlencoded: letters, digits and "*-._" as they are, a space as "+",
// every other byte as %XX.
std::string FormEncoded(std::string_view text);

// The whole form of one frame: noradID, source, timestamp, frame, locator, longitude,
// latitude, version.
std::string SidsForm(const SharedFrame& frame, const ShareSettings& settings);

}  // namespace hk
