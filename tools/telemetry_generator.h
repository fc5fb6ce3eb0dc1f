#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "channel_table.h"
#include "log_builder.h"
#include "sim_random.h"
#include "spacecraft_model.h"

namespace hk::testkit {

// What a generated log holds, for the tool's report.
struct GeneratedCounts {
    std::int64_t passes = 0;
    std::array<std::int64_t, kSpacecraft.size()> beacons{};  // per spacecraft, as kSpacecraft
    std::int64_t otherFrames = 0;
};

// Receive logs as a ground station's logger writes them while the spacecraft of kSpacecraft pass
// over, each a few minutes behind the one before. The same seed gives the same bytes on every
// platform.
class TelemetryGenerator {
  public:
    explicit TelemetryGenerator(std::uint64_t seed);

    // Appends the next pass: the beacons of every spacecraft, their command acknowledgements and
    // the other traffic heard, each frame after a time-stamp frame with its receive time.
    void AppendPass(LogBuilder& log);

    const GeneratedCounts& counts() const { return counts_; }

  private:
    struct Heard {
        SimTime time;
        Bytes content;
    };

    void HearSpacecraft(std::size_t which, SimTime start, double orbitPhase,
                        std::vector<Heard>& heard);
    void HearOthers(SimTime start, std::vector<Heard>& heard);

    SimRandom random_;
    SimTime firstPass_;
    SimTime nextPass_;
    std::array<SimSpacecraft, kSpacecraft.size()> spacecraft_;
    GeneratedCounts counts_;
};

// A receive log of the given number of passes.
Bytes MakeTelemetryLog(std::uint64_t seed, int passes);

// Writes passes to `out` until at least `bytes` are written (or writing fails); gives how
// many were written. For logs too large to build in memory at once.
std::uint64_t WriteTelemetryLog(std::ostream& out, std::uint64_t seed, std::uint64_t bytes);

// The logger's receive time text, "yyyy-MM-dd HH:mm:ss" in UTC.
std::string StampText(SimTime time);

}  // namespace hk::testkit
