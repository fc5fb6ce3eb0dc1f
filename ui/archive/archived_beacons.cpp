#include "archived_beacons.h"

#include <algorithm>

#include "beacon_decoder.h"
#include "kiss_framing.h"

namespace hk {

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

std::optional<archive::HeardBeacon> HeardBeaconOf(const BeaconRecord& record) {
    const std::string& hex = record.HexText;
    if (hex.size() != 2 * kPayloadLength) {
        return std::nullopt;
    }
    archive::HeardBeacon beacon{.payload = {}, .rxText = record.RxText};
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

std::vector<archive::BeaconBatch> BatchesOfLoading(const Loading& loading,
                                                   const std::string& station) {
    std::vector<archive::BeaconBatch> batches;
    const std::span<const BeaconRecord> stored = loading.StoredBeacons();
    std::size_t next = 0;
    // Beacons are stored in the order of their logs; only the last logs' beacons may have found
    // the store full, so each log's count of beacons takes its share of the store in turn.
    for (const LogOutcome& log : loading.Logs()) {
        archive::BeaconBatch batch{.station = station, .source = log.path, .beacons = {}};
        const std::size_t end =
            std::min<std::size_t>(stored.size(), next + log.result.counts.beacons);
        for (; next < end; ++next) {
            if (std::optional<archive::HeardBeacon> beacon = HeardBeaconOf(stored[next])) {
                batch.beacons.push_back(std::move(*beacon));
            }
        }
        if (!batch.beacons.empty()) {
            batches.push_back(std::move(batch));
        }
    }
    return batches;
}

std::vector<std::uint8_t> ReceiveLogOf(std::span<const archive::StoredBeacon> beacons) {
    std::vector<const archive::StoredBeacon*> order;
    order.reserve(beacons.size());
    for (const archive::StoredBeacon& beacon : beacons) {
        order.push_back(&beacon);
    }
    std::stable_partition(order.begin(), order.end(), [](const archive::StoredBeacon* beacon) {
        return beacon->rxText.empty();
    });
    std::vector<std::uint8_t> log;
    for (const archive::StoredBeacon* beacon : order) {
        if (!beacon->rxText.empty()) {
            const auto* text = reinterpret_cast<const std::uint8_t*>(beacon->rxText.data());
            AppendDataFrame(std::span(text, beacon->rxText.size()), log);
        }
        AppendDataFrame(beacon->payload, log);
    }
    return log;
}

}  // namespace hk
