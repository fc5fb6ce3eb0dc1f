#pragma once

#include <array>
#include <cstdint>

#include "beacon_decoder.h"
#include "channel_statistics.h"

namespace hk {

// The channel statistics of each sender group (see SenderGroup) apart: the beacons of another
// sender, read with a spacecraft's calibration, would give its channels absurd extremes, and
// the two spacecraft differ in what is ordinary for them.
class SenderStatistics {
  public:
    // beacon: the beacon's number among all beacons, whoever sent them.
    void Add(const BeaconRecord& record, std::uint64_t beacon);

    const ChannelStatistics& Of(int group) const {
        return groups_[static_cast<std::size_t>(group)];
    }
    // Beacons of every sender.
    std::uint64_t BeaconCount() const;

  private:
    std::array<ChannelStatistics, kSenderGroups> groups_{};
};

}  // namespace hk
