#include "short_decimal.h"

#include <array>
#include <bit>
#include <cstring>

namespace hk {

namespace {

constexpr auto kPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& each : powers) {
        each = power;
        power *= 10;
    }
    return powers;
}();

// The number of decimal digits of n, 1 for 0.
int DigitCount(std::uint64_t n) {
    // bit_width × log10(2), then one comparison to correct the estimate; setting the last bit
    // changes no count but that of 0.
    n |= 1;
    const int estimate = (std::bit_width(n) * 1233) >> 12;
    return estimate + (n >= kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// The eight ASCII digits of n < 10^8, the first in the lowest byte, worked out side by side
// in the lanes of one register: halves of four digits, quarters of two, then single digits.
// Digits stored one by one and read back as a block would stall the processor instead.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t n) {
    std::uint64_t lanes = (n / 10000) | (std::uint64_t{n % 10000} << 32);
    // x / 100 as (x × 5243) >> 19 is exact below 43699; x / 10 as (x × 103) >> 10 below 179.
    const std::uint64_t hundreds = ((lanes * 5243) >> 19) & 0x0000007F0000007F;
    lanes = hundreds | ((lanes - 100 * hundreds) << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;
    lanes = tens | ((lanes - 10 * tens) << 8);
    return lanes | 0x3030303030303030;
}

// Stores the first `count` characters (1 to 8) of the block at out; the 8 - count bytes after
// them are left undefined.
void PutLastOf(char* out, std::uint64_t block, int count) {
    block >>= 8 * (8 - count);
    if constexpr (std::endian::native == std::endian::big) {
        block = __builtin_bswap64(block);
    }
    std::memcpy(out, &block, 8);
}

// Writes the last `count` digits (1 to 24) of n < 10^16, zeros in front, at out; returns their
// end. Up to 8 bytes after it are left undefined.
[[gnu::always_inline]] inline char* PutDigits(char* out, std::uint64_t n, int count) {
    if (count > 16) {
        std::memcpy(out, "00000000", 8);
        out += count - 16;
        count = 16;
    }
    if (count > 8) {
        PutLastOf(out, EightDigits(static_cast<std::uint32_t>(n / 100000000)), count - 8);
        out += count - 8;
        count = 8;
    }
    PutLastOf(out, EightDigits(static_cast<std::uint32_t>(n % 100000000)), count);
    return out + count;
}

}  // namespace

char* PutShortDecimal(char* out, ShortDecimal number, char decimalSeparator) {
    // Most readings are below 10: volts, and the fractions of a unit.
    if (number.whole < 10) {
        *out++ = static_cast<char>('0' + number.whole);
    } else {
        out = PutDigits(out, number.whole, DigitCount(number.whole));
    }
    if (number.places == 0) {
        return out;
    }
    *out++ = decimalSeparator;
    return PutDigits(out, number.fraction, number.places);
}

}  // namespace hk
