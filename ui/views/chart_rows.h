#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hk {

// Rows up to which the chart labels its category axis by itself.
inline constexpr int kAutomaticLabelRows = 40;

// Rows between two category labels (and ticks): rows / 40 rounded half to even above 40 rows;
// empty when the chart places its labels by itself.
std::optional<int> LabelStep(int rows);

// A beacon's category label: characters 12 to 19 of its receive stamp, the time of day.
std::string ChartLabel(std::string_view rxText);

}  // namespace hk
