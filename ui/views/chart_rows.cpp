/*
 * Turns beacon receive stamps and channel values into what the chart draws: how far apart the
 * category labels sit, the time-of-day labels, the stamp dates and seconds, the rows where a new
 * pass begins, and a value range that leaves far outliers clipped. StampDate, StampSeconds and
 * through it PassStarts read fixed digit positions only after IsStamp has matched the text against
 * kStampPattern. ChartLabel slices the text without that check. The functions keep no state and
 * may be called in any order.
 */
#include "chart_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "digit_pattern.h"

namespace hk {

namespace {

bool IsStamp(std::string_view text) { return StartsWithDigitPattern(text, kStampPattern); }

// Reads length decimal digits from position at onward. Callers use it only after IsStamp matched,
// so each character there is a digit. For "12:05", reading 2 digits at 3 gives 0 * 10 + 0 = 0,
// then 0 * 10 + 5 = 5.
int Number(std::string_view text, std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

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
    // No stamp check here: any text longer than 11 characters gives its slice, and substr stops
    // early at a text shorter than 19.
    if (rxText.size() <= kFirst) {
        return {};
    }
    return std::string(rxText.substr(kFirst, kLength));
}

std::string_view StampDate(std::string_view rxText) {
    // The first 10 characters are the yyyy-MM-dd part, taken only when the whole stamp pattern
    // matched.
    return IsStamp(rxText) ? rxText.substr(0, 10) : std::string_view();
}

std::optional<std::int64_t> StampSeconds(std::string_view rxText) {
    if (!IsStamp(rxText)) {
        return std::nullopt;
    }
    using namespace std::chrono;
    // The year, month and day combine into days since 1970. The time of day is then added as
    // seconds, so 01:02:03 adds 3600 + 120 + 3 = 3723.
    const sys_days day = year{Number(rxText, 0, 4)} /
                         month{static_cast<unsigned>(Number(rxText, 5, 2))} /
                         static_cast<unsigned>(Number(rxText, 8, 2));
    const seconds time = hours{Number(rxText, 11, 2)} + minutes{Number(rxText, 14, 2)} +
                         seconds{Number(rxText, 17, 2)};
    return (day.time_since_epoch() + time).count();
}

std::vector<int> PassStarts(std::span<const std::string> rxTexts) {
    std::vector<int> starts;
    std::optional<std::int64_t> before;
    for (std::size_t row = 0; row < rxTexts.size(); ++row) {
        const std::optional<std::int64_t> now = StampSeconds(rxTexts[row]);
        // Row 0 never begins a pass because before is still empty. A gap must exceed the limit:
        // stamps 30:00 apart (1800 s) stay in one pass, while 31:00 apart (1860 s) split it.
        if (before && now && *now - *before > kPassGapSeconds) {
            starts.push_back(static_cast<int>(row));
        }
        // A row without a stamp leaves before unchanged, so the next stamped row is measured
        // against the last row that had one.
        if (now) {
            before = now;
        }
    }
    return starts;
}

// Non-finite values are dropped first. With no values and no bounds the result is the default 0 to
// 1.
ValueScale ScaleFor(std::span<const double> values, std::span<const double> bounds) {
    std::vector<double> sorted(values.begin(), values.end());
    std::erase_if(sorted, [](double v) { return !std::isfinite(v); });
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> kept = sorted;
    // With a handful of values there is no "rest" to tell an outlier from.
    if (sorted.size() >= 5) {
        const auto at = [&](double share) {
            // Picks the element at the truncated index share * (n - 1). With 5 values, 0.25 picks
            // index 1, 0.5 picks index 2 and 0.75 picks index 3.
            return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
        };
        double coreLow = at(0.25);
        double coreHigh = at(0.75);
        for (const double bound : bounds) {
            coreLow = std::min(coreLow, bound);
            coreHigh = std::max(coreHigh, bound);
        }
        // Worked case: values 1, 2, 3, 4, 1000 give core 2 to 4 and median 3, so size = max(3, 2,
        // 1) = 3 and reach = 30. Only values from -28 to 34 stay, and 1000 is left out.
        const double size = std::max({std::fabs(at(0.5)), coreHigh - coreLow, 1.0});
        const double reach = 10 * size;
        std::erase_if(kept, [&](double v) { return v < coreLow - reach || v > coreHigh + reach; });
    }
    // The bounds are added after the trimming, so they always fall inside the range whatever the
    // values are.
    kept.insert(kept.end(), bounds.begin(), bounds.end());
    if (kept.empty()) {
        return {};
    }
    const auto [low, high] = std::minmax_element(kept.begin(), kept.end());
    return {.low = *low, .high = *high};
}

}  // namespace hk
