#include "display_text.h"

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
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

bool IsAllZero(const std::string& text) {
    return text.find_first_not_of("-0.") == std::string::npos;
}

std::string HundredthsText(std::int64_t hundredths) {
    char buffer[32];
    const std::uint64_t magnitude =
        hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths) : hundredths;
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", hundredths < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return buffer;
}

}  // namespace

std::string IntegerText(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double whole = std::nearbyint(value);
    if (whole == 0) {
        return "0";
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    return buffer;
}

std::string TwoDecimalsText(double value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) {
        return {};
    }
    std::string text;
    // A double lies exactly halfway between two hundredths only when it is an odd number of
    // eighths (n/1000 is a binary fraction only for multiples of 1/8). Those are rounded away
    // from zero here; every other value has one nearest text, which to_chars finds exactly.
    const double eighths = value * 8;
    if (std::fabs(eighths) < 1e15 && eighths == std::trunc(eighths) &&
        static_cast<std::int64_t>(eighths) % 2 != 0) {
        const auto n = static_cast<std::int64_t>(eighths);
        const std::int64_t twiceHundredths = n * 25;  // value * 200, an odd number
        text = HundredthsText((twiceHundredths + (n > 0 ? 1 : -1)) / 2);
    } else {
        char buffer[400];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
        text.assign(buffer, result.ptr);
    }
    if (text.front() == '-' && IsAllZero(text)) {
        text.erase(0, 1);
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
