#include "decimals_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace hk {

std::string DecimalsText(double value, int places, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) {
        return {};
    }
    // Rounds the shortest decimal form of the value, the number a person would see and round
    // by hand: 6.275 (computed as 6.27499999999999947) shows 6.28, and an exact half such as
    // 0.625 goes away from zero.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string_view shortest(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto point = shortest.find('.');
    const std::string_view whole = shortest.substr(0, point);
    const auto kept = static_cast<std::size_t>(std::max(places, 0));
    std::string decimals =
        point == std::string_view::npos ? std::string() : std::string(shortest.substr(point + 1));
    decimals.resize(std::max(decimals.size(), kept + 1), '0');

    // The last place kept as one run of digits, with room for a carry at the front.
    std::string digits(1, '0');
    digits.append(whole);
    digits.append(decimals, 0, kept);
    if (decimals[kept] >= '5') {
        std::size_t i = digits.size() - 1;
        while (digits[i] == '9') {
            digits[i--] = '0';
        }
        ++digits[i];
    }
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - kept - 1);
    const std::string_view rounded = std::string_view(digits).substr(first);
    std::string text;
    if (std::signbit(value) && rounded.find_first_not_of('0') != std::string_view::npos) {
        text += '-';
    }
    text.append(rounded.substr(0, rounded.size() - kept));
    if (kept > 0) {
        text += decimalSeparator;
        text.append(rounded.substr(rounded.size() - kept));
    }
    return text;
}

}  // namespace hk
