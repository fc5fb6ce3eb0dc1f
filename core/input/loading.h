#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "beacon_record.h"
#include "beacon_store.h"
#include "failure.h"
#include "field_readers.h"
#include "frame_processor.h"

namespace hk {

inline constexpr int kStoreCapacity = 1000;

struct ReadOptions {
    // Keep the time-stamp and frame lists (the window does; a streaming decoder does not).
    bool keepLists = true;
    // Put decoded beacons into the store (capped at its capacity).
    bool storeBeacons = true;
    // Read pipes and devices too, waiting for their bytes (the batch decoder does); otherwise
    // such a log is refused (Cause::NotRegularFile), as the window must never wait on one.
    bool readSpecialFiles = false;
    // Whether a beacon's record holds its channels: a summary needs only its receive stamp
    // and address.
    bool decodeChannels = true;
};

struct ReadCounts {
    std::uint64_t bytes = 0;
    std::uint64_t frames = 0;
    std::uint64_t timeStamps = 0;
    std::uint64_t beacons = 0;
    // Frames longer than kMaxFrameContent: listed in part, never examined further.
    std::uint64_t oversizeFrames = 0;

    ReadCounts& operator+=(const ReadCounts& other) {
        bytes += other.bytes;
        frames += other.frames;
        timeStamps += other.timeStamps;
        beacons += other.beacons;
        oversizeFrames += other.oversizeFrames;
        return *this;
    }
};

struct ReadResult {
    ReadCounts counts;
    // Why the file could not be opened or read whole. Cause::CutShort: the log became shorter
    // than it was seen to be while it was read (as by logrotate's copytruncate); what was read
    // before stands.
    std::optional<Failure> failure;
    bool cancelled = false;

    bool ok() const { return !failure && !cancelled; }
    bool CutShort() const { return failure && failure->cause == Cause::CutShort; }
    // For messages: the failure's text, or nothing.
    std::string FailureText() const { return hk::FailureText(failure); }
};

// A log of the loading and what came of reading it.
struct LogOutcome {
    std::string path;
    ReadResult result;
    // False for a log the reading never came to, as it ended at an earlier one.
    bool reached = true;
    // False for frames of a server that were not recorded: path is then HOST:PORT, no file
    // holds them, and only the beacons the loading keeps are left of them.
    bool inFile = true;
};

// The logs read as one loading, in order, and the beacons they gave: what both programs read
// into, and what every view and writer takes its data from. One reader serves every loading
// of a run, so the receive stamp carries into the next log and the next loading, as a logger's
// stamp dates whatever follows it.
class Loading {
  public:
    explicit Loading(ReadOptions options = {}) : options_(options), reader_(options.keepLists) {}

    // A new loading: no logs and an empty store that takes beacons by the rule. Earlier slots
    // keep their contents but are no longer counted, so nothing shows or writes them.
    void Begin(StoreRule rule = StoreRule::FirstCome);
    // From now on a full store takes beacons by this rule (a loading that is followed keeps
    // its newest); what was held or not stored before stays so.
    void SetStoreRule(StoreRule rule) { rule_ = rule; }
    StoreRule storeRule() const { return rule_; }

    // The log about to be read joins the loading; the reading fills in its outcome.
    LogOutcome& AddLog(std::string path);
    std::span<const LogOutcome> Logs() const { return logs_; }
    std::vector<std::string> LogPaths() const;
    // The last log the reading came to, or nullptr before any.
    const std::string* LastLog() const;
    // The last log that was read in full, or nullptr when none was: outputs are named after it,
    // as it is the last whose beacons they hold.
    const std::string* LastLogRead() const;
    // The outcome of the last log the reading came to, or nullptr before any: a log that grows
    // is read on into it.
    LogOutcome* LastLogOutcome();

    // Decodes a beacon of the frame just examined into the store's next slot, or into a record
    // of its own once the store is full or keeps nothing; valid until the next beacon.
    const BeaconRecord& AddBeacon(PayloadBytes payload);
    // Whether the next beacon would go into the store; one that would not and that nobody
    // looks at is only counted (NoteBeaconNotStored), as decoding it shows nothing.
    bool StoresNextBeacon() const;
    void NoteBeaconNotStored();

    // The store, slots numbered 1..kStoreCapacity; only 1..BeaconCount() belong to the loading.
    const BeaconStore& Beacons() const { return beacons_; }
    std::int32_t BeaconCount() const { return beacons_.Count(); }
    std::span<const BeaconRecord> StoredBeacons() const;
    // Beacons of this loading that found the store full.
    std::int32_t BeaconsNotStored() const { return beaconsNotStored_; }
    // Beacons that were held and gave way to newer ones (StoreRule::Newest).
    std::int64_t BeaconsGivenWay() const { return beaconsGivenWay_; }
    // Every beacon of the loading: held, not stored and given way. The beacons are numbered
    // from 1 in the order they came, over all its logs, as opening the same logs again
    // numbers them.
    std::int64_t BeaconsInLoading() const {
        return BeaconCount() + beaconsNotStored_ + beaconsGivenWay_;
    }
    // The number in the loading of the beacon in a held slot, else 0.
    std::int64_t BeaconNumber(int slot) const { return beacons_.NumberAt(slot); }
    // Whether the held beacons are not simply the loading's first ones (the slot is then not
    // the beacon's number).
    bool HoldsOtherThanTheFirst() const {
        return BeaconCount() > 0 && BeaconNumber(BeaconCount()) != BeaconCount();
    }

    const ReadOptions& options() const { return options_; }
    FrameProcessor& reader() { return reader_; }
    const FrameContext& frame() const { return reader_.context(); }

  private:
    ReadOptions options_;
    FrameProcessor reader_;
    std::vector<LogOutcome> logs_;
    StoreRule rule_ = StoreRule::FirstCome;
    BeaconStore beacons_{kStoreCapacity};
    std::int32_t beaconsNotStored_ = 0;
    std::int64_t beaconsGivenWay_ = 0;
    // Beacons that go to no slot are decoded here, reusing its room.
    BeaconRecord unstored_;
};

}  // namespace hk
