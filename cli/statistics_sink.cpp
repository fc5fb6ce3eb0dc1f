/*
 * Adds every beacon to per-sender statistics; End writes them once as a CSV text.
 */
#include "statistics_sink.h"

#include "statistics_csv.h"

namespace hk::cli {

void StatisticsSink::OnBeacon(const BeaconRecord& record, std::uint64_t index, const std::string&) {
    statistics_.Add(record, index);
}

void StatisticsSink::End() { target().Write(StatisticsCsvText(statistics_)); }

}  // namespace hk::cli
