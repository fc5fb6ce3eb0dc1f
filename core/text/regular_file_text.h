#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "failure.h"

namespace hk {

struct RegularFileText {
    std::string text;
    // Why it could not be read: the system's reason, or that it is no regular file.
    std::optional<Failure> failure;
    // The file held more than the limit; text has its start.
    bool cut = false;
};

// The start of a regular file, at most maxBytes of it. Anything else (a pipe, a device, a
// folder) is refused without waiting on it.
RegularFileText ReadRegularFileText(const std::string& path, std::size_t maxBytes);

}  // namespace hk
