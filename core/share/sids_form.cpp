#include "sids_form.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "digit_pattern.h"
#include "program_info.h"

namespace hk {

namespace {

int Number(std::string_view text, std::size_t at, std::size_t length) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return value;
}

std::string TwoDigits(int value) {
    return std::string{char('0' + value / 10 % 10), char('0' + value % 10)};
}

}  // namespace

std::optional<std::string> SidsTimestamp(std::string_view rxText) {
    if (!StartsWithDigitPattern(rxText, kStampPattern)) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year(Number(rxText, 0, 4)),
                              month(static_cast<unsigned>(Number(rxText, 5, 2))),
                              day(static_cast<unsigned>(Number(rxText, 8, 2)))};
    const int hour = Number(rxText, 11, 2);
    const int minute = Number(rxText, 14, 2);
    const int second = Number(rxText, 17, 2);
    // A leap second's 60 stays as written.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::string milliseconds = "000";
    const std::string_view rest = rxText.substr(kStampPattern.size());
    if (rest.size() >= 2 && rest[0] == '.' && rest[1] >= '0' && rest[1] <= '9') {
        // Digits past the third are cut, as the stamp cuts the seconds.
        for (std::size_t i = 0; i < 3 && i + 1 < rest.size(); ++i) {
            if (rest[i + 1] < '0' || rest[i + 1] > '9') {
                break;
            }
            milliseconds[i] = rest[i + 1];
        }
    }
    std::string text(rxText.substr(0, 10));
    text += 'T';
    text += TwoDigits(hour) + ':' + TwoDigits(minute) + ':' + TwoDigits(second);
    text += '.' + milliseconds + 'Z';
    return text;
}

std::string HemisphereDegrees(double degrees, char positive, char negative) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(degrees), std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    text += degrees < 0 ? negative : positive;
    return text;
}

std::string FormEncoded(std::string_view text) {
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

std::string SidsForm(const SharedFrame& frame, const ShareSettings& settings) {
    const std::pair<const char*, std::string> fields[] = {
        {"noradID", std::to_string(frame.norad)},
        {"source", settings.station},
        {"timestamp", frame.timestamp},
        {"frame", frame.hex},
        {"locator", "longLat"},
        {"longitude", HemisphereDegrees(settings.locator.longitude, 'E', 'W')},
        {"latitude", HemisphereDegrees(settings.locator.latitude, 'N', 'S')},
        {"version", kProgramVersion},
    };
    std::string form;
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
