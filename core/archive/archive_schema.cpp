#include "archive_schema.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

#include "archive_store.h"
#include "channel_table.h"
#include "raw_words.h"
#include "version5_columns.h"

namespace hk::archive {

namespace {

std::string QuotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string QuotedLiteral(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

std::array<std::string, kChannelCount> MakeChannelColumns() {
    std::array<std::string, kChannelCount> columns;
    std::map<std::string, int> seen;
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        std::string caption(kChannels[channel].caption);
        // Column names are compared without case in SQLite.
        std::string key;
        for (const char c : caption) {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const int count = ++seen[key];
        if (count > 1) {
            caption += " #" + std::to_string(count);
        }
        columns[channel] = QuotedIdentifier(caption);
    }
    return columns;
}

// The table `channels` as version 5 made it, and the column version 6 adds to it; a new
// archive makes it the same way, so that its columns are in the same order.
constexpr const char* kCreateVersion5ChannelsSql =
    "CREATE TABLE channels (number INTEGER PRIMARY KEY, caption TEXT NOT NULL, "
    "unit TEXT NOT NULL, column_name TEXT NOT NULL)";
constexpr const char* kAddChannelsKeySql =
    "ALTER TABLE channels ADD COLUMN key TEXT NOT NULL DEFAULT ''";

// The day summaries of beacons already kept, in an archive of `version`.
std::string FillDaysFromBeaconsSql(int version) {
    const std::string day =
        "(obc_time / " + std::to_string(kSummarySeconds) + ") * " + std::to_string(kSummarySeconds);
    std::string columns = "spacecraft, day, n";
    std::string values = "spacecraft, " + day + ", count(*)";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const DayColumns names = DayColumnsOf(channel, version);
        const std::string value = StoredChannelColumn(channel, version);
        columns += ", " + names.least + ", " + names.greatest + ", " + names.sum;
        values += ", min(" + value + "), max(" + value + "), sum(" + value + ")";
    }
    return "INSERT INTO days (" + columns + ") SELECT " + values + " FROM " +
           StoredBeaconsOf(version) + " WHERE obc_time IS NOT NULL GROUP BY spacecraft, " + day;
}

// One row a spacecraft and day, under `name`; a plain table, as its rows are wide.
std::string CreateDaysSql(const SqlDialect& d, int version, std::string_view name = "days") {
    std::string sql = "CREATE TABLE " + std::string(name) +
                      " (spacecraft TEXT NOT NULL, day BIGINT NOT NULL, n BIGINT NOT NULL";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const DayColumns names = DayColumnsOf(channel, version);
        for (const std::string* name : {&names.least, &names.greatest, &names.sum}) {
            sql += ", " + *name + " " + d.realType;
        }
    }
    return sql + ", PRIMARY KEY (spacecraft, day))";
}

}  // namespace

// One row a channel value: time, spacecraft, channel (its column in `beacons`), value; for
// queries that name the channel as data, as a dashboard's variable does. Read from
// `beacon_rows`, so that it needs no more than the captions of `beacons`.
std::string CreateValuesViewSql() {
    std::string sql = "CREATE VIEW beacon_values AS ";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (channel > 0) {
            sql += " UNION ALL ";
        }
        sql += "SELECT obc_time AS time, spacecraft, " + QuotedLiteral(ChannelColumnName(channel)) +
               " AS channel, " + StoredChannelColumn(channel, kSchemaVersion) +
               " AS value FROM beacon_rows";
    }
    return sql;
}

std::vector<std::vector<std::string>> ChannelsRows() {
    std::vector<std::vector<std::string>> rows;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const Channel& row = kChannels[static_cast<std::size_t>(channel)];
        rows.push_back({std::to_string(channel), std::string(row.key), std::string(row.caption),
                        std::string(row.unit), ChannelColumnName(channel)});
    }
    return rows;
}

std::vector<std::string> CaptionViewStatements() {
    std::string values;
    for (const std::vector<std::string>& row : ChannelsRows()) {
        values += std::string(values.empty() ? "" : ", ") + "(" + row[0];
        for (std::size_t field = 1; field < row.size(); ++field) {
            values += ", " + QuotedLiteral(row[field]);
        }
        values += ")";
    }
    return {
        "DROP VIEW IF EXISTS beacon_values",
        "DROP VIEW IF EXISTS beacons",
        CreateBeaconsViewSql(),
        CreateValuesViewSql(),
        "DELETE FROM channels",
        "INSERT INTO channels (number, key, caption, unit, column_name) VALUES " + values,
    };
}

std::string ChannelColumnName(int channel) {
    const std::string& quoted = ChannelColumn(channel);
    std::string name;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        name += quoted[i];
        if (quoted[i] == '"') {
            ++i;
        }
    }
    return name;
}

const std::string& ChannelColumn(int channel) {
    static const std::array<std::string, kChannelCount> columns = MakeChannelColumns();
    return columns.at(static_cast<std::size_t>(channel));
}

const char* StoredBeaconsOf(int version) {
    return version >= kFirstKeyedVersion ? "beacon_rows" : "beacons";
}

std::string StoredChannelColumn(int channel, int version) {
    if (version >= kFirstKeyedVersion) {
        return std::string(kChannels.at(static_cast<std::size_t>(channel)).key);
    }
    return Version5ChannelColumn(channel);
}

std::string StoredChannelColumnList(int version) {
    std::string list;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        list += (channel > 0 ? ", " : "") + StoredChannelColumn(channel, version);
    }
    return list;
}

std::string CreateBeaconsTableSql(const SqlDialect& d, std::string_view name) {
    std::string sql = "CREATE TABLE " + std::string(name) + " (id " + d.idColumn +
                      ", hash BIGINT NOT NULL, frame " + d.bytesType +
                      " NOT NULL, spacecraft TEXT NOT NULL, obc_time BIGINT, "
                      "origin BIGINT NOT NULL REFERENCES origins (id), rx_text TEXT NOT NULL";
    if (d.valuesFromRawWords) {
        for (int word = 0; word < kRawWordCount; ++word) {
            sql += ", " + RawWordColumn(word) + " INTEGER NOT NULL";
        }
    } else {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            sql += ", " + StoredChannelColumn(channel, kSchemaVersion) + " " + d.realType;
        }
    }
    return sql + ")";
}

std::string CreateReceptionsSql(const SqlDialect& d, std::string_view name) {
    return "CREATE TABLE " + std::string(name) + " (beacon BIGINT NOT NULL REFERENCES " +
           d.beaconsTable +
           " (id), origin BIGINT NOT NULL REFERENCES origins (id), rx_text TEXT NOT NULL, "
           "PRIMARY KEY (beacon, origin, rx_text))" +
           d.withoutRowId;
}

std::string CreateKeyedViewSql() {
    std::string sql =
        "CREATE VIEW beacon_rows AS SELECT id, hash, frame, spacecraft, obc_time, origin, rx_text";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        sql +=
            ", " + ChannelValueSql(channel) + " AS " + StoredChannelColumn(channel, kSchemaVersion);
    }
    return sql + " FROM " + kSqliteDialect.beaconsTable;
}

std::string CreateBeaconsViewSql() {
    std::string sql =
        "CREATE VIEW beacons AS SELECT id, hash, frame, spacecraft, obc_time, origin, rx_text";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        sql +=
            ", " + StoredChannelColumn(channel, kSchemaVersion) + " AS " + ChannelColumn(channel);
    }
    return sql + " FROM beacon_rows";
}

std::vector<std::string> BeaconIndexStatements(const SqlDialect& d) {
    std::vector<std::string> statements{
        // Times of every spacecraft are looked up through this one index too (see
        // ReadBeaconsSql): a second index of time alone slowed adding by a sixth.
        std::string("CREATE INDEX beacons_by_spacecraft_time ON ") + d.beaconsTable +
            " (spacecraft, obc_time)",
    };
    if (d.beaconKey) {
        statements.emplace_back(d.beaconKey);
    }
    return statements;
}

std::vector<std::string> PostgresTuningStatements(int version) {
    const std::string table = StoredBeaconsOf(version);
    // The server's statistics of the channels' values are never used to plan a query (the
    // beacons are found by spacecraft and time), and gathering them for a hundred columns
    // took its background worker a fifth as long as adding the beacons did.
    std::string statistics = "ALTER TABLE " + table;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        statistics += std::string(channel > 0 ? "," : "") + " ALTER COLUMN " +
                      StoredChannelColumn(channel, version) + " SET STATISTICS 0";
    }
    // Every row a foreign key guards is checked on its own, by a query of the server's (which
    // also locks the beacon a reception names): that took half as long again as adding the
    // rows. The store writes an origin, its beacons and their receptions in one transaction,
    // and nothing is ever deleted.
    return {statistics, "ALTER TABLE receptions DROP CONSTRAINT IF EXISTS receptions_beacon_fkey",
            "ALTER TABLE receptions DROP CONSTRAINT IF EXISTS receptions_origin_fkey",
            "ALTER TABLE " + table + " DROP CONSTRAINT IF EXISTS " + table + "_origin_fkey"};
}

std::vector<std::string> CreateSchemaStatements(const SqlDialect& d) {
    std::vector<std::string> statements{
        "CREATE TABLE archive_info (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        std::string("CREATE TABLE origins (id ") + d.idColumn +
            ", station TEXT NOT NULL, source TEXT NOT NULL, UNIQUE (station, source))",
        CreateBeaconsTableSql(d, d.beaconsTable),
    };
    for (std::string& sql : BeaconIndexStatements(d)) {
        statements.push_back(std::move(sql));
    }
    statements.push_back(CreateReceptionsSql(d, "receptions"));
    statements.push_back(CreateDaysSql(d, kSchemaVersion));
    if (d.valuesFromRawWords) {
        statements.push_back(CreateKeyedViewSql());
    }
    statements.push_back(kCreateVersion5ChannelsSql);
    statements.push_back(kAddChannelsKeySql);
    for (std::string& sql : CaptionViewStatements()) {
        statements.push_back(std::move(sql));
    }
    if (d.tuned) {
        for (std::string& statement : PostgresTuningStatements(kSchemaVersion)) {
            statements.push_back(std::move(statement));
        }
    }
    statements.push_back("INSERT INTO archive_info (name, value) VALUES ('schema_version', '" +
                         std::to_string(kSchemaVersion) + "')");
    return statements;
}

namespace {

// The summaries of versions 2 (table hours, a row a channel and hour) and 3 (table days, a row
// a channel and day).
std::string CreateChannelSummariesSql(const SqlDialect& d, const std::string& table,
                                      const std::string& period) {
    return "CREATE TABLE " + table + " (spacecraft TEXT NOT NULL, channel INTEGER NOT NULL, " +
           period + " BIGINT NOT NULL, n BIGINT NOT NULL, lo " + d.realType + ", hi " + d.realType +
           ", total " + d.realType + ", PRIMARY KEY (spacecraft, channel, " + period + "))" +
           d.withoutRowId;
}

// The summaries of versions 2 and 3 are made empty: every step runs on to the current version
// in the same transaction, and the step to version 4 replaces them with summaries made from
// the beacons, so no archive is ever left with them unfilled.
std::vector<std::string> AddHourSummaries(const SqlDialect& d) {
    return {CreateChannelSummariesSql(d, "hours", "hour")};
}

std::vector<std::string> DaySummariesInsteadOfHours(const SqlDialect& d) {
    return {"DROP TABLE hours", CreateChannelSummariesSql(d, "days", "day")};
}

// SQLite's view `beacons` of version 4 and 5: the channel values by the caption columns of then.
std::string Version4BeaconsViewSql() {
    std::string sql =
        "CREATE VIEW beacons AS SELECT id, hash, frame, spacecraft, obc_time, origin, rx_text";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        sql += ", " + ChannelValueSql(channel) + " AS " + Version5ChannelColumn(channel);
    }
    return sql + " FROM " + kSqliteDialect.beaconsTable;
}

// SQLite's table `beacons` kept each channel's value; its rows move to the raw words' table
// with words made from their frames, keeping every beacon's id, and `beacons` becomes the view
// that computes the values. `beacon_values` is made again by the step to version 6, which runs
// in the same transaction.
std::vector<std::string> RawWordsInsteadOfValues(const SqlDialect& d) {
    std::string columns = "id, hash, frame, spacecraft, obc_time, origin, rx_text";
    std::string values = columns;
    for (int word = 0; word < kRawWordCount; ++word) {
        columns += ", " + RawWordColumn(word);
        values += ", " + RawWordOfFrameSql(word);
    }
    std::vector<std::string> statements{
        "DROP VIEW IF EXISTS beacon_values",
        CreateBeaconsTableSql(d, d.beaconsTable),
        std::string("INSERT INTO ") + d.beaconsTable + " (" + columns + ") SELECT " + values +
            " FROM beacons",
        // The receptions' reference moves to the new table too.
        CreateReceptionsSql(d, "receptions_rebuilt"),
        "INSERT INTO receptions_rebuilt SELECT beacon, origin, rx_text FROM receptions",
        "DROP TABLE receptions",
        "DROP TABLE beacons",
        "ALTER TABLE receptions_rebuilt RENAME TO receptions",
    };
    for (std::string& index : BeaconIndexStatements(d)) {
        statements.push_back(std::move(index));
    }
    statements.push_back(Version4BeaconsViewSql());
    return statements;
}

// One day summary row a spacecraft and day, made from the beacons; SQLite keeps raw words.
std::vector<std::string> WideDaySummaries(const SqlDialect& d) {
    std::vector<std::string> statements{"DROP INDEX IF EXISTS beacons_by_time"};
    if (d.valuesFromRawWords) {
        for (std::string& statement : RawWordsInsteadOfValues(d)) {
            statements.push_back(std::move(statement));
        }
    }
    statements.push_back("DROP TABLE days");
    statements.push_back(CreateDaysSql(d, 4));
    statements.push_back(FillDaysFromBeaconsSql(4));
    if (d.tuned) {
        for (std::string& statement : PostgresTuningStatements(4)) {
            statements.push_back(std::move(statement));
        }
    }
    return statements;
}

// Made empty: the step to version 6, in the same transaction, fills it.
std::vector<std::string> AddChannelsTable(const SqlDialect&) {
    return {kCreateVersion5ChannelsSql};
}

// The stored channel columns and the day summary columns take the channels' keys; `beacons`
// becomes a view that names them by caption. PostgreSQL renames its table's columns in place
// (its rows stay where they are) and the table to `beacon_rows`; SQLite's stored words need no
// change, only views.
std::vector<std::string> ColumnsByKey(const SqlDialect& d) {
    std::vector<std::string> statements{"DROP VIEW IF EXISTS beacon_values"};
    if (d.valuesFromRawWords) {
        statements.push_back("DROP VIEW beacons");
    } else {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            statements.push_back("ALTER TABLE beacons RENAME COLUMN " +
                                 StoredChannelColumn(channel, 5) + " TO " +
                                 StoredChannelColumn(channel, 6));
        }
        statements.push_back("ALTER TABLE beacons RENAME TO beacon_rows");
    }
    if (d.valuesFromRawWords) {
        statements.push_back(CreateKeyedViewSql());
    }
    statements.push_back(kAddChannelsKeySql);
    for (std::string& sql : CaptionViewStatements()) {
        statements.push_back(std::move(sql));
    }
    // The day summaries are copied rather than their columns renamed: SQLite rewrites its whole
    // schema for each column renamed, which took seconds for the three hundred, and a table of
    // a row a day is soon copied. Its columns come in the same order. Last: SQLite checks every
    // view as a table is renamed, and the user's views of `beacons` need it made again by then.
    statements.push_back(CreateDaysSql(d, 6, "days_by_key"));
    statements.push_back("INSERT INTO days_by_key SELECT * FROM days");
    statements.push_back("DROP TABLE days");
    statements.push_back("ALTER TABLE days_by_key RENAME TO days");
    return statements;
}

// SQLite finds a beacon by spacecraft and on-board time; PostgreSQL keeps its key of hash and
// payload, which its server checks as it copies a batch in.
std::vector<std::string> NoHashIndex(const SqlDialect& d) {
    if (d.beaconKey) {
        return {};
    }
    return {"DROP INDEX IF EXISTS beacons_by_hash"};
}

using UpgradeStep = std::vector<std::string> (*)(const SqlDialect&);

// kUpgradeSteps[n - 1] takes an archive of version n to version n + 1.
constexpr std::array<UpgradeStep, kSchemaVersion - 1> kUpgradeSteps{
    AddHourSummaries,            // to 2
    DaySummariesInsteadOfHours,  // to 3
    WideDaySummaries,            // to 4
    AddChannelsTable,            // to 5
    ColumnsByKey,                // to 6
    NoHashIndex,                 // to 7
};

}  // namespace

std::vector<std::string> UpgradeStatements(const SqlDialect& d, int fromVersion) {
    std::vector<std::string> statements;
    for (int version = std::max(fromVersion, 1); version < kSchemaVersion; ++version) {
        for (std::string& sql : kUpgradeSteps[static_cast<std::size_t>(version - 1)](d)) {
            statements.push_back(std::move(sql));
        }
        statements.push_back("UPDATE archive_info SET value = '" + std::to_string(version + 1) +
                             "' WHERE name = 'schema_version'");
    }
    return statements;
}

DayColumns DayColumnsOf(int channel, int version) {
    const std::string name = version >= kFirstKeyedVersion ? StoredChannelColumn(channel, version)
                                                           : std::to_string(channel);
    return {"lo_" + name, "hi_" + name, "total_" + name};
}

namespace {

// The upsert of day summary rows given by `rows` (VALUES or a SELECT of the table's columns).
std::string DaySummaryUpsert(const SqlDialect& d, const std::string& rows) {
    std::string columns = "spacecraft, day, n";
    std::string updates = "n = days.n + excluded.n";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const DayColumns c = DayColumnsOf(channel, kSchemaVersion);
        columns += ", " + c.least + ", " + c.greatest + ", " + c.sum;
        updates += ", " + c.least + " = " + d.smaller + "(days." + c.least + ", excluded." +
                   c.least + "), " + c.greatest + " = " + d.larger + "(days." + c.greatest +
                   ", excluded." + c.greatest + "), " + c.sum + " = days." + c.sum +
                   " + excluded." + c.sum;
    }
    return "INSERT INTO days (" + columns + ") " + rows +
           " ON CONFLICT (spacecraft, day) DO UPDATE SET " + updates;
}

}  // namespace

std::string AddDaySummarySql(const SqlDialect& d) {
    std::string parameters = "?1";
    for (int parameter = 2; parameter <= 3 + 3 * kChannelCount; ++parameter) {
        parameters += ", ?" + std::to_string(parameter);
    }
    return DaySummaryUpsert(d, "VALUES (" + parameters + ")");
}

std::string AddDaySummariesFromSql(const SqlDialect& d, std::string_view table) {
    return DaySummaryUpsert(d, "SELECT * FROM " + std::string(table));
}

std::string WithDollarParameters(std::string sql) {
    for (std::size_t i = 0; i + 1 < sql.size(); ++i) {
        if (sql[i] == '?' && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            sql[i] = '$';
        }
    }
    return sql;
}

int SchemaVersionOf(std::string_view text, const std::string& shownUrl) {
    // Nine digits stay inside an int; no version will come near that.
    const bool plain = !text.empty() && text.size() <= 9 && text[0] != '0' &&
                       text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!plain) {
        constexpr std::size_t kShown = 24;
        throw ArchiveError(shownUrl +
                           " is not an archive this program can read: its schema "
                           "version \"" +
                           std::string(text.substr(0, kShown)) +
                           (text.size() > kShown ? "..." : "") + "\" is not a version number");
    }
    int version = 0;
    for (const char digit : text) {
        version = version * 10 + (digit - '0');
    }
    return version;
}

std::vector<std::string> StatementsToCurrent(const SqlDialect& dialect, int version) {
    if (version == 0) {
        return CreateSchemaStatements(dialect);
    }
    if (version < kSchemaVersion) {
        return UpgradeStatements(dialect, version);
    }
    return {};
}

}  // namespace hk::archive
