/*
 * Builds the names of the stored beacon columns that this program expects for an archive version,
 * and compares them with the names an archive reports. A caller runs SqliteBeaconColumnsSql or
 * PostgresBeaconColumnsSql, collects the names the statement returns in column order, and passes
 * them to CheckBeaconColumns with the same version. The check goes position by position, because a
 * column is read by its place. It throws on the first place where the names differ or where one
 * list runs out.
 */
#include "beacon_columns.h"

#include <algorithm>

#include "archive_schema.h"
#include "archive_store.h"
#include "channel_table.h"

namespace hk::archive {

std::vector<std::string> KnownBeaconColumns(int version) {
    std::vector<std::string> names{"id",       "hash",   "frame",  "spacecraft",
                                   "obc_time", "origin", "rx_text"};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::string column = StoredChannelColumn(channel, version);
        // The caption columns of older versions are quoted (no caption of then has a quote).
        if (column.front() == '"') {
            // Drops the first and last character, so a column given as "abc" with its quotes is
            // compared as abc, the bare name an archive reports.
            column = column.substr(1, column.size() - 2);
        }
        names.push_back(std::move(column));
    }
    return names;
}

void CheckBeaconColumns(const std::vector<std::string>& columns, int version,
                        const std::string& shownUrl) {
    const std::vector<std::string> known = KnownBeaconColumns(version);
    // Runs to the longer of the two lists, so a missing or extra column fails too: with 9 archive
    // columns and 10 known, place 9 reports "has no column 10".
    for (std::size_t at = 0; at < std::max(columns.size(), known.size()); ++at) {
        if (at < columns.size() && at < known.size() && columns[at] == known[at]) {
            continue;
        }
        // Counted from 1, as SQL counts a table's columns.
        const std::string number = std::to_string(at + 1);
        const std::string archives =
            at < columns.size() ? "the archive's column " + number + " is \"" + columns[at] + "\""
                                : "the archive has no column " + number;
        const std::string knows = at < known.size() ? "this program knows \"" + known[at] + "\""
                                                    : "this program knows none";
        throw ArchiveError("cannot open the archive " + shownUrl + ": " + archives + ", " + knows +
                           ": it was made by another program or version");
    }
}

std::string SqliteBeaconColumnsSql(int version) {
    return std::string("SELECT name FROM pragma_table_info('") + StoredBeaconsOf(version) + "')";
}

std::string PostgresBeaconColumnsSql(int version) {
    // attnum > 0 skips PostgreSQL's system columns, and NOT attisdropped skips dropped columns,
    // which keep their slot. ORDER BY attnum gives the declared order.
    return std::string("SELECT attname FROM pg_attribute WHERE attrelid = '") +
           StoredBeaconsOf(version) +
           "'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum";
}

}  // namespace hk::archive
