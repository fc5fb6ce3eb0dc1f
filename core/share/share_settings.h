#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"

namespace hk {

// Where a station stands, in decimal degrees: north and east positive.
struct Locator {
    double latitude = 0;
    double longitude = 0;
};

// A spacecraft's NORAD catalogue number, by the spacecraft's name (kSpacecraft).
using NoradNumbers = std::map<std::string, std::uint32_t, std::less<>>;

// What sharing needs to know besides the frames: the telemetry server, who receives, where.
struct ShareSettings {
    std::string serverUrl;
    std::string station;
    Locator locator;
    NoradNumbers norad;
};

struct ParsedLocator {
    std::optional<Locator> locator;
    std::optional<Failure> failure;
};
// "LAT,LON" in decimal degrees ("50.1109,8.6821"), each within its range.
ParsedLocator ParseLocator(std::string_view text);

struct ParsedNorad {
    std::string spacecraft;  // as kSpacecraft names it
    std::uint32_t number = 0;
    std::optional<Failure> failure;
};
// "NAME=NUMBER" ("PERIVANE=99001"), the name one of ours in any case.
ParsedNorad ParseNoradAssignment(std::string_view text);
// A catalogue number alone, from 1 to 999999999.
std::optional<std::uint32_t> ParseNoradNumber(std::string_view text);

// Why the server's address cannot be used, if it cannot: an http:// or https:// URL with a
// host, no spaces or control characters.
std::optional<Failure> ServerUrlProblem(std::string_view url);

// The first problem of the whole, if frames cannot be shared with it.
std::optional<Failure> ShareSettingsProblem(const ShareSettings& settings);

}  // namespace hk
