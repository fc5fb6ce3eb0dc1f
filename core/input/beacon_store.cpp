/*
 * Holds up to capacity beacon records, with their loading numbers in a parallel vector of the same
 * size. The held run begins at start_. Room hands out the place after the newest, first sliding
 * the run back to index 0 once it has reached the end. Commit then writes the number there and
 * either grows the count or, when full, advances start_ past the oldest. Each Commit must follow a
 * Room, and SlotOf binary-searches the numbers, so they must be committed in rising order.
 */
#include "beacon_store.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hk {

BeaconStore::BeaconStore(int capacity) : capacity_(capacity) {}

std::size_t BeaconStore::Index(int slot) const {
    if (!Contains(slot)) {
        throw std::out_of_range("slot outside the store");
    }
    // Slot 1 is at start_, so slot s lies at index start_ + s - 1.
    return start_ + static_cast<std::size_t>(slot - 1);
}

const BeaconRecord& BeaconStore::operator[](int slot) const {
    const std::size_t index = Index(slot);
    // Before the first Room the vectors are empty, so every valid slot reads one default record.
    if (items_.empty()) {
        static const BeaconRecord kNeverHeld;
        return kNeverHeld;
    }
    return items_[index];
}

std::span<const BeaconRecord> BeaconStore::First(int count) const {
    return std::span<const BeaconRecord>(items_).subspan(start_, static_cast<std::size_t>(count));
}

std::int64_t BeaconStore::NumberAt(int slot) const {
    // Index only rejects slots outside 1..capacity; this test also gives 0 for slots past the
    // count.
    return slot >= 1 && slot <= count_ ? numbers_[Index(slot)] : 0;
}

int BeaconStore::SlotOf(std::int64_t number) const {
    const auto first = numbers_.begin() + static_cast<std::ptrdiff_t>(start_);
    const auto last = first + count_;
    const auto found = std::lower_bound(first, last, number);
    // Example: start_ 5 with numbers 10, 11, 12 held; SlotOf(11) finds index 6, which is slot 2.
    return found != last && *found == number ? static_cast<int>(found - first) + 1 : 0;
}

void BeaconStore::Clear() {
    start_ = 0;
    count_ = 0;
}

BeaconRecord& BeaconStore::Room() {
    if (items_.empty()) {
        items_.resize(static_cast<std::size_t>(capacity_) * 2);
        numbers_.resize(static_cast<std::size_t>(capacity_) * 2);
    }
    if (start_ + static_cast<std::size_t>(count_) == items_.size()) {
        // The held beacons reached the end: back to the start, in order, the records' texts
        // moved rather than copied.
        std::move(items_.begin() + static_cast<std::ptrdiff_t>(start_), items_.end(),
                  items_.begin());
        std::move(numbers_.begin() + static_cast<std::ptrdiff_t>(start_), numbers_.end(),
                  numbers_.begin());
        start_ = 0;
    }
    return items_[start_ + static_cast<std::size_t>(count_)];
}

void BeaconStore::Commit(std::int64_t number) {
    // When full, the newest lies one past the run, and moving start_ up drops the oldest from slot
    // 1.
    numbers_[start_ + static_cast<std::size_t>(count_)] = number;
    if (Full()) {
        ++start_;
    } else {
        ++count_;
    }
}

}  // namespace hk
