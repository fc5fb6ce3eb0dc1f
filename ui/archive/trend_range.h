#pragma once

#include <optional>
#include <string>

#include "archive_store.h"

namespace hk {

// The time ranges the Trends window offers.
enum class TrendSpan { LastDay, LastWeek, LastMonth, All, FromTo };

// On-board times [from, to).
struct TrendRange {
    archive::UnixSeconds from = 0;
    archive::UnixSeconds to = 0;
};

// The range of a span ending now; All and FromTo have none of their own.
std::optional<TrendRange> RangeEndingAt(TrendSpan span, archive::UnixSeconds now);

// The on-board times of the spacecraft's first and last dated beacons, as [first, last + 1);
// none when it has none.
std::optional<TrendRange> DatedRange(archive::ArchiveStore& store, const std::string& spacecraft);

}  // namespace hk
