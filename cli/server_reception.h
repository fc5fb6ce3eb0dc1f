#pragma once

#include <string>

#include "batch_environment.h"
#include "loading.h"
#include "read_observer.h"

namespace hk::cli {

// Receives from a KISS TCP server (HOST:PORT) until a stop is asked for, each frame dated on
// arrival unless the stream carries stamps, recorded into recordFolder when one is given. A
// server never reached ends it with an error; a connection lost later is said on err and made
// again every few seconds. The counts are those of every log the reception made. Frames that
// could not be recorded are counted on err at the end, and set recordingIncomplete.
ReadResult ReceiveFromServer(Loading& loading, const std::string& server,
                             const std::string& recordFolder, const ReadObserver& observer,
                             const BatchEnvironment& environment, bool& recordingIncomplete);

}  // namespace hk::cli
