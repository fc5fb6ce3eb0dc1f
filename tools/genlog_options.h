#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hk::testkit {

struct GenlogOptions {
    std::string outputPath;  // "-" is standard output
    int passes = 3;
    std::uint64_t seed = 1;
    std::uint64_t megabytes = 0;  // more passes until the log holds at least this many MiB
    bool help = false;
};

struct ParsedGenlogOptions {
    GenlogOptions options;
    std::string error;  // non-empty: bad usage
};

ParsedGenlogOptions ParseGenlogOptions(const std::vector<std::string>& arguments);

std::string GenlogUsageText();

}  // namespace hk::testkit
