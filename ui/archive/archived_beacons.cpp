#include "archived_beacons.h"

#include <algorithm>

#include "beacon_decoder.h"
#include "kiss_framing.h"

namespace hk {

archive::HeardBeacon HeardBeaconOf(const BeaconRecord& record) {
    return {.payload = {record.Payload.begin(), record.Payload.end()}, .rxText = record.RxText};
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
            batch.beacons.push_back(HeardBeaconOf(stored[next]));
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
