#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "beacon_record.h"
#include "channel_limits.h"

namespace hk {

// A pass of a spacecraft ends when none of its beacons was received for this long.
inline constexpr std::chrono::minutes kPassGap{15};

// A channel of a spacecraft crossed a red bound for the first time in a pass.
struct RedAlert {
    std::string spacecraft;  // "PERIVANE" or "VELMORRA"
    int channel = 0;
    std::string caption;
    double value = 0;
    std::string valueText;      // as the grid shows it
    Bound bound = Bound::None;  // RedLow or RedHigh
    // "0.4999 V is below red low 0.50 V" (CrossingText).
    std::string crossing;
    std::uint64_t beacon = 0;  // the number the caller gave the beacon
    std::string rxTime;        // "yyyy-MM-dd HH:mm:ss", empty when the beacon came before any stamp
};

// The receive time a beacon's stamp begins with, or nothing when it begins with no valid date
// and time.
std::optional<std::chrono::sys_seconds> ReceiveTime(const std::string& rxText);

// Watches live beacons for the first red crossing of each channel in each pass of each
// spacecraft. Passes are told apart by the beacons' receive stamps: a beacon received more
// than kPassGap after the spacecraft's one before begins a new pass. A beacon without a
// readable stamp, or dated before the one before (a clock set back), stays in the pass it
// came in; the next beacon is measured from it.
class RedAlertTracker {
  public:
    explicit RedAlertTracker(const Limits& limits = {}, std::string decimalSeparator = ".")
        : limits_(limits), decimalSeparator_(std::move(decimalSeparator)) {}

    // The alerts the beacon raises, in channel order; none for a beacon of another sender.
    std::vector<RedAlert> Add(const BeaconRecord& record, std::uint64_t beacon);

    // New bounds; the passes go on, what was alerted stays alerted.
    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }
    // Forgets every pass: the next crossing of each channel alerts again.
    void Reset() { passes_ = {}; }

  private:
    struct Pass {
        bool begun = false;
        std::optional<std::chrono::sys_seconds> lastReceived;
        std::bitset<kChannelCount> alerted;
    };

    Pass& PassOf(std::size_t spacecraft, std::optional<std::chrono::sys_seconds> received);

    Limits limits_;
    std::string decimalSeparator_;
    std::array<Pass, kSpacecraft.size()> passes_{};
};

}  // namespace hk
