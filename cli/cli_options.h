#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hk::cli {

struct CliOptions {
    std::vector<std::string> logs;
    std::optional<std::string> jsonlPath;  // "-" is standard output
    bool help = false;
};

struct ParsedOptions {
    CliOptions options;
    std::string error;  // non-empty: bad usage
};

ParsedOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace hk::cli
