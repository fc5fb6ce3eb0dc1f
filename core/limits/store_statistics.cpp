#include "store_statistics.h"

namespace hk {

void StoreStatistics::Reset() {
    statistics_ = {};
    tally_ = LimitTally(tally_.limits());
    added_ = 0;
}

void StoreStatistics::SetLimits(const Limits& limits, const Loading& loading) {
    tally_ = LimitTally(limits);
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
        tally_.Add(record);
    }
    added_ = loading.BeaconCount();
}

}  // namespace hk
