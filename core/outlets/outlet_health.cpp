/*
 * Keeps each outlet's short problem history and turns its health into text for people: state
 * names, UTC times, a per-outlet verb for its done count, and one summary line.
 */
#include "outlet_health.h"

#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

namespace hk {

namespace {

constexpr std::size_t kProblemsKept = 20;

}  // namespace

// Only the newest entry is compared, so the problems A, A, B, A leave three entries: A, B and A.
void OutletHealth::NoteProblem(WallClock::time_point when, std::string text) {
    // The same problem again and again is one problem, seen since its first time.
    if (!recent.empty() && recent.back().text == text) {
        return;
    }
    recent.push_back({when, std::move(text)});
    // Past 20 entries the oldest ones are dropped.
    while (recent.size() > kProblemsKept) {
        recent.pop_front();
    }
}

const char* StateName(OutletState state) {
    switch (state) {
        case OutletState::Off:
            return "off";
        case OutletState::Working:
            return "working";
        case OutletState::Waiting:
            return "waiting";
        case OutletState::Failing:
            return "failing";
        case OutletState::Failed:
            return "failed";
    }
    // Reached only by a value outside the named states.
    return "?";
}

std::string UtcText(WallClock::time_point when) {
    const std::time_t seconds = WallClock::to_time_t(when);
    std::tm utc{};
    // gmtime_r breaks the time down as UTC, with no time zone applied. The 23 characters of the
    // result fit the 32-byte buffer.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

OutletHealth OffHealth(std::string name) {
    OutletHealth health;
    health.name = std::move(name);
    return health;
}

const char* DoneWord(const std::string& name) {
    static constexpr std::pair<std::string_view, const char*> kWords[] = {
        {"archive", "added"}, {"sharing", "sent"},       {"recording", "recorded"},
        {"alerts", "shown"},  {"alert commands", "run"}, {"outputs", "written"},
        {"limits", "checked"}};
    // Names must match exactly. Any other name, such as "connection", is counted in "frames".
    for (const auto& [outlet, word] : kWords) {
        if (name == outlet) {
            return word;
        }
    }
    return "frames";
}

std::string HealthLine(const OutletHealth& health) {
    std::string line =
        health.name + ": " + std::to_string(health.done) + ' ' + DoneWord(health.name);
    if (health.waiting > 0) {
        line += ", " + std::to_string(health.waiting) + " waiting";
    }
    if (health.setAside > 0) {
        line += ", " + std::to_string(health.setAside) + " set aside";
        if (!health.setAsideReason.empty()) {
            line += " (" + health.setAsideReason + ")";
        }
    }
    // Lost beacons are shown in any state, not only while failing.
    if (health.failed > 0) {
        line += ", " + std::to_string(health.failed) + " lost";
    }
    if (health.state == OutletState::Failing || health.state == OutletState::Failed) {
        // For example: "archive: 300 added, 12 waiting; failing since 2026-03-01 12:00:03 UTC: the
        // database is locked".
        line += health.state == OutletState::Failed ? "; failed" : "; failing";
        if (health.failingSince) {
            line += " since " + UtcText(*health.failingSince);
        }
        if (!health.lastError.empty()) {
            line += ": " + health.lastError;
        }
    }
    return line;
}

}  // namespace hk
