/*
 * Sorts each beacon into one per-sender-group set of channel statistics by its address, and totals
 * the beacon counts of all groups.
 */
#include "sender_statistics.h"

namespace hk {

void SenderStatistics::Add(const BeaconRecord& record, std::uint64_t beacon) {
    // SenderGroup picks the slot; the beacon number passes unchanged, so extremes name the beacon
    // by its number over all senders.
    groups_[static_cast<std::size_t>(SenderGroup(record.Address))].Add(record, beacon);
}

std::uint64_t SenderStatistics::BeaconCount() const {
    std::uint64_t count = 0;
    for (const ChannelStatistics& group : groups_) {
        count += group.BeaconCount();
    }
    return count;
}

}  // namespace hk
