#pragma once

#include <memory>
#include <string>
#include <vector>

#include "beacon_outlet.h"

namespace hk {

// What an outlet does with beacons, which decides the beacons it takes: one rule for both
// programs, so that a source reaches the same places in either.
enum class OutletKind {
    Outputs,  // the window's view, the batch decoder's files: every beacon
    Limits,   // limit lines: every beacon
    Alerts,   // red alerts: beacons heard now, as a log read tells of passes long over
    Archive,  // adding to the archive: beacons heard, not those read back from it
    Sharing,  // sharing: beacons heard; those read back from the archive were shared then
};

inline bool Takes(OutletKind kind, const BeaconArrival& arrival) {
    switch (kind) {
        case OutletKind::Alerts:
            return arrival.live;
        case OutletKind::Archive:
        case OutletKind::Sharing:
            return !arrival.fromArchive;
        case OutletKind::Outputs:
        case OutletKind::Limits:
            break;
    }
    return true;
}

// The outlets of a run, fed in the order they were added, each with the beacons its kind
// takes.
class OutletList {
  public:
    void Add(OutletKind kind, BeaconOutlet& outlet) { outlets_.push_back({kind, &outlet}); }
    bool empty() const { return outlets_.empty(); }

    void OnBeacon(const BeaconArrival& arrival) const {
        for (const Entry& entry : outlets_) {
            if (Takes(entry.kind, arrival)) {
                entry.outlet->OnBeacon(arrival);
            }
        }
    }
    void OnBatchEnd() const {
        for (const Entry& entry : outlets_) {
            entry.outlet->OnBatchEnd();
        }
    }
    void OnSourceEnd(const std::string& source) const {
        for (const Entry& entry : outlets_) {
            entry.outlet->OnSourceEnd(source);
        }
    }
    std::vector<OutletHealth> Health() const {
        std::vector<OutletHealth> health;
        for (const Entry& entry : outlets_) {
            health.push_back(entry.outlet->Health());
        }
        return health;
    }

  private:
    struct Entry {
        OutletKind kind;
        BeaconOutlet* outlet;
    };
    std::vector<Entry> outlets_;
};

}  // namespace hk
