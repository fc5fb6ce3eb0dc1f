#include "loading_sources.h"

#include "beacon_decoder.h"

namespace hk::archive {

HeardBeacon HeardBeaconOf(const BeaconRecord& record) {
    return {.payload = {record.Payload.begin(), record.Payload.end()}, .rxText = record.RxText};
}

std::vector<LoadingSource> SourcesOfLoading(const Loading& loading) {
    std::vector<LoadingSource> sources;
    // The loading numbers its beacons over all its logs in the order they came, so each log
    // owns the run of numbers its count of beacons takes; a held beacon's number finds its log
    // whichever beacons the store kept (the first, or the newest of a followed log).
    std::vector<std::int64_t> lastNumbers;
    std::int64_t numbered = 0;
    for (const LogOutcome& log : loading.Logs()) {
        if (!log.reached) {
            continue;  // gave no beacons
        }
        sources.push_back({.path = log.path,
                           .inFile = log.inFile,
                           .held = {},
                           .beacons = log.result.counts.beacons,
                           .readToItsEnd = !log.result.cancelled});
        numbered += static_cast<std::int64_t>(log.result.counts.beacons);
        lastNumbers.push_back(numbered);
    }
    std::size_t source = 0;
    for (std::int32_t slot = 1; slot <= loading.BeaconCount() && !sources.empty(); ++slot) {
        const std::int64_t number = loading.BeaconNumber(slot);
        while (source + 1 < sources.size() && number > lastNumbers[source]) {
            ++source;
        }
        sources[source].held.push_back(HeardBeaconOf(loading.Beacons()[slot]));
    }
    return sources;
}

}  // namespace hk::archive
