#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_options.h"
#include "share_settings.h"

namespace hk::cli {

// Output file name that means the standard output.
inline constexpr const char* kStandardOutputName = "-";

struct CliOptions {
    std::vector<std::string> logs;
    std::optional<std::string> jsonlPath;
    std::optional<std::string> csvPath;
    std::optional<std::string> tlmPath;
    std::optional<std::string> statsPath;
    // The bounds every beacon is checked against.
    std::optional<std::string> limitsPath;
    std::uint64_t view = 1;  // the beacon on view for the report's table
    // Live input: the last log is read on as it grows, or a KISS server (HOST:PORT) is read
    // instead of logs, its frames recorded into a folder when asked.
    bool follow = false;
    std::optional<std::string> kissServer;
    std::optional<std::string> recordFolder;
    // The receiving station's name (--station), checked by StationNameProblem.
    std::optional<std::string> station;
    // --sids: beacons shared with a telemetry server; an empty serverUrl shares nothing.
    ShareSettings sharing;
    // --sids-resend: the frames the server refused before wait again, before this run's.
    bool resendSetAside = false;
    // Live input: run through /bin/sh -c for the first red crossing of a channel in a pass.
    std::optional<std::string> alertCommand;
    ArchiveOptions archive;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    CliOptions options;
    std::string error;  // non-empty: bad usage
};

// Also refuses outputs that would meet: two on the standard output, two in one file, or one
// in place of a log or the limits file being read.
ParsedOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace hk::cli
