/*
 * Records the logs of one loading and sends each decoded beacon either into the store or into one
 * spare record. AddBeacon first asks StoresNextBeacon, decodes the header with the reader's latest
 * receive stamp, then commits the slot with the beacon's number or counts the beacon as not
 * stored. Begin resets the logs, store and counters but not the reader, so the receive stamp
 * carries over.
 */
#include "loading.h"

#include <algorithm>

#include "beacon_decoder.h"

namespace hk {

void Loading::Begin(StoreRule rule) {
    logs_.clear();
    rule_ = rule;
    beacons_.Clear();
    beaconsNotStored_ = 0;
    beaconsGivenWay_ = 0;
}

LogOutcome& Loading::AddLog(std::string path) {
    // emplace_back may reallocate, so a reference returned by an earlier AddLog can become
    // invalid.
    return logs_.emplace_back(LogOutcome{.path = std::move(path), .result = {}});
}

std::vector<std::string> Loading::LogPaths() const {
    std::vector<std::string> paths;
    paths.reserve(logs_.size());
    for (const LogOutcome& log : logs_) {
        paths.push_back(log.path);
    }
    return paths;
}

const std::string* Loading::LastLog() const {
    const auto reached = std::find_if(logs_.rbegin(), logs_.rend(),
                                      [](const LogOutcome& log) { return log.reached; });
    return reached == logs_.rend() ? nullptr : &reached->path;
}

LogOutcome* Loading::LastLogOutcome() {
    const auto reached = std::find_if(logs_.rbegin(), logs_.rend(),
                                      [](const LogOutcome& log) { return log.reached; });
    return reached == logs_.rend() ? nullptr : &*reached;
}

const std::string* Loading::LastLogRead() const {
    const auto read = std::find_if(logs_.rbegin(), logs_.rend(), [](const LogOutcome& log) {
        // Unlike LastLog, this skips a log that failed or was cancelled.
        return log.reached && log.result.ok();
    });
    return read == logs_.rend() ? nullptr : &read->path;
}

bool Loading::StoresNextBeacon() const {
    // Under Newest a full store still takes the beacon, and the oldest gives way; under FirstCome
    // the beacon is only counted.
    return options_.storeBeacons && (!beacons_.Full() || rule_ == StoreRule::Newest);
}

void Loading::NoteBeaconNotStored() {
    // With storing off nothing is counted here, so BeaconsInLoading stays at 0.
    if (options_.storeBeacons) {
        ++beaconsNotStored_;
    }
}

const BeaconRecord& Loading::AddBeacon(PayloadBytes payload) {
    const bool stored = StoresNextBeacon();
    BeaconRecord& record = stored ? beacons_.Room() : unstored_;
    DecodeBeaconHeader(payload, frame().LastRxStamp, record);
    record.RxMilliseconds = frame().LastRxMilliseconds;
    if (options_.decodeChannels) {
        DecodeBeaconChannels(payload, record);
    }
    if (stored) {
        // The number is taken before Commit: with 10 held, 2 not stored and 0 given way, this
        // beacon is 13.
        const std::int64_t number = BeaconsInLoading() + 1;
        // Full is read before Commit, while the oldest still counts as held; Commit then leaves
        // the count unchanged, so BeaconsInLoading still rises by one.
        if (beacons_.Full()) {
            ++beaconsGivenWay_;
        }
        beacons_.Commit(number);
    } else {
        NoteBeaconNotStored();
    }
    return record;
}

std::span<const BeaconRecord> Loading::StoredBeacons() const {
    return beacons_.First(beacons_.Count());
}

}  // namespace hk
