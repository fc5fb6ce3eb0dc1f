#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace hk {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct OpenedLog {
    std::unique_ptr<std::FILE, FileCloser> file;
    // Why the log could not be opened (kNotRegularFile for a refused pipe or device), and the
    // system's error number behind it (0 for a refused pipe or device).
    std::string error;
    int errorNumber = 0;
};

// Opens a receive log for reading. A pipe or device is opened only when readSpecialFiles is
// set (its opening and reading may then wait for a writer); otherwise it is refused at once.
OpenedLog OpenLogFile(const std::string& path, bool readSpecialFiles);

}  // namespace hk
