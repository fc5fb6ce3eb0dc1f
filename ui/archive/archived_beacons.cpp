/*
 * Turns stored beacons back into receive-log bytes: each beacon's payload becomes a data frame,
 * preceded by a data frame of its receive text when it has one.
 */
#include "archived_beacons.h"

#include <algorithm>

#include "kiss_framing.h"

namespace hk {

std::vector<std::uint8_t> ReceiveLogOf(std::span<const archive::StoredBeacon> beacons) {
    std::vector<const archive::StoredBeacon*> order;
    order.reserve(beacons.size());
    for (const archive::StoredBeacon& beacon : beacons) {
        order.push_back(&beacon);
    }
    // Pointers are partitioned so the span stays untouched. stable_partition puts beacons without
    // receive text first and keeps the original order within each group.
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
