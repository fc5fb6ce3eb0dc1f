#pragma once

#include <string>
#include <vector>

namespace hk::archive {

// The columns of `beacons` as this program reads them, in order, as they read (unquoted): the
// beacon's own, then a channel's each, in channel order.
const std::vector<std::string>& KnownBeaconColumns();

// Refuses an archive whose `beacons` has other columns than KnownBeaconColumns: a column read
// by its place would be another channel's values. `columns` are the archive's, in order.
// Throws ArchiveError naming the first that differs.
void CheckBeaconColumns(const std::vector<std::string>& columns, const std::string& shownUrl);

// The statement that gives the names of `beacons`' columns in order, one a row.
inline constexpr const char* kSqliteBeaconColumnsSql =
    "SELECT name FROM pragma_table_info('beacons')";
inline constexpr const char* kPostgresBeaconColumnsSql =
    "SELECT attname FROM pg_attribute WHERE attrelid = 'beacons'::regclass AND attnum > 0 AND "
    "NOT attisdropped ORDER BY attnum";

}  // namespace hk::archive
