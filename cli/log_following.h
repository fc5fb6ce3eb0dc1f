#pragma once

#include <string>

#include "batch_environment.h"
#include "kiss_reader.h"
#include "loading.h"

namespace hk::cli {

// Reads a log and then what is appended to it (looked for every 200 ms), a frame cut by the
// writer being read once its rest arrives, until a stop is asked for: the stop is the normal
// end. An error ends it early. So does a log cut short (logrotate's copytruncate): what was
// read before stands, and the result's cutShort is set with an error that says so.
ReadResult FollowLog(Loading& loading, const std::string& path, const ReadObserver& observer,
                     const BatchEnvironment& environment);

}  // namespace hk::cli
