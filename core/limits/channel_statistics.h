#pragma once

#include <array>
#include <cstdint>

#include "beacon_record.h"

namespace hk {

// One channel over the beacons seen so far, kept up to date one value at a time.
class ChannelStatistic {
  public:
    void Add(double value, std::uint64_t beacon);

    std::uint64_t Count() const { return count_; }
    // Meaningless while Count() is 0.
    double Min() const { return min_; }
    double Max() const { return max_; }
    // The numbers of the first beacons that showed the minimum and the maximum.
    std::uint64_t MinBeacon() const { return minBeacon_; }
    std::uint64_t MaxBeacon() const { return maxBeacon_; }
    double Last() const { return last_; }
    double Mean() const;

  private:
    std::uint64_t count_ = 0;
    double min_ = 0;
    double max_ = 0;
    std::uint64_t minBeacon_ = 0;
    std::uint64_t maxBeacon_ = 0;
    double last_ = 0;
    // A compensated (Neumaier) sum: a running mean or a plain sum drifts by hundreds of units
    // in the last place over a million beacons, this stays within one.
    double sum_ = 0;
    double compensation_ = 0;
};

// Every channel over the beacons of a loading or a batch run, in the order they arrive.
class ChannelStatistics {
  public:
    // beacon: the beacon's number (in the window's loading, or the batch decoder's count from 1).
    void Add(const BeaconRecord& record, std::uint64_t beacon);

    std::uint64_t BeaconCount() const { return beacons_; }
    const ChannelStatistic& Channel(int channel) const {
        return channels_[static_cast<std::size_t>(channel)];
    }

  private:
    std::array<ChannelStatistic, kChannelCount> channels_{};
    std::uint64_t beacons_ = 0;
};

}  // namespace hk
