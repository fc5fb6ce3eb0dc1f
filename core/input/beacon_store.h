#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "beacon_record.h"

namespace hk {

// How a full store takes the next beacon.
enum class StoreRule {
    // The first beacons stay; later ones are counted as not stored (logs opened by the user).
    FirstCome,
    // The oldest beacon held gives way to the newest (a live view, connected or following).
    Newest,
};

// The store's slots, numbered 1..capacity, holding the beacons of a loading in the order they
// came, each with its number in the loading. When the oldest gives way the others move down a
// slot: slot 1 is always the oldest held, and the held beacons lie one after the other in
// memory, so that views and writers take them as one span.
class BeaconStore {
  public:
    explicit BeaconStore(int capacity);

    int size() const { return capacity_; }
    bool Contains(int slot) const { return slot >= 1 && slot <= capacity_; }
    // Slots past Count() keep what they held before and belong to no loading. Reaching outside
    // 1..size() throws std::out_of_range: such a slot does not exist.
    const BeaconRecord& operator[](int slot) const;
    // The first count slots, for reading them in order.
    std::span<const BeaconRecord> First(int count) const;

    int Count() const { return count_; }
    bool Full() const { return count_ == capacity_; }
    // The number in the loading of the beacon in a held slot (1..Count()), else 0.
    std::int64_t NumberAt(int slot) const;
    // The slot holding the beacon with this number, or 0 when none does.
    int SlotOf(std::int64_t number) const;

    // Nothing held; the slots keep their contents until overwritten.
    void Clear();
    // Where the next beacon is decoded: the slot after the newest, or when the store is full a
    // place that takes the newest once Commit lets the oldest give way.
    BeaconRecord& Room();
    // The beacon decoded into Room() is held, with its number in the loading.
    void Commit(std::int64_t number);

  private:
    std::size_t Index(int slot) const;

    int capacity_;
    // Made when the first beacon is stored (a run that stores none never needs them), then
    // twice the capacity: the held beacons slide up as the oldest give way and are moved back
    // to the start only when they reach the end, once every capacity beacons.
    std::vector<BeaconRecord> items_;
    std::vector<std::int64_t> numbers_;
    std::size_t start_ = 0;
    int count_ = 0;
};

}  // namespace hk
