#pragma once

#include <array>
#include <cstdint>

#include "beacon_record.h"
#include "channel_limits.h"

namespace hk {

// How often each channel left its bounds, beacon by beacon as they arrive.
class LimitTally {
  public:
    explicit LimitTally(const Limits& limits = {}) : limits_(limits) {}

    // Whether the beacon has any value beyond a bound.
    bool Add(const BeaconRecord& record);

    const Limits& limits() const { return limits_; }
    std::uint64_t BeyondYellow(int channel) const { return yellow_[Index(channel)]; }
    std::uint64_t BeyondRed(int channel) const { return red_[Index(channel)]; }
    // Beacons with at least one value beyond a yellow or red bound.
    std::uint64_t BeaconsOutOfLimits() const { return beaconsOut_; }

  private:
    static std::size_t Index(int channel) { return static_cast<std::size_t>(channel); }

    Limits limits_;
    std::array<std::uint64_t, kChannelCount> yellow_{};
    std::array<std::uint64_t, kChannelCount> red_{};
    std::uint64_t beaconsOut_ = 0;
};

}  // namespace hk
