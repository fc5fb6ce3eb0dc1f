#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace hk {

enum class OutletState {
    Off,      // not in use
    Working,  // keeping up
    Waiting,  // holding beacons it will still pass on (the archive busy, a server slow)
    Failing,  // could not do its work since failingSince; it tries again
    Failed,   // gave up: what it holds is lost or set aside for a person
};

using WallClock = std::chrono::system_clock;

// A problem an outlet met, with when.
struct OutletProblem {
    WallClock::time_point when;
    std::string text;
};

// What an outlet can say of itself at any time, from any thread (it is a copy).
struct OutletHealth {
    std::string name;  // "archive", "sharing", …
    OutletState state = OutletState::Off;
    std::uint64_t done = 0;      // beacons passed on
    std::uint64_t waiting = 0;   // beacons held to pass on
    std::uint64_t setAside = 0;  // refused, kept for a person to look at
    std::string setAsideReason;  // why the last was refused
    std::uint64_t failed = 0;    // lost for good
    std::optional<WallClock::time_point> failingSince;
    std::string lastError;
    std::deque<OutletProblem> recent;  // oldest first, a few

    // Keeps the newest problems only: a day of a server down would otherwise fill memory.
    void NoteProblem(WallClock::time_point when, std::string text);
};

// An outlet not in use.
OutletHealth OffHealth(std::string name);

// What an outlet's done counts, in a word: "added" (archive), "sent" (sharing), "frames"
// (connection), "recorded" (recording), "shown" (alerts), "run" (alert commands), "written"
// (outputs), "checked" (limits).
const char* DoneWord(const std::string& name);

// "working", "waiting", "failing", "failed", "off".
const char* StateName(OutletState state);

// One line for a person: "archive: 300 added, 12 waiting; failing since 2026-03-01 12:00:03
// UTC: the database is locked", "sharing: 0 sent, 52 set aside (the server answered 404 Not
// Found)".
std::string HealthLine(const OutletHealth& health);

// "2026-03-01 12:00:03 UTC"
std::string UtcText(WallClock::time_point when);

}  // namespace hk
