#include "store_statistics.h"

namespace hk {

StoreStatistics::StoreStatistics(const Limits& limits) { tallies_.fill(LimitTally(limits)); }

void StoreStatistics::Reset() {
    statistics_ = {};
    tallies_.fill(LimitTally(limits()));
    added_ = 0;
}

void StoreStatistics::SetLimits(const Limits& limits, const Loading& loading) {
    tallies_.fill(LimitTally(limits));
    statistics_ = {};
    added_ = 0;
    CatchUp(loading);
}

void StoreStatistics::CatchUp(const Loading& loading) {
    // Fewer beacons than counted: the store was emptied for another loading.
    if (loading.BeaconCount() < added_) {
        Reset();
    }
    for (std::int32_t slot = added_ + 1; slot <= loading.BeaconCount(); ++slot) {
        const BeaconRecord& record = loading.Beacons()[slot];
        statistics_.Add(record, static_cast<std::uint64_t>(slot));
        tallies_[static_cast<std::size_t>(SenderGroup(record.Address))].Add(record);
    }
    added_ = loading.BeaconCount();
}

std::uint64_t StoreStatistics::BeaconsOutOfLimits() const {
    std::uint64_t count = 0;
    for (const LimitTally& tally : tallies_) {
        count += tally.BeaconsOutOfLimits();
    }
    return count;
}

}  // namespace hk
