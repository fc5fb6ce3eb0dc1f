#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace hk {

// Writes a file through a temporary file in the same folder that replaces the target only
// when everything was written, so a failed write never leaves a cut-off file in place of a
// good older one. A link is followed, and a device or pipe (/dev/null, a FIFO) is written
// directly. Errors are texts that name the path and the reason.
class AtomicFile {
  public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // an uncommitted temporary file is removed

    // Creates the temporary file; returns an error text or "".
    std::string Open(const std::string& path);
    void Write(std::string_view bytes);
    // Flushes, closes and renames over the target; returns an error text or "".
    std::string Commit();

  private:
    void Discard();

    std::string path_;    // as given, for messages
    std::string target_;  // the file that is replaced
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
    int writeError_ = 0;
};

// Writes the whole text to path through an AtomicFile; returns an error text or "".
std::string WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace hk
