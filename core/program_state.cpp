#include "program_state.h"

#include <utility>

namespace hk {

void ResetStore(ProgramState& state) {
    state.BeaconCount = 0;
    state.BeaconsNotStored = 0;
}

bool AppendBeacon(ProgramState& state, BeaconRecord record) {
    if (state.BeaconCount >= kStoreCapacity) {
        ++state.BeaconsNotStored;
        return false;
    }
    ++state.BeaconCount;
    state.Beacons[state.BeaconCount] = std::move(record);
    return true;
}

}  // namespace hk
