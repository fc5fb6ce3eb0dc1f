#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_schema.h"
#include "archive_store.h"

namespace hk::archive {

// How a trend is asked of the database: SQL whose parameter ?1 is the spacecraft and ?2.. the
// numbers, giving rows of bucket number, count, min, max and mean.
struct TrendPlan {
    bool empty = true;  // nothing to ask: an empty range or no bucket
    std::string sql;
    std::vector<std::int64_t> numbers;
    UnixSeconds start = 0;
    std::int64_t span = 0;     // seconds from start to the end of the last bucket
    std::int64_t buckets = 0;  // the span divides into this many buckets

    TrendBucket Bucket(std::int64_t number, std::int64_t count, double min, double max,
                       double mean) const;
};

// Buckets of a day or more read the day summaries; shorter ones the beacons themselves.
// Throws ArchiveError for a channel that does not exist.
TrendPlan PlanTrend(int channel, UnixSeconds from, UnixSeconds to, int buckets);

// The refusal of an archive a newer version of the program made.
std::string ArchiveTooNewMessage(const std::string& shownUrl, int version);

// The beacons a filter passes, in on-board time order: payload, on-board time, the reception
// that first brought each (receive stamp, station, source), and the row's id. The filter's
// values are parameters ?1.. in the order since, until, spacecraft, each only when given.
std::string ReadBeaconsSql(const BeaconFilter& filter, const SqlDialect& dialect);

// Every reception of the beacon with hash ?1 and payload ?2: station, receive stamp, source.
inline constexpr const char* kStationsOfSql =
    "SELECT o.station, r.rx_text, o.source FROM beacons b "
    "JOIN receptions r ON r.beacon = b.id JOIN origins o ON o.id = r.origin "
    "WHERE b.hash = ?1 AND b.frame = ?2 ORDER BY r.rx_text, o.station, o.source";

// The first and the last on-board time of spacecraft ?1, each found in the index on its own
// (one query asking for both reads every beacon of the spacecraft).
inline constexpr const char* kDatedSpanSql =
    "SELECT (SELECT min(obc_time) FROM beacons WHERE spacecraft = ?1), "
    "(SELECT max(obc_time) FROM beacons WHERE spacecraft = ?1)";

inline constexpr const char* kSchemaVersionSql =
    "SELECT value FROM archive_info WHERE name = 'schema_version'";

}  // namespace hk::archive
