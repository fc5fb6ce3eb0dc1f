/*
 * Gives history to outlet snapshots that carry none of their own, carrying recent problems and the
 * failure start from the previous snapshot into the new one.
 */
#include "health_tracker.h"

namespace hk {

const OutletHealth& HealthTracker::Update(OutletHealth now, WallClock::time_point when) {
    // A snapshot that already lists problems is taken as it is, and nothing is carried over.
    if (!now.recent.empty()) {
        last_ = std::move(now);  // the outlet keeps its own
        return last_;
    }
    const bool failing = now.state == OutletState::Failing || now.state == OutletState::Failed;
    const bool wasFailing =
        last_.state == OutletState::Failing || last_.state == OutletState::Failed;
    now.recent = std::move(last_.recent);
    if (failing) {
        // The start of a failure is kept for as long as the outlet stays Failing or Failed.
        now.failingSince = wasFailing && last_.failingSince ? last_.failingSince : when;
        if (now.lastError != last_.lastError || !wasFailing) {
            // A problem is noted when failing begins or when the error text changes.
            now.NoteProblem(when, now.lastError);
        }
    } else if (wasFailing && now.state != OutletState::Off) {
        // Turning Off after failing is not counted as a recovery.
        now.NoteProblem(when, "working again");
    }
    last_ = std::move(now);
    return last_;
}

}  // namespace hk
