#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "loading.h"

namespace hk {

// The most logs a group of the summary names; the rest are counted.
inline constexpr int kLogsNamedInSummary = 3;

// The status line once an opening is over, accounting for every log of the choice. One log:
// its path, and why it could not be read when it could not. Several logs: how many were read
// with their beacons, and by file name those not read (and why) and those not reached, e.g.
// "3 logs: 2 read (212 beacons), 1 not read: b.kss (no such file or directory)". Beacons that
// found the store full are counted at the end. Empty when there was no log.
QString OpeningSummary(std::span<const LogOutcome> logs, std::int32_t beaconsNotStored);

}  // namespace hk
