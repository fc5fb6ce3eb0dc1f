/*
 * Turns channel values into display text. ChannelDisplayText picks whole-number or two-decimal
 * form from the channel table. The two-decimal form rounds the shortest decimal spelling of the
 * value by digit arithmetic on text. Both decimal forms swap the point for the caller's separator.
 */
#include "display_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "channel_table.h"

namespace hk {

namespace {

std::string WithSeparator(std::string text, std::string_view decimalSeparator) {
    const auto point = text.find('.');
    if (point != std::string::npos && decimalSeparator != ".") {
        // Only the first point is replaced, and fixed notation has at most one.
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

bool IsAllZero(const std::string& text) {
    // Rounded text made only of '-', '0' and '.' is zero, so -0.004 prints "0.00" and not "-0.00".
    return text.find_first_not_of("-0.") == std::string::npos;
}

}  // namespace

std::string IntegerText(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double whole = std::nearbyint(value);
    // This catches -0.4, which rounds to -0.0 and would otherwise print "-0".
    if (whole == 0) {
        return "0";
    }
    // 400 characters hold the longest fixed form of a double, which has at most 309 integer
    // digits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    return buffer;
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
    const std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    std::string decimals =
        point == std::string_view::npos ? std::string() : std::string(digits.substr(point + 1));
    // Padding to three decimals makes decimals[2] exist: 1.5 gives "500".
    decimals.resize(std::max<std::size_t>(decimals.size(), 3), '0');

    std::string text = std::string(whole) + decimals.substr(0, 2);  // hundredths, as digits
    if (decimals[2] >= '5') {
        std::size_t i = text.size();
        // For a carry, 9.995 gives "999" with a third decimal of 5. That turns into "000", gains a
        // leading '1', and the point then makes "10.00".
        while (i > 0 && text[i - 1] == '9') {
            text[--i] = '0';
        }
        if (i == 0) {
            text.insert(text.begin(), '1');
        } else {
            ++text[i - 1];
        }
    }
    // The last two digits are always the hundredths.
    text.insert(text.size() - 2, ".");
    if (std::signbit(value) && !IsAllZero(text)) {
        text.insert(text.begin(), '-');
    }
    return WithSeparator(std::move(text), decimalSeparator);
}

std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator) {
    if (kChannels[static_cast<std::size_t>(channel)].form == DisplayForm::Integer) {
        return IntegerText(value);
    }
    return TwoDecimalsText(value, decimalSeparator);
}

std::string ShortestFixedText(double value, std::string_view decimalSeparator) {
    // This also catches -0.0, which to_chars would spell "-0".
    if (value == 0) {
        return "0";
    }
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) {
        return {};
    }
    // 0.1 gives "0.1", and 1e21 gives all 22 digits rather than an exponent.
    return WithSeparator(std::string(buffer, result.ptr), decimalSeparator);
}

}  // namespace hk
