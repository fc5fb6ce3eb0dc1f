#pragma once

#include <cstddef>
#include <string>

namespace hk {

struct RegularFileText {
    std::string text;
    // Empty when read; otherwise why not: the system's reason, or that it is no regular file.
    std::string error;
    // There is no file of that name (error says so too).
    bool missing = false;
    // The file held more than the limit; text has its start.
    bool cut = false;
};

inline constexpr const char* kNotRegularFile = "not a regular file";

// The start of a regular file, at most maxBytes of it. Anything else (a pipe, a device, a
// folder) is refused without waiting on it.
RegularFileText ReadRegularFileText(const std::string& path, std::size_t maxBytes);

}  // namespace hk
