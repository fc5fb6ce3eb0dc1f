#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace hk {

// A positive double whose exact decimal form is short: at most 15 significant digits, `places`
// of them after the point. Most calibrations scale a field by a power of two (2.5 / 4096 is
// 5 / 2^13), so most channel values are such binary fractions. For these the exact form is also
// the shortest that reads back as the same double: any other decimal of no more digits lies at
// least 10^-places away, farther than half a unit of the double's last place. So it is the
// text a shortest round-trip formatter gives, found with a few integer operations.
struct ShortDecimal {
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;  // in units of 10^-places; never a multiple of 10 but 0
    int places = 0;
};

// The short exact decimal form of magnitude, a positive double, or nothing.
inline std::optional<ShortDecimal> ShortDecimalOf(double magnitude) {
    constexpr std::uint64_t kLimit = 1'000'000'000'000'000;  // 10^15: at most 15 digits
    // 5^places, and the bound below which a mantissa times it stays within the limit.
    struct Scale {
        std::uint64_t five;
        std::uint64_t mantissaLimit;
    };
    static constexpr auto kScales = [] {
        std::array<Scale, 23> scales{};
        std::uint64_t five = 1;
        for (Scale& each : scales) {
            each = {five, kLimit / five};
            five *= 5;
        }
        return scales;
    }();
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    if (biased == 0 || biased >= 0x7FF) {
        return std::nullopt;  // zero, subnormal, negative, infinite or not a number
    }
    // magnitude = mantissa × 2^-shift, the mantissa made odd.
    std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    int shift = 1075 - biased;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    shift -= zeros;
    if (shift <= 0) {
        // A whole number: 2^50 > 10^15 bounds the shift.
        if (shift < -50 || mantissa >= (kLimit >> -shift)) {
            return std::nullopt;
        }
        return ShortDecimal{.whole = mantissa << -shift, .fraction = 0, .places = 0};
    }
    // The fraction's binary digits f / 2^shift are f × 5^shift / 10^shift.
    if (shift >= static_cast<int>(kScales.size())) {
        return std::nullopt;
    }
    const Scale& scale = kScales[static_cast<std::size_t>(shift)];
    if (mantissa >= scale.mantissaLimit) {
        return std::nullopt;
    }
    return ShortDecimal{.whole = mantissa >> shift,
                        .fraction = (mantissa & ((std::uint64_t{1} << shift) - 1)) * scale.five,
                        .places = shift};
}

// The room PutShortDecimal needs at out; the bytes past the end it returns are left undefined.
inline constexpr std::size_t kShortDecimalRoom = 48;

// Writes the number in fixed notation ("0.0625", "1200", "3.5") with the given decimal
// separator at out; returns its end.
char* PutShortDecimal(char* out, ShortDecimal number, char decimalSeparator);

}  // namespace hk
