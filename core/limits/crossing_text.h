#pragma once

#include <string>
#include <string_view>

#include "channel_limits.h"

namespace hk {

// "0.4999 V is below red low 0.50 V": the value as the grid shows it, given as many further
// decimals as it takes not to read as the bound when the two differ, and the bound crossed in
// the channel's form (with the decimals of its own it has beyond that), both with the unit.
std::string CrossingText(int channel, double value, const LimitCheck& check,
                         std::string_view decimalSeparator);

}  // namespace hk
