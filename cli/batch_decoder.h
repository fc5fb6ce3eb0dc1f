#pragma once

#include <string>
#include <vector>

#include "batch_environment.h"
#include "cli_options.h"

namespace hk::cli {

// Reads the logs once, in order, as one loading, and feeds every requested output, or prints
// the summary when none is requested. Returns the exit status.
int RunBatch(const CliOptions& options, const BatchEnvironment& environment);

// The whole program for its arguments (without the program name): help, bad usage or a run.
int RunCommandLine(const std::vector<std::string>& arguments, const BatchEnvironment& environment);

}  // namespace hk::cli
