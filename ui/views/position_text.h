#pragma once

#include <QString>

#include "loading.h"

namespace hk {

// The position text for the beacon in a slot: "#5 / 12", the slot and the beacons held. A
// store that holds other than the loading's first beacons (a live view whose oldest gave way)
// tells the beacon's number in the loading, of how many, and how many are held:
// "#2141 / 3141, 1000 held".
QString PositionText(const Loading& loading, int slot);

}  // namespace hk
