#include "beacon_columns.h"

#include <algorithm>

#include "archive_schema.h"
#include "archive_store.h"
#include "channel_table.h"

namespace hk::archive {

const std::vector<std::string>& KnownBeaconColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names{"id",       "hash",   "frame",  "spacecraft",
                                       "obc_time", "origin", "rx_text"};
        for (int channel = 0; channel < kChannelCount; ++channel) {
            names.push_back(ChannelColumnName(channel));
        }
        return names;
    }();
    return columns;
}

void CheckBeaconColumns(const std::vector<std::string>& columns, const std::string& shownUrl) {
    const std::vector<std::string>& known = KnownBeaconColumns();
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

}  // namespace hk::archive
