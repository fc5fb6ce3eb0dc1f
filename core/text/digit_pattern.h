#pragma once

#include <string_view>

namespace hk {

// Whether text begins with the pattern, where each 'd' of the pattern stands for a digit and
// every other character for itself ("dddd-dd-dd" for a date).
constexpr bool StartsWithDigitPattern(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// A receive time as stamps and logs write it.
inline constexpr std::string_view kStampPattern = "dddd-dd-dd dd:dd:dd";

}  // namespace hk
