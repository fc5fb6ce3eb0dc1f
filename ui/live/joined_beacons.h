#pragma once

#include <cstdint>
#include <functional>

#include "loading.h"

namespace hk {

// Whether beacons joined the loading since this was made, and telling the window of them:
// every live step (bytes received, a connection ended, a log read on) goes through one.
class JoinedBeacons {
  public:
    explicit JoinedBeacons(const Loading& loading)
        : loading_(loading), before_(loading.BeaconCount()), newestBefore_(Newest(loading)) {}

    // A full store that keeps its newest holds as many as before, but a newer newest.
    bool Any() const { return Newest(loading_) != newestBefore_; }
    // Calls beaconsJoined with the count before them and the slot of the first that joined,
    // when any joined.
    void Tell(const std::function<void(std::int32_t countBefore, std::int32_t firstJoined)>&
                  beaconsJoined) const {
        if (Any()) {
            beaconsJoined(before_, FirstJoined());
        }
    }

  private:
    // The held slots are in the order the beacons came: the joined ones are those numbered
    // after the newest before, at the end.
    std::int32_t FirstJoined() const {
        std::int32_t slot = loading_.BeaconCount();
        while (slot > 1 && loading_.BeaconNumber(slot - 1) > newestBefore_) {
            --slot;
        }
        return slot;
    }

    static std::int64_t Newest(const Loading& loading) {
        return loading.BeaconNumber(loading.BeaconCount());
    }

    const Loading& loading_;
    std::int32_t before_;
    std::int64_t newestBefore_;
};

}  // namespace hk
