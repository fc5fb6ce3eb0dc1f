#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hk {

// A sequence of numbers that never decrease, kept as the differences between neighbours in
// seven-bit groups, with every 64th number whole so that any one is found quickly. Frame
// positions in a log take one or two bytes each instead of eight.
class IncreasingNumbers {
  public:
    // number must not be less than the last one added.
    void push_back(std::uint64_t number);
    std::uint64_t operator[](std::size_t i) const;
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

  private:
    static constexpr std::size_t kWholeEvery = 64;
    struct Anchor {
        std::uint64_t number;
        std::size_t differences;  // where the differences after it begin in bytes_
    };

    std::vector<Anchor> anchors_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t last_ = 0;
    std::size_t count_ = 0;
};

}  // namespace hk
