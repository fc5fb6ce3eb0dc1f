#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace hk::cli {

class StandardOutputBuffer;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a log not read, or an output not written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitRedLimit = 3;  // otherwise all went well, but a red bound was crossed
inline constexpr int kExitInterrupted = 130;

inline constexpr const char* kProgramName = "hkdecoder-cli";

// What the batch decoder takes from its surroundings; main fills it from the process.
struct BatchEnvironment {
    std::ostream& out;
    std::ostream& err;
    bool showProgress = false;  // on a terminal: a progress line on err
    // The CSV file's and the report table's decimal separator (the locale's).
    std::string decimalSeparator = ".";
    // True once the user asked the program to stop (Ctrl+C): reading ends, nothing is written.
    std::function<bool()> stopRequested = nullptr;
    // Each output formats on a thread of its own (worth it with more than one core).
    bool outputsInBackground = false;
    // The buffer behind out when it is the process's standard output, told when a live run
    // begins and ends.
    StandardOutputBuffer* standardOutput = nullptr;
};

inline bool StopRequested(const BatchEnvironment& environment) {
    return environment.stopRequested && environment.stopRequested();
}

}  // namespace hk::cli
