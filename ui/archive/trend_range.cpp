/*
 * Turns a chosen span into a half-open range of on-board times, either ending at a given now or
 * reaching over all of a spacecraft's dated beacons in the archive.
 */
#include "trend_range.h"

namespace hk {

namespace {

constexpr archive::UnixSeconds kDay = 24 * 60 * 60;

}  // namespace

std::optional<TrendRange> RangeEndingAt(TrendSpan span, archive::UnixSeconds now) {
    switch (span) {
        case TrendSpan::LastDay:
            return TrendRange{.from = now - kDay, .to = now};
        case TrendSpan::LastWeek:
            return TrendRange{.from = now - 7 * kDay, .to = now};
        case TrendSpan::LastMonth:
            // A month is taken as 30 days.
            return TrendRange{.from = now - 30 * kDay, .to = now};
        case TrendSpan::All:
        case TrendSpan::FromTo:
            break;
    }
    return std::nullopt;
}

std::optional<TrendRange> DatedRange(archive::ArchiveStore& store, const std::string& spacecraft) {
    const auto span = store.DatedSpan(spacecraft);
    if (!span) {
        return std::nullopt;
    }
    // to is one past the last beacon's time, so the half-open range still holds it; a first of 100
    // and a last of 200 give [100, 201).
    return TrendRange{.from = span->first, .to = span->second + 1};
}

}  // namespace hk
