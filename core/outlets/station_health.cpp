/*
 * Turns the status of a live link and of sharing into outlet health snapshots holding only current
 * figures and the current problem. A HealthTracker adds the history.
 */
#include "station_health.h"

#include <algorithm>

namespace hk {

OutletHealth ConnectionHealth(const LiveLinkStatus& status) {
    OutletHealth health;
    health.name = "connection";
    health.done = status.framesReceived;
    if (status.connected) {
        health.state = OutletState::Working;
    } else if (status.retrying) {
        health.state = OutletState::Failing;
        health.lastError = status.retryReason.empty() ? "not connected" : status.retryReason;
    } else {
        health.state = OutletState::Waiting;
    }
    return health;
}

OutletHealth RecordingHealth(const LiveLinkStatus& status) {
    OutletHealth health;
    health.name = "recording";
    // std::min keeps done from going below zero. With 10 frames received and 12 not recorded, done
    // is 0 and failed is 12.
    health.done = status.framesReceived - std::min(status.framesReceived, status.framesNotRecorded);
    health.failed = status.framesNotRecorded;
    if (!status.recordProblem.empty()) {
        health.state = OutletState::Failing;
        health.lastError = status.recordProblem;
    } else {
        health.state = OutletState::Working;
    }
    return health;
}

OutletHealth SharingHealth(const ShareStatus& status) {
    OutletHealth health;
    health.name = "sharing";
    health.done = status.sent;
    health.waiting = status.waiting;
    health.setAside = status.setAside;
    health.setAsideReason = status.setAsideReason;
    health.failed = status.notKept;
    // A spool problem takes precedence over the send reason: only one becomes lastError, and
    // either one means Failing before any backlog is looked at.
    if (!status.spoolProblem.empty()) {
        health.state = OutletState::Failing;
        health.lastError = status.spoolProblem;
    } else if (!status.reason.empty()) {
        health.state = OutletState::Failing;
        health.lastError = status.reason;
    } else if (status.waiting > 0) {
        health.state = OutletState::Waiting;
    } else {
        health.state = OutletState::Working;
    }
    return health;
}

}  // namespace hk
