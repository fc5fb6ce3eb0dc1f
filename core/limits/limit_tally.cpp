/*
 * Counts, per channel, the beacons with values beyond a yellow or red bound, and the beacons with
 * any such value.
 */
#include "limit_tally.h"

namespace hk {

bool LimitTally::Add(const BeaconRecord& record) {
    bool out = false;
    // Beacons of unknown senders return false and count nothing.
    if (!LimitsApplyTo(record)) {
        return out;
    }
    for (std::size_t channel = 0; channel < limits_.channels.size(); ++channel) {
        switch (CheckValue(limits_.channels[channel], record.Values[channel]).level) {
            case LimitLevel::InRange:
                // continue skips setting out, so only a crossing marks the beacon.
                continue;
            case LimitLevel::Yellow:
                ++yellow_[channel];
                break;
            case LimitLevel::Red:
                ++red_[channel];
                break;
        }
        out = true;
    }
    beaconsOut_ += out ? 1 : 0;
    return out;
}

}  // namespace hk
