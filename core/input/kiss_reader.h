#pragma once

#include <string>

#include "loading.h"
#include "read_observer.h"

namespace hk {

// Reads one receive log from start to end as the next log of the loading; its outcome is also
// kept with the loading's logs. A log that becomes shorter while it is read ends with an error
// (kLogCutShort, cutShort set): the bytes that were read stay read.
ReadResult ReadKissLog(Loading& loading, const std::string& path,
                       const ReadObserver& observer = {});

// The same for a log already added to the loading (AddLog), whose outcome it fills in.
ReadResult ReadKissLog(Loading& loading, LogOutcome& log, const ReadObserver& observer = {});

}  // namespace hk
