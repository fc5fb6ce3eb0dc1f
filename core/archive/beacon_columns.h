#pragma once

#include <string>
#include <vector>

namespace hk::archive {

// The columns of the stored beacons (StoredBeaconsOf) of an archive of `version` as this program
// reads them, in order, as they read (unquoted): the beacon's own, then a channel's each, in
// channel order, by key from version 6 on. Captions are no part of them: `beacons`, the view
// that shows the captions, is made again when they change.
std::vector<std::string> KnownBeaconColumns(int version);

// Refuses an archive whose stored beacons have other columns than KnownBeaconColumns: a column
// read by its place would be another channel's values. `columns` are the archive's, in order.
// Throws ArchiveError naming the first that differs.
void CheckBeaconColumns(const std::vector<std::string>& columns, int version,
                        const std::string& shownUrl);

// The statement that gives the names of the stored beacons' columns in order, one a row.
std::string SqliteBeaconColumnsSql(int version);
std::string PostgresBeaconColumnsSql(int version);

}  // namespace hk::archive
