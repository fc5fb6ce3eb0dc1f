#include "loading_sources.h"

#include "beacon_decoder.h"

namespace hk::archive {

namespace {

int HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

constexpr std::size_t kPayloadLength = kBeaconFrameLength - 1;

}  // namespace

std::optional<HeardBeacon> HeardBeaconOf(const BeaconRecord& record) {
    const std::string& hex = record.HexText;
    if (hex.size() != 2 * kPayloadLength) {
        return std::nullopt;
    }
    HeardBeacon beacon{.payload = {}, .rxText = record.RxText};
    beacon.payload.reserve(kPayloadLength);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        beacon.payload.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return beacon;
}

std::vector<LoadingSource> SourcesOfLoading(const Loading& loading) {
    std::vector<LoadingSource> sources;
    // The loading numbers its beacons over all its logs in the order they came, so each log
    // owns the run of numbers its count of beacons takes; a held beacon's number finds its log
    // whichever beacons the store kept (the first, or the newest of a followed log).
    std::vector<std::int64_t> lastNumbers;
    std::int64_t numbered = 0;
    for (const LogOutcome& log : loading.Logs()) {
        sources.push_back({.path = log.path,
                           .inFile = log.inFile,
                           .held = {},
                           .beacons = log.result.counts.beacons});
        numbered += static_cast<std::int64_t>(log.result.counts.beacons);
        lastNumbers.push_back(numbered);
    }
    std::size_t source = 0;
    for (std::int32_t slot = 1; slot <= loading.BeaconCount() && !sources.empty(); ++slot) {
        const std::int64_t number = loading.BeaconNumber(slot);
        while (source + 1 < sources.size() && number > lastNumbers[source]) {
            ++source;
        }
        if (std::optional<HeardBeacon> beacon = HeardBeaconOf(loading.Beacons()[slot])) {
            sources[source].held.push_back(std::move(*beacon));
        }
    }
    return sources;
}

}  // namespace hk::archive
