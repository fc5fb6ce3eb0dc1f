#pragma once

#include <ostream>

#include "cli_options.h"

namespace hk::cli {

struct BatchStreams {
    std::ostream& out;
    std::ostream& err;
    bool showProgress = false;  // on a terminal: a progress line on err
};

// Reads the logs once, in order, as one loading, and feeds every requested output.
// Returns the exit status: 0 all read and written, 1 a log or an output failed.
int RunBatch(const CliOptions& options, BatchStreams streams);

}  // namespace hk::cli
