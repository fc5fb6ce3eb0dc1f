#pragma once

#include <optional>
#include <string>

#include "archive_store.h"

namespace hk::cli {

// The archive options as given: --archive URL (add what is read; --station names who heard
// it), --from-archive URL (read beacons from it instead of logs) and its filter.
struct ArchiveOptions {
    std::optional<std::string> addTo;
    std::optional<std::string> readFrom;
    std::optional<std::string> since;
    std::optional<std::string> until;
    std::optional<std::string> spacecraft;
};

struct CliOptions;

// Checks the values of --since, --until and --spacecraft; "" or why they do not fit.
std::string ArchiveOptionsConflict(const CliOptions& options);

// The filter of --since, --until and --spacecraft (already checked).
archive::BeaconFilter ArchiveFilterOf(const ArchiveOptions& options);

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" in UTC as seconds since 1970; a date alone is its
// first second, or with endOfDay its last.
std::optional<archive::UnixSeconds> ParseArchiveTime(const std::string& text, bool endOfDay);

}  // namespace hk::cli
