#pragma once

#include <memory>
#include <string>
#include <vector>

#include "beacon_outlet.h"

namespace hk {

// The outlets of a run, fed in the order they were added.
class OutletList {
  public:
    void Add(BeaconOutlet& outlet) { outlets_.push_back(&outlet); }
    bool empty() const { return outlets_.empty(); }

    void OnBeacon(const BeaconArrival& arrival) const {
        for (BeaconOutlet* outlet : outlets_) {
            outlet->OnBeacon(arrival);
        }
    }
    void OnBatchEnd() const {
        for (BeaconOutlet* outlet : outlets_) {
            outlet->OnBatchEnd();
        }
    }
    void OnSourceEnd(const std::string& source) const {
        for (BeaconOutlet* outlet : outlets_) {
            outlet->OnSourceEnd(source);
        }
    }
    std::vector<OutletHealth> Health() const {
        std::vector<OutletHealth> health;
        for (const BeaconOutlet* outlet : outlets_) {
            health.push_back(outlet->Health());
        }
        return health;
    }

  private:
    std::vector<BeaconOutlet*> outlets_;
};

}  // namespace hk
