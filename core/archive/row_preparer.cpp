/*
 * Turns each beacon payload of a batch into its archive row and raw words, either on demand or on
 * a producer thread that fills a ring of slots ahead of the writer. The writer calls Identity for
 * each index in order, then Row if it needs the full row. The threads share progress only through
 * prepared_ and taken_, each announced a kChunk at a time, and stopping_ ends the producer early.
 */
#include "row_preparer.h"

namespace hk::archive {

namespace {

void PrepareOne(std::span<const std::uint8_t> payload, PreparedBeacon& prepared) {
    RowOf(payload, PayloadHash(payload), prepared.row);
    PackRawWords(payload, prepared.words);
}

}  // namespace

RowPreparer::RowPreparer(const std::vector<HeardBeacon>& beacons, bool mostlyNew)
    : beacons_(beacons), ring_(mostlyNew && beacons.size() >= kThreadFrom ? kAhead : 1) {
    if (ring_.size() > 1) {
        thread_ = std::thread([this] { Prepare(); });
    }
}

RowPreparer::~RowPreparer() {
    if (thread_.joinable()) {
        stopping_.store(true);
        // Raising taken_ to the batch size releases the producer's wait, since every index is
        // below it plus the ring size; the producer then sees stopping_ and returns.
        taken_.store(beacons_.size());
        taken_.notify_one();
        thread_.join();
    }
}

const BeaconRow& RowPreparer::Identity(std::size_t index) {
    current_ = index;
    if (!thread_.joinable()) {
        rowMade_ = false;
        const auto& payload = beacons_.at(index).payload;
        // Only the identity is made here; Row completes the row later from the hash stored now.
        IdentityOf(payload, PayloadHash(payload), ring_[0].row);
        return ring_[0].row;
    }
    // Done with those before: the thread may now fill their places. Said a chunk at a time,
    // so that the two threads do not wake each other for every beacon.
    if (index % kChunk == 0) {
        taken_.store(index, std::memory_order_release);
        taken_.notify_one();
    }
    for (std::size_t ready = prepared_.load(std::memory_order_acquire); ready <= index;
         ready = prepared_.load(std::memory_order_acquire)) {
        prepared_.wait(ready, std::memory_order_acquire);
    }
    return ring_[index % ring_.size()].row;
}

const PreparedBeacon& RowPreparer::Row() {
    PreparedBeacon& prepared = ring_[current_ % ring_.size()];
    if (!thread_.joinable() && !rowMade_) {
        const auto& payload = beacons_.at(current_).payload;
        RowOf(payload, prepared.row.hash, prepared.row);
        PackRawWords(payload, prepared.words);
        rowMade_ = true;
    }
    return prepared;
}

void RowPreparer::Prepare() {
    for (std::size_t index = 0; index < beacons_.size(); ++index) {
        // Wait until the row `ring_.size()` places back is taken.
        for (std::size_t taken = taken_.load(std::memory_order_acquire);
             index >= taken + ring_.size(); taken = taken_.load(std::memory_order_acquire)) {
            taken_.wait(taken, std::memory_order_acquire);
        }
        if (stopping_.load()) {
            return;
        }
        PrepareOne(beacons_[index].payload, ring_[index % ring_.size()]);
        prepared_.store(index + 1, std::memory_order_release);
        if ((index + 1) % kChunk == 0 || index + 1 == beacons_.size()) {
            prepared_.notify_one();
        }
    }
}

}  // namespace hk::archive
