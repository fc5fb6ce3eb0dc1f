#pragma once

#include <string>

#include "batch_decoder.h"
#include "kiss_reader.h"
#include "loading.h"

namespace hk::cli {

// Reads a log and then what is appended to it (looked for every 200 ms), a frame cut by the
// writer being read once its rest arrives, until a stop is asked for: the stop is the normal
// end. An error ends it early.
ReadResult FollowLog(Loading& loading, const std::string& path, const ReadObserver& observer,
                     const BatchEnvironment& environment);

// Receives from a KISS TCP server (HOST:PORT) until a stop is asked for, each frame dated on
// arrival unless the stream carries stamps, recorded into recordFolder when one is given. A
// server never reached ends it with an error; a connection lost later is said on err and made
// again every few seconds. The counts are those of every log the reception made.
ReadResult ReceiveFromServer(Loading& loading, const std::string& server,
                             const std::string& recordFolder, const ReadObserver& observer,
                             const BatchEnvironment& environment);

}  // namespace hk::cli
