#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "loading.h"

namespace hk {

struct ReadObserver {
    // Called after each block read; returning false stops the reading.
    std::function<bool(std::uint64_t bytesRead, std::uint64_t fileSize)> onProgress;
    // Called for every beacon decoded, stored or not.
    std::function<void(const BeaconRecord&)> onBeacon;
    // Called with the payload text of every time-stamp frame.
    std::function<void(const std::string&)> onTimeStamp;
};

// Reads one receive log from start to end as the next log of the loading; its outcome is also
// kept with the loading's logs.
ReadResult ReadKissLog(Loading& loading, const std::string& path,
                       const ReadObserver& observer = {});

// The same for a log already added to the loading (AddLog), whose outcome it fills in.
ReadResult ReadKissLog(Loading& loading, LogOutcome& log, const ReadObserver& observer = {});

}  // namespace hk
