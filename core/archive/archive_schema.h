#pragma once

#include <string>
#include <vector>

namespace hk::archive {

// Version 1 kept beacons and receptions; version 2 added the hour summaries of every channel.
inline constexpr int kSchemaVersion = 2;

// Where the two engines' SQL differs; everything else is written once.
struct SqlDialect {
    const char* idColumn;      // an id numbered by the database
    const char* bytesType;     // the payload bytes
    const char* realType;      // a channel value
    const char* withoutRowId;  // for tables that are only their key
    const char* smaller;       // the smaller of two values
    const char* larger;        // the larger of two values
};

inline constexpr SqlDialect kSqliteDialect{"INTEGER PRIMARY KEY", "BLOB", "REAL",
                                           " WITHOUT ROWID",      "min",  "max"};
inline constexpr SqlDialect kPostgresDialect{"BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
                                             "BYTEA",
                                             "DOUBLE PRECISION",
                                             "",
                                             "LEAST",
                                             "GREATEST"};

// The beacons table's column of a channel, quoted: its caption, with " #2", " #3"... after a
// caption that an earlier channel has too.
const std::string& ChannelColumn(int channel);

// The statements that make an empty archive of the current version, in order.
std::vector<std::string> CreateSchemaStatements(const SqlDialect& dialect);

// The statements that bring a version-1 archive to version 2, in order.
std::vector<std::string> UpgradeFrom1Statements(const SqlDialect& dialect);

// The upsert of one hour summary row: parameters spacecraft, channel, hour, count, min, max, sum.
std::string AddHourSummarySql(const SqlDialect& dialect);

// "c1, c2, ..." of every channel column, in channel order.
std::string ChannelColumnList();

// Numbered parameters "?1".."?N" as PostgreSQL writes them ("$1".."$N").
std::string WithDollarParameters(std::string sql);

}  // namespace hk::archive
