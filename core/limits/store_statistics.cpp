#include "store_statistics.h"

namespace hk {

StoreStatistics::StoreStatistics(const Limits& limits) { tallies_.fill(LimitTally(limits)); }

void StoreStatistics::Reset() {
    statistics_ = {};
    tallies_.fill(LimitTally(limits()));
    added_ = 0;
    firstNumber_ = 0;
}

void StoreStatistics::SetLimits(const Limits& limits, const Loading& loading) {
    tallies_.fill(LimitTally(limits));
    statistics_ = {};
    added_ = 0;
    firstNumber_ = 0;
    CatchUp(loading);
}

void StoreStatistics::CatchUp(const Loading& loading) {
    const std::int32_t count = loading.BeaconCount();
    const std::int64_t first = loading.BeaconNumber(1);
    // Fewer beacons than counted: the store was emptied for another loading. Another first
    // beacon: the oldest gave way to newer ones, and a minimum or maximum cannot be taken
    // back, so the beacons held are counted again.
    if (count < added_ || (added_ > 0 && first != firstNumber_)) {
        Reset();
    }
    for (std::int32_t slot = added_ + 1; slot <= count; ++slot) {
        const BeaconRecord& record = loading.Beacons()[slot];
        statistics_.Add(record, static_cast<std::uint64_t>(loading.BeaconNumber(slot)));
        tallies_[static_cast<std::size_t>(SenderGroup(record.Address))].Add(record);
    }
    added_ = count;
    firstNumber_ = first;
}

std::uint64_t StoreStatistics::BeaconsOutOfLimits() const {
    std::uint64_t count = 0;
    for (const LimitTally& tally : tallies_) {
        count += tally.BeaconsOutOfLimits();
    }
    return count;
}

}  // namespace hk
