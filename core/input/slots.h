#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

namespace hk {

// A fixed number of slots numbered from 1, as the store and the frame buffer are counted.
// Reaching outside 1..size() throws std::out_of_range: such a slot does not exist.
template <typename T>
class Slots {
  public:
    explicit Slots(int count) : items_(static_cast<std::size_t>(count)) {}

    int size() const { return static_cast<int>(items_.size()); }
    bool Contains(int slot) const { return slot >= 1 && slot <= size(); }

    T& operator[](int slot) { return items_[Index(slot)]; }
    const T& operator[](int slot) const { return items_[Index(slot)]; }

    // The first count slots, for reading them in order.
    std::span<const T> First(int count) const {
        return std::span<const T>(items_).first(static_cast<std::size_t>(count));
    }

    // The slots from the given one to the last, for bulk writes.
    std::span<T> From(int slot) { return std::span<T>(items_).subspan(Index(slot)); }

  private:
    std::size_t Index(int slot) const {
        if (!Contains(slot)) {
            throw std::out_of_range("slot outside the store");
        }
        return static_cast<std::size_t>(slot - 1);
    }

    std::vector<T> items_;
};

}  // namespace hk
