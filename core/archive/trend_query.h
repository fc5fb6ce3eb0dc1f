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

// Buckets of a day or more read the day summaries; shorter ones the beacons themselves, each of
// an archive of `version`. Throws ArchiveError for a channel that does not exist.
TrendPlan PlanTrend(int channel, UnixSeconds from, UnixSeconds to, int buckets, int version);

// The refusal of an archive a newer version of the program made.
std::string ArchiveTooNewMessage(const std::string& shownUrl, int version);

// The beacons a filter passes, in on-board time order: payload, on-board time, the reception
// that first brought each (receive stamp, station, source), and the row's id. The filter's
// values are parameters ?1.. in the order since, until, spacecraft, each only when given.
// Like every query below, of an archive of `version`, read from its stored beacons: the view
// `beacons` may name channels by other captions than this program's.
std::string ReadBeaconsSql(const BeaconFilter& filter, const SqlDialect& dialect, int version);

// The beacons of one spacecraft (?1), then the filter's since and until (?2.., each only when
// given), as frame, on-board time, receive stamp, origin id and id: its dated beacons by
// on-board time alone, as the index of spacecraft and time gives them without sorting, or its
// undated ones by receive stamp and id. Read so, and the few of one time sorted by the reader,
// an archive of any size streams in little memory.
std::string ReadBeaconsOfSpacecraftSql(const BeaconFilter& filter, bool dated, int version);

// Every reception of the beacon with hash ?1 and payload ?2: station, receive stamp, source.
// SQLite's also takes the beacon's spacecraft ?3 and on-board time ?4 (see IdentityOf), by
// which it finds beacons.
std::string StationsOfSql(int version, const SqlDialect& dialect);

// The first and the last on-board time of spacecraft ?1, each found in the index on its own
// (one query asking for both reads every beacon of the spacecraft).
std::string DatedSpanSql(int version);

// The number of beacons kept.
std::string BeaconCountSql(int version);

inline constexpr const char* kSchemaVersionSql =
    "SELECT value FROM archive_info WHERE name = 'schema_version'";

}  // namespace hk::archive
