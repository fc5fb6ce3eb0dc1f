#include "trend_range.h"

namespace hk {

namespace {

constexpr archive::UnixSeconds kDay = 24 * 60 * 60;

// The on-board time of the first dated beacon from `since` on, if any.
std::optional<archive::UnixSeconds> FirstFrom(archive::ArchiveStore& store,
                                              const std::string& spacecraft,
                                              std::optional<archive::UnixSeconds> since) {
    std::optional<archive::UnixSeconds> found;
    archive::BeaconFilter filter{.since = since, .until = std::nullopt, .spacecraft = spacecraft};
    // Beacons without a date come last: the first one read is the earliest dated, if any is.
    store.ReadBeacons(filter, [&found](const archive::StoredBeacon& beacon) {
        found = beacon.obcTime;
        return false;
    });
    return found;
}

}  // namespace

std::optional<TrendRange> RangeEndingAt(TrendSpan span, archive::UnixSeconds now) {
    switch (span) {
        case TrendSpan::LastDay:
            return TrendRange{.from = now - kDay, .to = now};
        case TrendSpan::LastWeek:
            return TrendRange{.from = now - 7 * kDay, .to = now};
        case TrendSpan::LastMonth:
            return TrendRange{.from = now - 30 * kDay, .to = now};
        case TrendSpan::All:
        case TrendSpan::FromTo:
            break;
    }
    return std::nullopt;
}

std::optional<TrendRange> DatedRange(archive::ArchiveStore& store, const std::string& spacecraft) {
    const std::optional<archive::UnixSeconds> first = FirstFrom(store, spacecraft, std::nullopt);
    if (!first) {
        return std::nullopt;
    }
    // The last dated beacon: the greatest time from which a beacon is still found.
    archive::UnixSeconds low = *first;  // a beacon is found from here
    archive::UnixSeconds step = kDay;
    archive::UnixSeconds high = low + step;  // none may be found from here
    while (const std::optional<archive::UnixSeconds> later = FirstFrom(store, spacecraft, high)) {
        low = *later;
        step *= 2;
        high = low + step;
    }
    while (high - low > 1) {
        const archive::UnixSeconds middle = low + (high - low) / 2;
        if (const std::optional<archive::UnixSeconds> later =
                FirstFrom(store, spacecraft, middle)) {
            low = *later;
        } else {
            high = middle;
        }
    }
    return TrendRange{.from = *first, .to = low + 1};
}

}  // namespace hk
