/*
 * Adapts each of a run's beacon destinations to the BeaconOutlet interface and builds the one list
 * that feeds them all. Each OnBeacon passes the arrival's record and index (and, for file outputs,
 * its source) to the part it wraps. The counting outlets tally what they pass on, and their Health
 * reports that tally as Working under a fixed name. Sharing and archive report their part's own
 * status instead. BuildRunOutlets keeps every outlet in the optionals of a single heap-held
 * RunOutlets beside the list, so they last as long as the returned pointer.
 */
#include "run_outlets.h"

#include "station_health.h"

namespace hk::cli {

namespace {

// Every counting outlet reports through here, so its state is always Working and done is its own
// tally.
OutletHealth WorkingHealth(std::string name, std::uint64_t done) {
    OutletHealth health;
    health.name = std::move(name);
    health.state = OutletState::Working;
    health.done = done;
    return health;
}

}  // namespace

void FileOutputsOutlet::OnBeacon(const BeaconArrival& arrival) {
    ++handed_;
    fanOut_.OnBeacon(arrival.record, arrival.index, arrival.source);
}

OutletHealth FileOutputsOutlet::Health() const { return WorkingHealth("outputs", handed_); }

void LimitsOutlet::OnBeacon(const BeaconArrival& arrival) {
    ++checked_;
    watch_.Check(arrival.record, arrival.index);
}

OutletHealth LimitsOutlet::Health() const { return WorkingHealth("limits", checked_); }

void AlertsOutlet::OnBeacon(const BeaconArrival& arrival) {
    // raised_ grows once per alert returned for this beacon, not once per beacon; a beacon that
    // raises none leaves it unchanged.
    for (const RedAlert& alert : alerts_.Add(arrival.record, arrival.index)) {
        ++raised_;
        command_.Run(alert);
    }
    // Called after every beacon, including beacons that raised no alert.
    command_.TellFailure();
}

OutletHealth AlertsOutlet::Health() const { return WorkingHealth("alert commands", raised_); }

// Nothing is counted here; Health is derived from the sharing part's status.
void SharingOutlet::OnBeacon(const BeaconArrival& arrival) { sharing_.Offer(arrival.record); }

OutletHealth SharingOutlet::Health() const { return SharingHealth(sharing_.Status()); }

void ArchiveAddingOutlet::OnBeacon(const BeaconArrival& arrival) { archive_.OnBeacon(arrival); }

std::unique_ptr<RunOutlets> BuildRunOutlets(ArchiveOutlet* archive, LimitWatch* limits,
                                            RedAlertTracker* alerts, AlertCommand* command,
                                            SinkFanOut* files, CliSharing* sharing) {
    auto outlets = std::make_unique<RunOutlets>();
    // The order a beacon reaches them in: kept first, then checked, written and shared.
    if (archive != nullptr) {
        outlets->list.Add(OutletKind::Archive, outlets->archive.emplace(*archive));
    }
    if (limits != nullptr) {
        outlets->list.Add(OutletKind::Limits, outlets->limits.emplace(*limits));
    }
    // Either part missing leaves the alerts outlet out altogether.
    if (alerts != nullptr && command != nullptr) {
        outlets->list.Add(OutletKind::Alerts, outlets->alerts.emplace(*alerts, *command));
    }
    if (files != nullptr) {
        outlets->list.Add(OutletKind::Outputs, outlets->files.emplace(*files));
    }
    if (sharing != nullptr) {
        outlets->list.Add(OutletKind::Sharing, outlets->sharing.emplace(*sharing));
    }
    return outlets;
}

}  // namespace hk::cli
