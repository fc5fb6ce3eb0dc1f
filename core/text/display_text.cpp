#include "display_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace hk {

namespace {

std::string WithSeparator(std::string text, std::string_view decimalSeparator) {
    const auto point = text.find('.');
    if (point != std::string::npos && decimalSeparator != ".") {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

}  // namespace

std::string DecimalSeparatorFor(std::string_view localeSeparator) {
    return localeSeparator.size() == 1 ? std::string(localeSeparator) : ".";
}

std::string IntegerText(double value) {
    char buffer[kIntegerTextRoom];
    return std::string(buffer, PutIntegerText(buffer, value));
}

char* PutIntegerText(char* out, double value) {
    if (!std::isfinite(value)) {
        return out;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double whole = std::nearbyint(value);
    if (whole == 0) {
        *out = '0';
        return out + 1;
    }
    // Whole numbers of the 64-bit range (every counter) print faster as integers, same digits.
    if (std::fabs(whole) < 0x1p63) {
        return std::to_chars(out, out + kIntegerTextRoom, static_cast<std::int64_t>(whole)).ptr;
    }
    const int length = std::snprintf(out, kIntegerTextRoom, "%.0f", whole);
    return out + std::clamp(length, 0, static_cast<int>(kIntegerTextRoom) - 1);
}

std::string TwoDecimalsText(double value, std::string_view decimalSeparator) {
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
    std::string decimals =
        point == std::string_view::npos ? std::string() : std::string(shortest.substr(point + 1));
    decimals.resize(std::max<std::size_t>(decimals.size(), 3), '0');

    // The hundredths as one run of digits, with room for a carry at the front.
    std::string digits(1, '0');
    digits.append(whole);
    digits.append(decimals, 0, 2);
    if (decimals[2] >= '5') {
        std::size_t i = digits.size() - 1;
        while (digits[i] == '9') {
            digits[i--] = '0';
        }
        ++digits[i];
    }
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 3);
    const std::string_view hundredths = std::string_view(digits).substr(first);
    std::string text;
    if (std::signbit(value) && hundredths.find_first_not_of('0') != std::string_view::npos) {
        text += '-';
    }
    text.append(hundredths.substr(0, hundredths.size() - 2));
    text += '.';
    text.append(hundredths.substr(hundredths.size() - 2));
    return WithSeparator(std::move(text), decimalSeparator);
}

std::string ShortestFixedText(double value, std::string_view decimalSeparator) {
    if (value == 0) {
        return "0";
    }
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) {
        return {};
    }
    return WithSeparator(std::string(buffer, result.ptr), decimalSeparator);
}

}  // namespace hk
