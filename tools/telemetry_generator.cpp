/*
 * Simulates a ground station's receive log one pass at a time. The constructor picks the first
 * pass time and builds one SimSpacecraft per kSpacecraft entry. Each AppendPass gathers frames
 * from HearSpacecraft and HearOthers, sorts them by receive time, writes each after its time
 * stamp, and schedules the next pass. Spacecraft counters and beacon numbers carry over from pass
 * to pass. Every draw comes from the single random_ in a fixed order, so adding, removing or
 * reordering a draw changes all the bytes that follow for a given seed.
 */
#include "telemetry_generator.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "other_traffic.h"
#include "receive_stamp.h"

namespace hk::testkit {

namespace {

using namespace std::chrono;

// SimTime counts seconds from here; ClockSeconds and StampText both convert against this epoch.
constexpr sys_days kClockEpoch = 2000y / January / 1;
// The first pass starts at a random second within this day.
constexpr sys_days kFirstDay = 2026y / March / 2;

// How a spacecraft of the table beacons: its mission phase and the seconds between two beacons.
struct Habit {
    std::string_view callSign;
    std::uint16_t phase = 3;
    int beaconPeriod = 15;
};

// Listed entries override the Habit defaults; any other spacecraft gets phase 3 and a beacon every
// 15 s.
constexpr Habit kHabits[] = {
    {.callSign = "QX0PRV", .phase = 3, .beaconPeriod = 15},
    {.callSign = "QX0VLM", .phase = 3, .beaconPeriod = 20},
};

// A spacecraft without habits of its own beacons as the defaults say.
Habit HabitOf(std::string_view callSign) {
    const auto* found =
        std::find_if(std::begin(kHabits), std::end(kHabits),
                     [&](const Habit& habit) { return habit.callSign == callSign; });
    return found != std::end(kHabits) ? *found : Habit{.callSign = callSign};
}

// How long the station hears a spacecraft, and how much of the pass the other traffic fills.
constexpr SimTime kShortestPass = 8 * 60;
constexpr SimTime kLongestPass = 12 * 60;
// Other traffic falls up to 15 minutes after the pass start, so it can land after a short pass has
// ended.
constexpr SimTime kTrafficWindow = 15 * 60;

// For example, the day after kClockEpoch gives 86400.
SimTime ClockSeconds(sys_days day) { return (day - kClockEpoch) / 1s; }

}  // namespace

std::string StampText(SimTime time) {
    return UtcStampText(sys_time<milliseconds>(kClockEpoch + seconds(time)));
}

TelemetryGenerator::TelemetryGenerator(std::uint64_t seed) : random_(seed) {
    firstPass_ = ClockSeconds(kFirstDay) + random_.Int(0, 86399);
    nextPass_ = firstPass_;
    for (std::size_t which = 0; which < kSpacecraft.size(); ++which) {
        const Habit habit = HabitOf(kSpacecraft[which].callSign);
        // Every spacecraft is built with firstPass_ as its present, so its lastBeacon and counters
        // already stand at the first pass.
        spacecraft_[which] =
            MakeSpacecraft(habit.callSign, habit.phase, habit.beaconPeriod, firstPass_, random_);
    }
}

void TelemetryGenerator::AppendPass(LogBuilder& log) {
    const SimTime start = nextPass_;
    // Each spacecraft trails the one before in the same orbit by a few minutes, the gap changing
    // by day.
    const SimTime days = (start - firstPass_) / 86400;
    // The % applies before the +, so the lag ranges from 90 to 689 s; for example, day 20 gives 90
    // + 740 % 600 = 230 s.
    const SimTime lag = 90 + days * 37 % 600;
    // Each later spacecraft gets this phase advanced by its lag divided by its own orbit period.
    const double orbitPhase = random_.Uniform();

    std::vector<Heard> heard;
    for (std::size_t which = 0; which < spacecraft_.size(); ++which) {
        const SimTime behind = static_cast<SimTime>(which) * lag;
        HearSpacecraft(which, start + behind,
                       orbitPhase + static_cast<double>(behind) / spacecraft_[which].orbitPeriod,
                       heard);
    }
    HearOthers(start, heard);
    // The stable sort keeps frames with equal times in the order they were added, spacecraft first
    // and then the others, so the output stays reproducible.
    std::stable_sort(heard.begin(), heard.end(),
                     [](const Heard& a, const Heard& b) { return a.time < b.time; });
    for (const Heard& frame : heard) {
        log.TimeStamp(StampText(frame.time)).Frame(frame.content);
    }
    ++counts_.passes;

    // Passes come in runs on consecutive orbits, morning and evening, as the ground track
    // swings past the station.
    const SimTime orbits = random_.Chance(0.7) ? 1 : random_.Int(5, 8);
    const SimTime jitter = random_.Int(-300, 300);
    // The next pass is one orbit later 70% of the time, otherwise 5 to 8 orbits later, measured
    // with the first spacecraft's period and shifted by up to ±300 s; for example, 1 × 5700 − 120
    // puts it 5580 s after start.
    nextPass_ = start +
                static_cast<SimTime>(static_cast<double>(orbits) * spacecraft_[0].orbitPeriod) +
                jitter;
}

void TelemetryGenerator::HearSpacecraft(std::size_t which, SimTime start, double orbitPhase,
                                        std::vector<Heard>& heard) {
    SimSpacecraft& spacecraft = spacecraft_[which];
    const SimTime duration = random_.Int(kShortestPass, kLongestPass);
    const double peak = random_.Uniform(0.2, 1.0);
    // During a software upload the ground sends packets instead of the odd operation.
    const bool upload = random_.Chance(0.2);
    const double commandChance = upload ? 0.5 : 0.05;
    const int period = spacecraft.beaconPeriod;
    // Rounding up here and down for last keeps every beacon inside [start, start + duration]; for
    // example, with period 15, firstBeacon 0, start 100 and duration 480, the beacons run from 7
    // (105 s) to 38 (570 s).
    const std::int64_t first = (start - spacecraft.firstBeacon + period - 1) / period;
    const std::int64_t last = (start + duration - spacecraft.firstBeacon) / period;
    for (std::int64_t number = first; number <= last; ++number) {
        const SimTime time = spacecraft.firstBeacon + number * period;
        // Counters advance for every beacon sent, heard or not, so the counts in later frames step
        // over the lost ones.
        SendBeaconsUpTo(spacecraft, number);
        const double along = static_cast<double>(time - start) / static_cast<double>(duration);
        const Sky sky{
            .orbitPhase = orbitPhase + static_cast<double>(time - start) / spacecraft.orbitPeriod,
            .elevation = peak * 4 * along * (1 - along),
        };
        if (random_.Chance(commandChance)) {
            ReceiveCommand(spacecraft, upload, random_);
            // The acknowledgement comes before this beacon, and its fields already include the
            // command just counted.
            const SimTime ackTime = time - random_.Int(3, period - 3);
            const Counters& counters = spacecraft.counters;
            heard.push_back(
                {ackTime,
                 CommandAck(spacecraft.callSign, static_cast<std::uint16_t>(counters.operations),
                            static_cast<std::uint16_t>(counters.rxFrames),
                            static_cast<std::uint32_t>(ackTime + spacecraft.clockOffset))});
            ++counts_.otherFrames;
        }
        // The beacon is built before the chance of hearing it is drawn, so each beacon uses the
        // same draws whether or not it is kept.
        const BeaconBuilder beacon = MakeBeacon(spacecraft, time, sky, random_);
        // Low in the sky more beacons are lost; the logger stamps a frame when it ends.
        if (random_.Chance(0.35 + 0.6 * sky.elevation)) {
            // The chance of hearing runs from 0.35 at the horizon to 0.95 overhead, and 30% of
            // heard frames are stamped one second late.
            const SimTime delay = random_.Chance(0.3) ? 1 : 0;
            heard.push_back({time + delay, beacon.Content()});
            ++counts_.beacons[which];
        }
    }
}

void TelemetryGenerator::HearOthers(SimTime start, std::vector<Heard>& heard) {
    // The two draws are independent, so there are 0, 1 or 2 reports, with 2 happening 18% of the
    // time.
    int reports = random_.Chance(0.6) ? 1 : 0;
    reports += random_.Chance(0.3) ? 1 : 0;
    for (int i = 0; i < reports; ++i) {
        const SimTime time = start + random_.Int(0, kTrafficWindow);
        heard.push_back({time, AmateurReport(random_)});
        ++counts_.otherFrames;
    }
    if (random_.Chance(0.35)) {
        const SimTime time = start + random_.Int(0, kTrafficWindow);
        heard.push_back({time, ForeignBeacon(random_)});
        ++counts_.otherFrames;
    }
}

Bytes MakeTelemetryLog(std::uint64_t seed, int passes) {
    TelemetryGenerator generator(seed);
    LogBuilder log;
    for (int pass = 0; pass < passes; ++pass) {
        generator.AppendPass(log);
    }
    return log.bytes();
}

std::uint64_t WriteTelemetryLog(std::ostream& out, std::uint64_t seed, std::uint64_t bytes) {
    TelemetryGenerator generator(seed);
    std::uint64_t written = 0;
    // Each pass is built in its own LogBuilder and written at once. The loop stops after the pass
    // that reaches `bytes`, so the total usually goes past it.
    while (written < bytes && out) {
        LogBuilder pass;
        generator.AppendPass(pass);
        out.write(reinterpret_cast<const char*>(pass.bytes().data()),
                  static_cast<std::streamsize>(pass.bytes().size()));
        written += pass.bytes().size();
    }
    return written;
}

}  // namespace hk::testkit
