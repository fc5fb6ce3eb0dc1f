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

// Works out the rows of a batch's beacons. When most are expected to be new, on a thread of
// its own, a bounded way ahead of the connection writing them: decoding a beacon takes a
// tenth of the time writing it does, and the two then overlap. Otherwise only as asked for: a
// beacon the archive holds needs only its identity. The payloads must have been checked
// (CheckBeaconPayload).
class RowPreparer {
  public:
    RowPreparer(const std::vector<HeardBeacon>& beacons, bool mostlyNew);
    // Stops the thread, however far it got.
    ~RowPreparer();

    RowPreparer(const RowPreparer&) = delete;
    RowPreparer& operator=(const RowPreparer&) = delete;

    // What finds beacon `index` in an archive (see IdentityOf), waiting for it if need be;
    // valid until the next call. Indexes must be asked for in order, each once.
    const BeaconRow& Identity(std::size_t index);
    // The row of the beacon whose identity was asked for last; valid until the next Identity.
    const PreparedBeacon& Row();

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
    // Of the beacon asked for last.
    std::size_t current_ = 0;
    bool rowMade_ = false;
};

}  // namespace hk::archive
