#pragma once

#include <string>
#include <string_view>

namespace hk {

// The value to the given number of decimals, rounded as a person rounds its decimal form by
// hand: halves away from zero (none: a whole number). No sign is shown on a result of zero.
std::string DecimalsText(double value, int places, std::string_view decimalSeparator);

}  // namespace hk
