/*
 * Parses the sharing settings that people type: a LAT,LON locator and NAME=NUMBER NORAD
 * assignments matched against the known spacecraft. It also checks a whole ShareSettings before
 * sending starts. Each parser returns either its value or a Failure that states the form it
 * expects.
 */
#include "share_settings.h"

#include "server_url.h"

#include <charconv>
#include <cmath>

#include "channel_table.h"
#include "station_name.h"

namespace hk {

namespace {

// Only spaces are trimmed, not tabs, and text made only of spaces becomes empty.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<double> Degrees(std::string_view text, double limit) {
    text = Trimmed(text);
    double value = 0;
    const char* end = text.data() + text.size();
    // Fixed notation only: no "inf", "nan" or exponents in a position.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value) ||
        std::fabs(value) > limit) {
        return std::nullopt;
    }
    return value + 0.0;  // no "-0"
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded, so names compare case-insensitively, byte by byte.
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

ParsedLocator ParseLocator(std::string_view text) {
    ParsedLocator parsed;
    // The split is at the first comma, so "1,2,3" leaves "2,3" as a longitude, which fails. When
    // both halves fail, the latitude is the one reported.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) {
        parsed.failure =
            InvalidText("a locator is LAT,LON in decimal degrees (north and east positive)");
        return parsed;
    }
    const auto latitude = Degrees(text.substr(0, comma), 90);
    const auto longitude = Degrees(text.substr(comma + 1), 180);
    if (!latitude) {
        parsed.failure = InvalidText("a latitude is a number of degrees from -90 to 90");
    } else if (!longitude) {
        parsed.failure = InvalidText("a longitude is a number of degrees from -180 to 180");
    } else {
        parsed.locator = Locator{.latitude = *latitude, .longitude = *longitude};
    }
    return parsed;
}

std::optional<std::uint32_t> ParseNoradNumber(std::string_view text) {
    std::uint32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars accepts no sign for an unsigned number, so "-5" fails. Leading zeros pass ("007"
    // reads as 7), and a value too large for 32 bits fails as out of range.
    if (text.empty() || error != std::errc{} || stop != end || number == 0 || number > 999999999) {
        return std::nullopt;
    }
    return number;
}

ParsedNorad ParseNoradAssignment(std::string_view text) {
    ParsedNorad parsed;
    const auto equals = text.find('=');
    const std::string_view name = equals == std::string_view::npos ? text : text.substr(0, equals);
    // The name is not trimmed, and the table's own spelling is kept rather than the typed one.
    for (const Spacecraft& spacecraft : kSpacecraft) {
        if (SameLetters(name, spacecraft.name)) {
            parsed.spacecraft = spacecraft.name;
        }
    }
    // An unknown name and a known name without '=' get the same message, which lists every
    // spacecraft.
    if (parsed.spacecraft.empty() || equals == std::string_view::npos) {
        std::string why = "a NORAD number is given as NAME=NUMBER, NAME one of";
        for (const Spacecraft& spacecraft : kSpacecraft) {
            why += std::string(" ") + spacecraft.name;
        }
        parsed.failure = InvalidText(std::move(why));
        return parsed;
    }
    if (const auto number = ParseNoradNumber(text.substr(equals + 1))) {
        parsed.number = *number;
    } else {
        parsed.failure = InvalidText("a NORAD number is a whole number from 1 to 999999999");
    }
    return parsed;
}

std::optional<Failure> ServerUrlProblem(std::string_view url) {
    // The handle parsed here is freed at once; only the failure is wanted.
    return ParseServerUrl(url).failure;
}

std::optional<Failure> ShareSettingsProblem(const ShareSettings& settings) {
    // The checks run in order, and the first problem found is returned.
    if (std::optional<Failure> problem = ServerUrlProblem(settings.serverUrl)) {
        return problem;
    }
    if (std::optional<Failure> problem = StationNameProblem(settings.station)) {
        return problem;
    }
    // The isfinite tests catch NaN, which every comparison with 90 or 180 lets through.
    if (std::fabs(settings.locator.latitude) > 90 || std::fabs(settings.locator.longitude) > 180 ||
        !std::isfinite(settings.locator.latitude) || !std::isfinite(settings.locator.longitude)) {
        return InvalidText("the locator lies outside -90 to 90 and -180 to 180 degrees");
    }
    return std::nullopt;
}

}  // namespace hk
