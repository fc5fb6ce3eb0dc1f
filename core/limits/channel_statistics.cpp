#include "channel_statistics.h"

#include <algorithm>

#include <cmath>

namespace hk {

void ChannelStatistic::Add(double value, std::uint64_t beacon) {
    if (count_ == 0 || value < min_) {
        min_ = value;
        minBeacon_ = beacon;
    }
    if (count_ == 0 || value > max_) {
        max_ = value;
        maxBeacon_ = beacon;
    }
    last_ = value;
    ++count_;
    const double sum = sum_ + value;
    // The low-order part lost by this addition, from whichever term was smaller.
    compensation_ +=
        std::fabs(sum_) >= std::fabs(value) ? (sum_ - sum) + value : (value - sum) + sum_;
    sum_ = sum;
}

double ChannelStatistic::Mean() const {
    if (count_ == 0) {
        return 0;
    }
    // The division rounds: identical values could give a mean a unit beside them.
    return std::clamp((sum_ + compensation_) / static_cast<double>(count_), Min(), Max());
}

void ChannelStatistics::Add(const BeaconRecord& record, std::uint64_t beacon) {
    ++beacons_;
    for (std::size_t channel = 0; channel < channels_.size(); ++channel) {
        channels_[channel].Add(record.Values[channel], beacon);
    }
}

}  // namespace hk
