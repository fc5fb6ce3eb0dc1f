#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace hk {

// The decimal separator of the texts on view and in the files, from the locale's: the files
// are Latin-1, one byte a character, and a separator of several bytes would shift the
// report's columns, so such a locale (or none) gets ".".
std::string DecimalSeparatorFor(std::string_view localeSeparator);

// A whole number, halves to even, full width (the 32-bit counters go up to 2^32 - 1).
std::string IntegerText(double value);

// The most bytes PutIntegerText writes: every digit of the largest double.
inline constexpr std::size_t kIntegerTextRoom = 400;
// Writes IntegerText(value) at out, which has room for kIntegerTextRoom bytes; returns its end.
char* PutIntegerText(char* out, double value);

// Exactly two decimals, halves rounded away from zero as people round by hand. No sign is
// shown on a result of zero.
std::string TwoDecimalsText(double value, std::string_view decimalSeparator);

// A count with its noun, singular for one only: "1 beacon", "0 beacons", "3 beacons".
template <std::integral Count>
std::string Counted(Count count, std::string_view singular, std::string_view plural) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? singular : plural;
    return text;
}

// Shortest text that reads back as the same double, fixed notation, never "-0".
std::string ShortestFixedText(double value, std::string_view decimalSeparator);

// The most bytes PutShortestFixedText writes: every digit of the largest or the smallest double.
inline constexpr std::size_t kShortestFixedTextRoom = 400;
// Writes ShortestFixedText(value, {decimalSeparator}) at out, which has room for
// kShortestFixedTextRoom bytes; returns its end.
char* PutShortestFixedText(char* out, double value, char decimalSeparator);

}  // namespace hk
