/*
 * Tests a value against a channel's optional bounds, names bounds for messages, and tells whether
 * bounds apply to a beacon's sender.
 */
#include "channel_limits.h"

#include <algorithm>

#include "beacon_decoder.h"

namespace hk {

LimitCheck CheckValue(const ChannelLimits& limits, double value) {
    // Red first: a value beyond both bounds on one side has crossed the outer one.
    if (limits.redLow && value < *limits.redLow) {
        return {LimitLevel::Red, Bound::RedLow, *limits.redLow};
    }
    // With red low 0.5 and yellow low 0.6, a value of 0.4 reports RedLow with bound 0.5, and 0.55
    // reports YellowLow. An absent bound is never crossed.
    if (limits.redHigh && value > *limits.redHigh) {
        return {LimitLevel::Red, Bound::RedHigh, *limits.redHigh};
    }
    if (limits.yellowLow && value < *limits.yellowLow) {
        return {LimitLevel::Yellow, Bound::YellowLow, *limits.yellowLow};
    }
    if (limits.yellowHigh && value > *limits.yellowHigh) {
        return {LimitLevel::Yellow, Bound::YellowHigh, *limits.yellowHigh};
    }
    return {};
}

// A beacon whose address SpacecraftName does not recognise is never checked against limits.
bool LimitsApplyTo(const BeaconRecord& record) { return SpacecraftName(record.Address) != nullptr; }

const char* BoundName(Bound bound) {
    switch (bound) {
        case Bound::RedLow:
            return "red low";
        case Bound::YellowLow:
            return "yellow low";
        case Bound::YellowHigh:
            return "yellow high";
        case Bound::RedHigh:
            return "red high";
        case Bound::None:
            break;
    }
    // Bound::None, or any value outside the enumeration, gives an empty name.
    return "";
}

// True once any channel has at least one bound.
bool Limits::Any() const {
    return std::any_of(channels.begin(), channels.end(),
                       [](const ChannelLimits& limits) { return limits.Any(); });
}

}  // namespace hk
