#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "archive_store.h"
#include "beacon_row.h"
#include "raw_words.h"

namespace hk::archive {

// What the archive writes of a beacon, worked out from its payload.
struct PreparedBeacon {
    BeaconRow row;  // hash, spacecraft, time and values
    RawWords words;
};

// Works out the rows of a batch's beacons on a thread of its own, a bounded way ahead of the
// connection writing them: decoding a beacon takes a tenth of the time writing it does, and
// the two then overlap. The payloads must have been checked (CheckBeaconPayload).
class RowPreparer {
  public:
    explicit RowPreparer(const std::vector<HeardBeacon>& beacons);
    // Stops the thread, however far it got.
    ~RowPreparer();

    RowPreparer(const RowPreparer&) = delete;
    RowPreparer& operator=(const RowPreparer&) = delete;

    // The row of beacon `index`, waiting for it if need be; valid until Next(index + 1) asks
    // for beacons further on. Indexes must be asked for in order.
    const PreparedBeacon& Next(std::size_t index);

  private:
    static constexpr std::size_t kAhead = 1024;
    static constexpr std::size_t kChunk = kAhead / 4;
    // A smaller batch (a live beacon) is prepared as it is asked for: a thread costs more.
    static constexpr std::size_t kThreadFrom = 256;

    void Prepare();

    const std::vector<HeardBeacon>& beacons_;
    std::vector<PreparedBeacon> ring_;
    std::atomic<std::size_t> prepared_{0};  // beacons whose rows are ready
    std::atomic<std::size_t> taken_{0};     // beacons whose rows the writer is done with
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace hk::archive
