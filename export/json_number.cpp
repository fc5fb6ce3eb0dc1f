#include "json_number.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "short_decimal.h"

namespace hk {

namespace {

static_assert(kJsonNumberRoom >= 1 + kShortDecimalRoom + 2, "a sign, the digits and \".0\"");

// The library writes numbers below 10^-4 with an exponent; short decimals of at most 15
// digits are otherwise written as they are, whole numbers with ".0".
bool IsWrittenPlain(double magnitude) { return magnitude >= 1e-3; }

}  // namespace

char* PutJsonNumber(char* out, double value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    const double magnitude = std::fabs(value);
    if (IsWrittenPlain(magnitude)) {
        if (const auto number = ShortDecimalOf(magnitude)) {
            if (value < 0) {
                *out++ = '-';
            }
            out = PutShortDecimal(out, *number, '.');
            if (number->places == 0) {
                std::memcpy(out, ".0", 2);
                out += 2;
            }
            return out;
        }
    }
    return nlohmann::detail::to_chars(out, out + kJsonNumberRoom, value);
}

}  // namespace hk
