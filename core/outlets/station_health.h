#pragma once

#include "live_link.h"
#include "outlet_health.h"
#include "share_sender.h"

namespace hk {

// The state of a live connection, of its recording to the day's log and of the sharing, as
// outlet health: the figures now and the problem now; a HealthTracker gives them history.
OutletHealth ConnectionHealth(const LiveLinkStatus& status);
OutletHealth RecordingHealth(const LiveLinkStatus& status);
OutletHealth SharingHealth(const ShareStatus& status);

}  // namespace hk
