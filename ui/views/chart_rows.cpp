#include "chart_rows.h"

#include <cmath>

namespace hk {

std::optional<int> LabelStep(int rows) {
    if (rows <= kAutomaticLabelRows) {
        return std::nullopt;
    }
    // nearbyint rounds halves to even in the default rounding mode: 100 rows give 2, 140 give 4.
    return static_cast<int>(std::nearbyint(static_cast<double>(rows) / kAutomaticLabelRows));
}

std::string ChartLabel(std::string_view rxText) {
    constexpr std::size_t kFirst = 11;
    constexpr std::size_t kLength = 8;
    if (rxText.size() <= kFirst) {
        return {};
    }
    return std::string(rxText.substr(kFirst, kLength));
}

}  // namespace hk
