#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

// A list of texts kept end to end in one buffer: a log of a million frames costs two growing
// allocations instead of a million small ones.
class TextList {
  public:
    void push_back(std::string_view text) {
        bytes_.append(text);
        ends_.push_back(bytes_.size());
    }

    // Room for this many more bytes of text, growing by at least half again so that many
    // small reservations stay cheap.
    void ReserveMore(std::size_t bytes) {
        const std::size_t wanted = bytes_.size() + bytes;
        if (wanted > bytes_.capacity()) {
            bytes_.reserve(std::max(wanted, bytes_.capacity() + bytes_.capacity() / 2));
        }
    }

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

  private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

}  // namespace hk
