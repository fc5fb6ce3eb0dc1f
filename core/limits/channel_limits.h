#pragma once

#include <array>
#include <optional>

#include "beacon_record.h"

namespace hk {

// A channel's bounds, each optional, in rising order where given.
struct ChannelLimits {
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;

    bool operator==(const ChannelLimits&) const = default;

    bool Any() const { return redLow || yellowLow || yellowHigh || redHigh; }
};

enum class LimitLevel { InRange, Yellow, Red };
enum class Bound { None, RedLow, YellowLow, YellowHigh, RedHigh };

// Where a value stands against its channel's bounds; a value on a bound is still inside it.
struct LimitCheck {
    LimitLevel level = LimitLevel::InRange;
    Bound crossed = Bound::None;
    double bound = 0;  // the value of the bound crossed
};

LimitCheck CheckValue(const ChannelLimits& limits, double value);

// Bounds describe Perivane and Velmorra: a beacon of another sender, decoded with their
// calibration, says nothing about them and is never out of limits.
bool LimitsApplyTo(const BeaconRecord& record);

// "red low", "yellow high" …; "" for Bound::None.
const char* BoundName(Bound bound);

// The bounds of every channel; a channel without any is never out of limits.
struct Limits {
    std::array<ChannelLimits, kChannelCount> channels{};

    const ChannelLimits& For(int channel) const {
        return channels[static_cast<std::size_t>(channel)];
    }
    bool Any() const;
};

}  // namespace hk
