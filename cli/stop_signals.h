#pragma once

namespace hk::cli {

// Lets SIGINT, SIGTERM and SIGHUP ask the run to stop instead of killing it, so that its
// temporary files are removed. A blocked open or read is interrupted by the signal, and again
// every second while the stop is pending, in case the signal came just before the call.
void InstallStopSignals();

// The first stop signal received, or 0.
int StopSignal();

}  // namespace hk::cli
