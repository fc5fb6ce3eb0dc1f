#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hk::archive {

// Version 1 kept beacons and receptions; version 2 added hour summaries of every channel;
// version 3 keeps day summaries instead (a tenth of the size: passes are sparse in a day);
// version 4 keeps SQLite's channel fields as raw words, their values computed when read, and
// one day summary row a spacecraft and day (a row a channel made a day's summaries outnumber
// its beacons when passes are days apart); version 5 adds the table `channels`, the channel
// table's numbers, captions and units for queries to join; version 6 names the stored channel
// columns by the channels' keys, which never change, and keeps the captions in views only, so
// that a reworded caption needs no more than the views made again; version 7 drops SQLite's
// index of the payload hash, whose random keys had every batch write its every page again, and
// finds a beacon through the index of spacecraft and on-board time, which the payload decides
// too and which grows at its end.
inline constexpr int kSchemaVersion = 7;

// The first version whose stored columns are named by key.
inline constexpr int kFirstKeyedVersion = 6;

// The oldest version read as it is: what came after it serves queries of the user's own, so
// reading never writes such an archive (nor needs to be allowed to); an older one is brought
// up to date even to be read. Such an archive is read by its own version's names of the columns
// (see StoredChannelColumn).
inline constexpr int kOldestVersionReadAsItIs = 4;

// The schema version kept in archive_info: a whole number from 1 on, in plain digits. Throws
// ArchiveError for any other text: an archive whose version cannot be read is neither made
// again nor upgraded.
int SchemaVersionOf(std::string_view text, const std::string& shownUrl);

// The span of one summary row.
inline constexpr std::int64_t kSummarySeconds = 86400;

// Where the two engines' SQL differs; everything else is written once.
struct SqlDialect {
    const char* idColumn;      // an id numbered by the database
    const char* bytesType;     // the payload bytes
    const char* realType;      // a channel value
    const char* withoutRowId;  // for tables that are only their key
    const char* smaller;       // the smaller of two values
    const char* larger;        // the larger of two values
    // How a beacon's bytes are kept once (none: SQLite writes one batch at a time and compares
    // the bytes of beacons of equal spacecraft and on-board time itself).
    const char* beaconKey;
    // The table beacons are written to. SQLite keeps raw words there (see raw_words.h) and
    // its view `beacon_rows` computes the channel values from them; PostgreSQL keeps the
    // values in its table `beacon_rows`. Either way `beacon_rows` reads the same, a channel
    // column by key, and the view `beacons` over it by caption.
    const char* beaconsTable;
    bool valuesFromRawWords;
    // PostgreSQL's own settings of the tables (PostgresTuningStatements), made with a new
    // archive and by any upgrade.
    bool tuned;
    // Sorts texts byte by byte, as SQLite always does; PostgreSQL's default follows the
    // database's language.
    const char* byteOrder;
};

inline constexpr SqlDialect kSqliteDialect{"INTEGER PRIMARY KEY",
                                           "BLOB",
                                           "REAL",
                                           " WITHOUT ROWID",
                                           "min",
                                           "max",
                                           nullptr,
                                           "beacon_words",
                                           true,
                                           false,
                                           ""};
inline constexpr SqlDialect kPostgresDialect{"BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
                                             "BYTEA",
                                             "DOUBLE PRECISION",
                                             "",
                                             "LEAST",
                                             "GREATEST",
                                             "ALTER TABLE beacon_rows ADD UNIQUE (hash, frame)",
                                             "beacon_rows",
                                             false,
                                             true,
                                             " COLLATE \"C\""};

// Where an archive of `version` keeps its beacons with a column a channel: `beacon_rows` by
// key from version 6 on, `beacons` by the captions of then before.
const char* StoredBeaconsOf(int version);

// A channel's column in StoredBeaconsOf(version), as SQL names it: its key, or before version 6
// the caption column of then.
std::string StoredChannelColumn(int channel, int version);

// "c1, c2, ..." of every StoredChannelColumn, in channel order.
std::string StoredChannelColumnList(int version);

// The view `beacons`' column of a channel, quoted: its caption, with " #2", " #3"... after a
// caption that an earlier channel has too.
const std::string& ChannelColumn(int channel);
// The same as it reads, without the quotes.
std::string ChannelColumnName(int channel);

// The table beacons are written to, of the current version, under `name`, without indexes.
std::string CreateBeaconsTableSql(const SqlDialect& dialect, std::string_view name);

// The receptions table under `name`.
std::string CreateReceptionsSql(const SqlDialect& dialect, std::string_view name);

// SQLite's view `beacon_rows`: the raw words' rows with every channel's value computed, named
// by key.
std::string CreateKeyedViewSql();

// The view `beacons`: `beacon_rows` with each channel column named by its caption, for queries
// of the user's own.
std::string CreateBeaconsViewSql();

// The beacons table's indexes.
std::vector<std::string> BeaconIndexStatements(const SqlDialect& dialect);

// The view `beacon_values`: one row a channel value, the channel named as in `beacons`.
std::string CreateValuesViewSql();

// The rows of the table `channels` as this program has them, in the order kChannelsRowsSql
// gives them: number, key, caption, unit ("" when it has none) and the name of its column in
// `beacons` and of its channel in `beacon_values`.
std::vector<std::vector<std::string>> ChannelsRows();
inline constexpr const char* kChannelsRowsSql =
    "SELECT number, key, caption, unit, column_name FROM channels ORDER BY number";

// Makes the views named by caption (`beacons`, `beacon_values`) and the rows of `channels`
// again from this program's captions: what a caption reworded since the archive was made
// needs, as no stored column is named by caption.
std::vector<std::string> CaptionViewStatements();

// The statements that make an empty archive of the current version, in order.
std::vector<std::string> CreateSchemaStatements(const SqlDialect& dialect);

// PostgreSQL's settings of the tables of an archive of `version`, which only make adding faster
// (an archive without them is read and added to all the same); each may be made again.
std::vector<std::string> PostgresTuningStatements(int version);

// The statements that bring an archive of an older version to the current one, in order: one
// step a version, each followed by setting the version it reached, the same steps for both
// engines. Run in one transaction. SQLite's need the function of AddRawWordFunction.
std::vector<std::string> UpgradeStatements(const SqlDialect& dialect, int fromVersion);

// What makes an archive of `version` (0: a new one) the current one; nothing when it is.
std::vector<std::string> StatementsToCurrent(const SqlDialect& dialect, int version);

// The columns of the days table that summarise a channel.
struct DayColumns {
    std::string least;
    std::string greatest;
    std::string sum;
};
// By key from version 6 on (lo_<key>, hi_<key>, total_<key>), by number before.
DayColumns DayColumnsOf(int channel, int version);

// The upsert of one day summary row: parameters spacecraft, day, count, then each channel's
// least, greatest and sum in channel order.
std::string AddDaySummarySql(const SqlDialect& dialect);
// The same of every row of `table`, whose columns are the days table's.
std::string AddDaySummariesFromSql(const SqlDialect& dialect, std::string_view table);

// Numbered parameters "?1".."?N" as PostgreSQL writes them ("$1".."$N").
std::string WithDollarParameters(std::string sql);

}  // namespace hk::archive
