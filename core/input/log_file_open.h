#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "failure.h"

namespace hk {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct OpenedLog {
    std::unique_ptr<std::FILE, FileCloser> file;
    // Why the log could not be opened (Cause::NotRegularFile for a refused pipe or device).
    std::optional<Failure> failure;
};

// Opens a receive log for reading. A pipe or device is opened only when readSpecialFiles is
// set (its opening and reading may then wait for a writer); otherwise it is refused at once.
OpenedLog OpenLogFile(const std::string& path, bool readSpecialFiles);

}  // namespace hk
