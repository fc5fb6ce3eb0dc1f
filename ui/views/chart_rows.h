#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

// Rows up to which the chart labels its category axis by itself.
inline constexpr int kAutomaticLabelRows = 40;

// Rows between two category labels (and ticks): rows / 40 rounded half to even above 40 rows;
// empty when the chart places its labels by itself.
std::optional<int> LabelStep(int rows);

// A beacon's category label: characters 12 to 19 of its receive stamp, the time of day.
std::string ChartLabel(std::string_view rxText);

// The date of a receive stamp ("yyyy-MM-dd"), or "" when the text is no stamp.
std::string_view StampDate(std::string_view rxText);

// Seconds since 1970 of a receive stamp "yyyy-MM-dd HH:mm:ss…", read as UTC; empty when the
// text is no stamp.
std::optional<std::int64_t> StampSeconds(std::string_view rxText);

// Beacons further apart than this belong to different passes.
inline constexpr std::int64_t kPassGapSeconds = 30 * 60;

// The rows that begin a new pass: received more than kPassGapSeconds after the row before.
// Rows without a stamp begin none.
std::vector<int> PassStarts(std::span<const std::string> rxTexts);

// The value range a chart shows so that ordinary values and the bounds keep their room: a
// value more than a decade beyond the rest (ten times the larger of their spread and their
// size) is left outside it and drawn clipped at its edge.
struct ValueScale {
    double low = 0;
    double high = 1;
};
ValueScale ScaleFor(std::span<const double> values, std::span<const double> bounds);

}  // namespace hk
