#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "atomic_file.h"

namespace hk {

// Line end of the TLM report and the CSV file.
inline constexpr std::string_view kLineEnd = "\r\n";

// Where a writer's bytes go: a file that takes the place of an older one only once it is
// complete, or a stream the caller owns (the batch decoder's standard output).
class OutputTarget {
  public:
    // Returns an error text naming the path and the reason, or "".
    std::string OpenFile(const std::string& path);
    void OpenStream(std::ostream& stream, std::string name);

    void Write(std::string_view bytes);
    // Completes the output; returns an error text or "". Until then a file is not in place.
    std::string Close();

    // The path, or the stream's name, for messages.
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::ostream* stream_ = nullptr;
    AtomicFile file_;
};

}  // namespace hk
