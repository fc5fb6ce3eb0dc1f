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
    // Calls beaconsJoined with the count before them, when any joined.
    void Tell(const std::function<void(std::int32_t countBefore)>& beaconsJoined) const {
        if (Any()) {
            beaconsJoined(before_);
        }
    }

  private:
    static std::int64_t Newest(const Loading& loading) {
        return loading.BeaconNumber(loading.BeaconCount());
    }

    const Loading& loading_;
    std::int32_t before_;
    std::int64_t newestBefore_;
};

}  // namespace hk
