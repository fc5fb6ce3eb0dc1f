#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "beacon_record.h"
#include "channel_limits.h"

namespace hk::cli {

// --limits: one line on the error stream for every value beyond a bound, as the beacons are
// read, and whether any crossed a red one.
class LimitWatch {
  public:
    // Each line starts with linePrefix (the program's name, maybe a clearing of the progress
    // line).
    LimitWatch(const Limits& limits, std::ostream& err, std::string linePrefix)
        : limits_(limits), err_(&err), linePrefix_(std::move(linePrefix)) {}

    void Check(const BeaconRecord& record, std::uint64_t index);
    bool RedCrossed() const { return redCrossed_; }
    const Limits& limits() const { return limits_; }

  private:
    Limits limits_;
    std::ostream* err_;
    std::string linePrefix_;
    bool redCrossed_ = false;
};

// "beacon 17, received 2026-03-02 10:15:03: EPS1 VBatSat 7.10 V is below red low 7.20 V" (no
// line end; the value as the window shows it, CrossingText);
// the receive time is the date and time the beacon's receive stamp begins with, and
// "received at no known time" stands for a beacon that came before any stamp.
std::string CrossingLine(const BeaconRecord& record, std::uint64_t index, int channel,
                         const LimitCheck& check);

// Reads the limits file for a LimitWatch; its unusable lines are told on err, each after
// messagePrefix. Returns nothing, after telling why, when the file cannot be read.
std::optional<LimitWatch> LoadLimitWatch(const std::string& path, std::ostream& err,
                                         const std::string& messagePrefix, bool progressShown);

}  // namespace hk::cli
