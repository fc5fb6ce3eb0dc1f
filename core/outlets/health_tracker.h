#pragma once

#include <string>

#include "outlet_health.h"

namespace hk {

// Gives the snapshots of an outlet that keeps no history of its own (a state, figures, the
// error now) a memory: since when it fails, and its recent problems with their times.
class HealthTracker {
  public:
    const OutletHealth& Update(OutletHealth now, WallClock::time_point when);
    const OutletHealth& last() const { return last_; }

  private:
    OutletHealth last_;
};

}  // namespace hk
