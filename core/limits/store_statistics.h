#pragma once

#include <cstdint>

#include "channel_statistics.h"
#include "limit_tally.h"
#include "loading.h"

namespace hk {

// The statistics and limit counts of the beacons a loading has stored, brought up to date by
// adding only the beacons stored since the last time, so that a loading that grows (log by
// log, or live) is never gone through again; once the oldest give way to newer ones, the
// beacons held are counted again.
class StoreStatistics {
  public:
    explicit StoreStatistics(const Limits& limits = {}) : tally_(limits) {}

    // A new loading: nothing counted yet.
    void Reset();
    // New bounds; the counts start over for the beacons already stored.
    void SetLimits(const Limits& limits, const Loading& loading);
    // Adds the beacons stored since the last call, numbered by their slots.
    void CatchUp(const Loading& loading);

    const ChannelStatistics& statistics() const { return statistics_; }
    const LimitTally& tally() const { return tally_; }

  private:
    ChannelStatistics statistics_;
    LimitTally tally_;
    std::int32_t added_ = 0;
    // The number in the loading of the first beacon counted.
    std::int64_t firstNumber_ = 0;
};

}  // namespace hk
