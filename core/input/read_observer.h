#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "beacon_record.h"

namespace hk {

// What a reading tells as it goes; every member may be left empty.
struct ReadObserver {
    // Called after each block read; returning false stops the reading.
    std::function<bool(std::uint64_t bytesRead, std::uint64_t fileSize)> onProgress;
    // Called for every beacon decoded, stored or not.
    std::function<void(const BeaconRecord&)> onBeacon;
    // Called with the payload text of every time-stamp frame.
    std::function<void(const std::string&)> onTimeStamp;
};

}  // namespace hk
