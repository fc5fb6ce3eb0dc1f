/*
 * Writes numbers for display: whole numbers, two-decimal values through DecimalsText, and the
 * shortest fixed text that reads back as the same double, each with the chosen separator in place
 * of '.'. The Put variants write into a caller's buffer and return the end. PutShortestFixedText
 * goes through ShortDecimalOf when that gives a value and otherwise falls back to to_chars.
 */
#include "display_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "decimals_text.h"
#include "short_decimal.h"

namespace hk {

namespace {

// Only the first '.' is replaced; a text without one comes back unchanged.
std::string WithSeparator(std::string text, std::string_view decimalSeparator) {
    const auto point = text.find('.');
    if (point != std::string::npos && decimalSeparator != ".") {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

}  // namespace

std::string DecimalSeparatorFor(std::string_view localeSeparator) {
    // An empty separator also gets ".".
    return localeSeparator.size() == 1 ? std::string(localeSeparator) : ".";
}

std::string IntegerText(double value) {
    char buffer[kIntegerTextRoom];
    return std::string(buffer, PutIntegerText(buffer, value));
}

char* PutIntegerText(char* out, double value) {
    // NaN and infinities write nothing: the end returned is out itself.
    if (!std::isfinite(value)) {
        return out;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double whole = std::nearbyint(value);
    // Also catches -0.4, which rounds to -0.0 and compares equal to 0, so no "-0" is written.
    if (whole == 0) {
        *out = '0';
        return out + 1;
    }
    // Whole numbers of the 64-bit range (every counter) print faster as integers, same digits.
    if (std::fabs(whole) < 0x1p63) {
        return std::to_chars(out, out + kIntegerTextRoom, static_cast<std::int64_t>(whole)).ptr;
    }
    // Beyond 2^63 the value is already whole, and "%.0f" prints its exact digits, e.g. 1e20 as
    // 100000000000000000000; the clamp keeps a failed or cut snprintf from moving the end outside
    // the buffer.
    const int length = std::snprintf(out, kIntegerTextRoom, "%.0f", whole);
    return out + std::clamp(length, 0, static_cast<int>(kIntegerTextRoom) - 1);
}

std::string TwoDecimalsText(double value, std::string_view decimalSeparator) {
    return DecimalsText(value, 2, decimalSeparator);
}

std::string ShortestFixedText(double value, std::string_view decimalSeparator) {
    // Catches -0.0 too, which would otherwise print as "-0".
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

// Leaves room for a minus sign before the longest short decimal.
static_assert(kShortestFixedTextRoom >= 1 + kShortDecimalRoom);

char* PutShortestFixedText(char* out, double value, char decimalSeparator) {
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    if (const auto number = ShortDecimalOf(std::fabs(value))) {
        // The sign is written here because ShortDecimalOf was given only the magnitude.
        if (value < 0) {
            *out++ = '-';
        }
        return PutShortDecimal(out, *number, decimalSeparator);
    }
    const auto result =
        std::to_chars(out, out + kShortestFixedTextRoom, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) {
        return out;
    }
    // std::replace swaps every '.', and fixed notation writes at most one.
    if (decimalSeparator != '.') {
        std::replace(out, result.ptr, '.', decimalSeparator);
    }
    return result.ptr;
}

}  // namespace hk
