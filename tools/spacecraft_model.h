#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "log_builder.h"
#include "sim_random.h"

namespace hk::testkit {

// Seconds since 2000-01-01 00:00:00 UTC, the count the on-board clocks keep.
using SimTime = std::int64_t;

// Where a spacecraft is at one moment, as far as its telemetry cares.
struct Sky {
    double orbitPhase = 0;  // turns since a sunrise
    double elevation = 0;   // 0 at the horizon, 1 overhead
};

// Everything a spacecraft counts; the beacon shows each modulo its field's size.
struct Counters {
    std::int64_t beacons = 0;
    std::int64_t txFrames = 0;
    std::int64_t rxFrames = 0;
    std::int64_t operations = 0;
    std::int64_t loadPackets = 0;
    std::int64_t bytesRx = 0;
    std::int64_t bytesTx = 0;
};

// One spacecraft: what it is like and where its counters stand.
struct SimSpacecraft {
    std::string_view callSign;
    std::uint16_t phase = 0;                   // mission phase, channel 0
    int beaconPeriod = 15;                     // seconds between two beacons
    SimTime firstBeacon = 0;                   // time of beacon number 0
    std::int64_t lastBeacon = 0;               // number of the last beacon sent
    double orbitPeriod = 5700;                 // seconds
    double spinPeriod = 300;                   // seconds per turn of the slow tumble
    double warmth = 0;                         // degrees added to every temperature
    SimTime bootTime = 0;                      // the time counters count from here
    SimTime clockOffset = 0;                   // on-board clock minus true time
    std::array<double, 4> magnetometerBias{};  // gauss, one per board
    Counters counters;
};

// A spacecraft with its counters at plausible values for a mission some months old.
SimSpacecraft MakeSpacecraft(std::string_view callSign, std::uint16_t phase, int beaconPeriod,
                             SimTime now, SimRandom& random);

// Counts the beacons sent up to and including beacon number `beacon`.
void SendBeaconsUpTo(SimSpacecraft& spacecraft, std::int64_t beacon);

// A telecommand from the ground: an operation, or during an upload a software packet.
void ReceiveCommand(SimSpacecraft& spacecraft, bool upload, SimRandom& random);

// The beacon the spacecraft sends at `time`, its telemetry made from the sky and the counters.
BeaconBuilder MakeBeacon(const SimSpacecraft& spacecraft, SimTime time, const Sky& sky,
                         SimRandom& random);

}  // namespace hk::testkit
