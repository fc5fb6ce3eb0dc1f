#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace hk {

// Text assembled in place: a writer asks for room, stores its bytes there and says where they
// end, so that a line of a hundred short pieces costs no call per piece. The room is kept
// from line to line.
class TextBuffer {
  public:
    // At least `bytes` bytes to write into at the end of the text.
    char* Room(std::size_t bytes) {
        if (bytes_.size() - used_ < bytes) {
            bytes_.resize(std::max(2 * bytes_.size(), used_ + bytes));
        }
        return bytes_.data() + used_;
    }
    // The text now ends at `end`, a place within the last room given.
    void EndAt(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }

    void Append(std::string_view text) {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        used_ += text.size();
    }
    void Append(char c) {
        *Room(1) = c;
        ++used_;
    }

    std::string_view View() const { return {bytes_.data(), used_}; }
    void Clear() { used_ = 0; }

  private:
    std::vector<char> bytes_;
    std::size_t used_ = 0;
};

}  // namespace hk
