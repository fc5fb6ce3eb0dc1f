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
        : loading_(loading), before_(loading.BeaconCount()) {}

    bool Any() const { return loading_.BeaconCount() != before_; }
    // Calls beaconsJoined with the count before them, when any joined.
    void Tell(const std::function<void(std::int32_t countBefore)>& beaconsJoined) const {
        if (Any()) {
            beaconsJoined(before_);
        }
    }

  private:
    const Loading& loading_;
    std::int32_t before_;
};

}  // namespace hk
