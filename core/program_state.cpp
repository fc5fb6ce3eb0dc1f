/*
 * Manages the count of the beacon store: a reset starts a new loading, and a free slot is found
 * until kStoreCapacity.
 */
#include "program_state.h"

namespace hk {

void ResetStore(ProgramState& state) {
    state.BeaconCount = 0;
    state.BeaconsNotStored = 0;
}

BeaconRecord* NextFreeSlot(ProgramState& state) {
    // With BeaconCount 999 this gives Beacons[1000]; at 1000 it gives nullptr.
    return state.BeaconCount < kStoreCapacity ? &state.Beacons[state.BeaconCount + 1] : nullptr;
}

}  // namespace hk
