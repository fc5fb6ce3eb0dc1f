/*
 * Turns a received frame and the station's settings into one URL-encoded form body. SidsTimestamp
 * rewrites the reception stamp as an ISO 8601 UTC time with milliseconds. HemisphereDegrees writes
 * each coordinate as an unsigned number with a hemisphere letter. FormEncoded escapes each value
 * before SidsForm joins the fields as name=value pairs.
 */
#include "sids_form.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "digit_pattern.h"
#include "program_info.h"

namespace hk {

namespace {

// Reads length characters at offset at; when they hold no number, 0 is returned, so callers check
// the digit pattern first.
int Number(std::string_view text, std::size_t at, std::size_t length) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return value;
}

// Keeps only the last two digits, zero-padded: 7 gives "07".
std::string TwoDigits(int value) {
    return std::string{char('0' + value / 10 % 10), char('0' + value % 10)};
}

}  // namespace

std::optional<std::string> SidsTimestamp(std::string_view rxText,
                                         std::optional<std::uint16_t> milliseconds) {
    // The pattern check is what lets the fixed offsets 0, 5, 8, 11, 14 and 17 below be read as
    // digits.
    if (!StartsWithDigitPattern(rxText, kStampPattern)) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year(Number(rxText, 0, 4)),
                              month(static_cast<unsigned>(Number(rxText, 5, 2))),
                              day(static_cast<unsigned>(Number(rxText, 8, 2)))};
    const int hour = Number(rxText, 11, 2);
    const int minute = Number(rxText, 14, 2);
    int second = Number(rxText, 17, 2);
    // Second 60 is let through as a leap second.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::string fraction = "000";
    if (milliseconds) {
        // Adding 1000 and dropping the first digit pads to three: 7 ms gives "1007", then "007".
        fraction = std::to_string(1000 + *milliseconds % 1000).substr(1);
    }
    const std::string_view rest = rxText.substr(kStampPattern.size());
    // A fraction in the text itself wins over milliseconds; ".5" gives "500".
    if (rest.size() >= 2 && rest[0] == '.' && rest[1] >= '0' && rest[1] <= '9') {
        fraction = "000";
        // Digits past the third are cut, as the stamp cuts the seconds.
        for (std::size_t i = 0; i < 3 && i + 1 < rest.size(); ++i) {
            if (rest[i + 1] < '0' || rest[i + 1] > '9') {
                break;
            }
            fraction[i] = rest[i + 1];
        }
    }
    // A leap second becomes 59.999, the last moment of the minute it extends.
    if (second == 60) {
        second = 59;
        fraction = "999";
    }
    std::string text(rxText.substr(0, 10));
    text += 'T';
    text += TwoDigits(hour) + ':' + TwoDigits(minute) + ':' + TwoDigits(second);
    text += '.' + fraction + 'Z';
    return text;
}

std::optional<std::string> HemisphereDegrees(double degrees, char positive, char negative) {
    if (!std::isfinite(degrees)) {
        return std::nullopt;
    }
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(degrees),
                                            std::chars_format::fixed, kLocatorDecimals);
    // A text the conversion did not finish is never used.
    if (error != std::errc{}) {
        return std::nullopt;
    }
    std::string text(buffer, end);
    // Trailing zeros are trimmed, and then a bare point: "8.682100" gives "8.6821", "3.000" gives
    // "3".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    // What rounds to nothing lies in no hemisphere.
    text += degrees < 0 && text != "0" ? negative : positive;
    return text;
}

std::string FormEncoded(std::string_view text) {
    // Letters, digits and *-._ pass unchanged, a space becomes '+', and any other byte becomes %XX
    // in upper-case hex: "a/b c" gives "a%2Fb+c".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

// Nothing only when a coordinate is not finite or cannot be written.
std::optional<std::string> SidsForm(const SharedFrame& frame, const ShareSettings& settings) {
    const std::optional<std::string> longitude =
        HemisphereDegrees(settings.locator.longitude, 'E', 'W');
    const std::optional<std::string> latitude =
        HemisphereDegrees(settings.locator.latitude, 'N', 'S');
    if (!longitude || !latitude) {
        return std::nullopt;
    }
    const std::pair<const char*, std::string> fields[] = {
        {"noradID", std::to_string(frame.norad)},
        {"source", settings.station},
        {"timestamp", frame.timestamp},
        {"frame", frame.hex},
        {"locator", "longLat"},
        {"longitude", *longitude},
        {"latitude", *latitude},
        {"version", kProgramVersion},
    };
    std::string form;
    // Pairs are joined by '&' in the array's fixed order.
    for (const auto& [name, value] : fields) {
        if (!form.empty()) {
            form += '&';
        }
        form += name;
        form += '=';
        form += FormEncoded(value);
    }
    return form;
}

}  // namespace hk
