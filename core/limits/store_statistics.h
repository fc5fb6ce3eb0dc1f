#pragma once

#include <array>
#include <cstdint>

#include "limit_tally.h"
#include "loading.h"
#include "sender_statistics.h"

namespace hk {

// The statistics and limit counts of the beacons a loading holds, each sender group (see
// SenderGroup) apart, brought up to date by adding only the beacons stored since the last time,
// so that a loading that grows (log by log, or live) is never gone through again; once the
// oldest give way to newer ones, the beacons held are counted again. Minima and maxima name the
// beacons by their numbers in the loading (Loading::BeaconNumber), whichever group they belong
// to: the numbers the position text shows, which are the slots while the loading's first beacons
// are held, and which stay the same beacon's as older ones give way.
class StoreStatistics {
  public:
    explicit StoreStatistics(const Limits& limits = {});

    // A new loading: nothing counted yet.
    void Reset();
    // New bounds; the counts start over for the beacons already stored.
    void SetLimits(const Limits& limits, const Loading& loading);
    // Adds the beacons stored since the last call, named by their numbers in the loading.
    void CatchUp(const Loading& loading);

    const ChannelStatistics& statistics(int group) const { return statistics_.Of(group); }
    const LimitTally& tally(int group) const { return tallies_[static_cast<std::size_t>(group)]; }
    const Limits& limits() const { return tallies_.front().limits(); }
    // Over every sender.
    std::uint64_t BeaconCount() const { return statistics_.BeaconCount(); }
    std::uint64_t BeaconsOutOfLimits() const;

  private:
    SenderStatistics statistics_;
    std::array<LimitTally, kSenderGroups> tallies_;
    std::int32_t added_ = 0;
    // The number in the loading of the first beacon counted.
    std::int64_t firstNumber_ = 0;
};

}  // namespace hk
