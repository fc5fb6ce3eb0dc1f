#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <latch>
#include <set>
#include <thread>
#include <tuple>

#include "archive_schema.h"
#include "archive_store.h"
#include "archive_url.h"
#include "beacon_decoder.h"
#include "beacon_row.h"
#include "channel_table.h"
#include "log_builder.h"
#include "pg_connection.h"
#include "postgres_server.h"
#include "postgres_sql.h"
#include "raw_words.h"
#include "test_files.h"
#include "version5_columns.h"

namespace hk::archive {
namespace {

using testkit::BeaconBuilder;

constexpr std::uint32_t kSeconds2000 = 946684800;
constexpr std::uint32_t kStart = 799200000;  // on-board seconds since 2000, a whole hour

// Stops the shared server when the tests end, however they end.
class ServerEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { testkit::StopSharedPostgresServer(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

HeardBeacon Heard(std::uint32_t obcSeconds, int batteryRaw, std::string_view callSign = "QX0PRV",
                  std::string rx = "2025-05-08 10:00:00") {
    BeaconBuilder builder(callSign);
    builder.ObcSeconds(obcSeconds).ChannelRaw(1, batteryRaw);
    const auto& payload = builder.Payload();
    return {{payload.begin(), payload.end()}, std::move(rx)};
}

std::vector<StoredBeacon> ReadAll(ArchiveStore& store, const BeaconFilter& filter = {}) {
    std::vector<StoredBeacon> beacons;
    store.ReadBeacons(filter, [&](const StoredBeacon& beacon) {
        beacons.push_back(beacon);
        return true;
    });
    return beacons;
}

BeaconFilter Filter(std::optional<UnixSeconds> since, std::optional<UnixSeconds> until,
                    std::optional<std::string> spacecraft) {
    BeaconFilter filter;
    filter.since = since;
    filter.until = until;
    filter.spacecraft = std::move(spacecraft);
    return filter;
}

enum class Engine { Sqlite, Postgres };

// One archive of the engine under test, new for each test; SQL run on it directly.
class ArchiveStoreTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres) {
            // The server is part of what is tested: a server that cannot start is a failure.
            testkit::SharedPostgresServer();
            ASSERT_EQ(testkit::SharedPostgresServerError(), "");
            url_ = testkit::SharedPostgresServer().NewDatabaseUrl();
        } else {
            url_ = "sqlite:" + folder_.Path("beacons.db");
        }
    }

    std::unique_ptr<ArchiveStore> Open(ArchiveAccess access = ArchiveAccess::Add) {
        return OpenArchive(url_, access);
    }

    void Execute(const std::string& sql) {
        if (GetParam() == Engine::Postgres) {
            testkit::PostgresExecute(url_, sql);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder_.Path("beacons.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(code, SQLITE_OK) << message;
    }

    // The rows a query gives, each column as text ("" for NULL).
    std::vector<std::vector<std::string>> Query(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        if (GetParam() == Engine::Postgres) {
            for (const auto& row : testkit::PostgresRows(url_, sql)) {
                std::vector<std::string>& texts = rows.emplace_back();
                for (const auto& field : row) {
                    texts.push_back(field.value_or(""));
                }
            }
            return rows;
        }
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(folder_.Path("beacons.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string>& texts = rows.emplace_back();
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const unsigned char* text = sqlite3_column_text(statement, column);
                texts.push_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

    testkit::TempFolder folder_;
    std::string url_;
};

TEST_P(ArchiveStoreTest, ABeaconIsKeptOnceAndEachHearingIsAReception) {
    auto store = Open();
    const BeaconBatch first{"GS1", "pass1.kss", {Heard(kStart, 100), Heard(kStart + 30, 200)}};
    EXPECT_EQ(store->AddBeacons(first).added, 2u);

    struct Case {
        const char* what;
        BeaconBatch batch;
        std::uint64_t added, alreadyThere;
        std::size_t receptionsOfFirst;
    };
    const Case cases[] = {
        {"the same log again adds nothing", first, 0, 2, 1},
        {"another station's log of the pass adds a reception",
         {"GS2", "other.kss", {Heard(kStart, 100, "QX0PRV", "2025-05-08 10:00:02")}},
         0,
         1,
         2},
        {"a new beacon is new, one heard twice in a batch once",
         {"GS1", "pass2.kss", {Heard(kStart + 60, 300), Heard(kStart + 60, 300)}},
         1,
         1,
         2},
        {"another beacon of the same sender and on-board time is new",
         {"GS1", "pass3.kss", {Heard(kStart, 101)}},
         1,
         0,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AddCounts counts = store->AddBeacons(c.batch);
        EXPECT_EQ(counts.added, c.added);
        EXPECT_EQ(counts.alreadyThere, c.alreadyThere);
        EXPECT_EQ(store->StationsOf(first.beacons[0].payload).size(), c.receptionsOfFirst);
    }
    EXPECT_EQ(store->BeaconCount(), 4u);
    const auto receptions = store->StationsOf(first.beacons[0].payload);
    ASSERT_EQ(receptions.size(), 2u);
    EXPECT_EQ(receptions[0].station, "GS1");
    EXPECT_EQ(receptions[0].source, "pass1.kss");
    EXPECT_EQ(receptions[1].station, "GS2");
    EXPECT_EQ(receptions[1].rxText, "2025-05-08 10:00:02");
    EXPECT_TRUE(store->StationsOf(Heard(kStart + 999, 1).payload).empty());
}

TEST_P(ArchiveStoreTest, NamesWithQuotesAndSemicolonsAreKeptAsTheyAre) {
    auto store = Open();
    const std::string station = "O'Brien\"; DROP TABLE beacons; --";
    const std::string source = "/logs/it's; DELETE FROM receptions;\".kss";
    store->AddBeacons({station, source, {Heard(kStart, 1, "QX0PRV", "x'); --")}});
    const auto beacons = ReadAll(*store);
    ASSERT_EQ(beacons.size(), 1u);
    EXPECT_EQ(beacons[0].station, station);
    EXPECT_EQ(beacons[0].source, source);
    EXPECT_EQ(beacons[0].rxText, "x'); --");
}

TEST_P(ArchiveStoreTest, BeaconsAreReadInOnBoardTimeOrderThroughTheFilter) {
    auto store = Open();
    // Added out of order, in two batches, with a sender of our own.
    store->AddBeacons({"GS", "b.kss", {Heard(kStart + 7200, 3), Heard(kStart, 1, "QX0VLM")}});
    store->AddBeacons({"GS", "a.kss", {Heard(kStart + 3600, 2, "N0CALL")}});
    const UnixSeconds t0 = kSeconds2000 + kStart;
    struct Case {
        const char* what;
        BeaconFilter filter;
        std::vector<UnixSeconds> times;
    };
    const Case cases[] = {
        {"all", Filter({}, {}, {}), {t0, t0 + 3600, t0 + 7200}},
        {"since", Filter(t0 + 1, {}, {}), {t0 + 3600, t0 + 7200}},
        {"until, inclusive", Filter({}, t0 + 3600, {}), {t0, t0 + 3600}},
        {"one spacecraft", Filter({}, {}, "VELMORRA"), {t0}},
        {"other senders", Filter({}, {}, "OTHER"), {t0 + 3600}},
        {"nothing", Filter(t0 + 7201, {}, {}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UnixSeconds> times;
        for (const StoredBeacon& beacon : ReadAll(*store, c.filter)) {
            times.push_back(beacon.obcTime.value_or(-1));
        }
        EXPECT_EQ(times, c.times);
    }

    // The first and last times of each spacecraft, an earlier beacon added last.
    store->AddBeacons({"GS", "c.kss", {Heard(kStart - 600, 9)}});
    using Span = std::optional<std::pair<UnixSeconds, UnixSeconds>>;
    EXPECT_EQ(store->DatedSpan("PERIVANE"), Span({t0 - 600, t0 + 7200}));
    EXPECT_EQ(store->DatedSpan("VELMORRA"), Span({t0, t0}));
    EXPECT_EQ(store->DatedSpan("OTHER"), Span({t0 + 3600, t0 + 3600}));
    EXPECT_EQ(store->DatedSpan("NOBODY"), Span());
}

// Beacons of every sender at equal on-board times: the reading goes spacecraft by spacecraft
// and must still give one order, time, then receive stamp, then the order they were added.
TEST_P(ArchiveStoreTest, BeaconsOfEverySenderAtOneTimeAreReadInOneOrder) {
    auto store = Open();
    const HeardBeacon later1 = Heard(kStart + 10, 1, "QX0PRV", "2025-05-08 10:00:05");
    const HeardBeacon later2 = Heard(kStart + 10, 2, "QX0VLM", "2025-05-08 10:00:01");
    const HeardBeacon later3 = Heard(kStart + 10, 3, "N0CALL", "2025-05-08 10:00:05");
    const HeardBeacon early4 = Heard(kStart, 4, "QX0PRV", "2025-05-08 10:00:09");
    const HeardBeacon early5 = Heard(kStart, 5, "QX0VLM", "2025-05-08 10:00:00");
    const HeardBeacon later6 = Heard(kStart + 10, 6, "QX0PRV", "2025-05-08 10:00:01");
    store->AddBeacons({"GS", "a.kss", {later1, later2, later3, early4}});
    store->AddBeacons({"GS", "b.kss", {early5, later6}});
    std::vector<std::vector<std::uint8_t>> read;
    for (const StoredBeacon& beacon : ReadAll(*store)) {
        read.push_back(beacon.payload);
    }
    const std::vector<std::vector<std::uint8_t>> expected{early5.payload, early4.payload,
                                                          later2.payload, later6.payload,
                                                          later1.payload, later3.payload};
    EXPECT_EQ(read, expected);
}

TEST_P(ArchiveStoreTest, TrendsAgreeWithTheValuesAdded) {
    auto store = Open();
    BeaconBatch batch{"GS", "t.kss", {}};
    // Ten hours, a beacon every ten minutes, the raw field rising by one each.
    for (int i = 0; i < 60; ++i) {
        batch.beacons.push_back(Heard(kStart + 600 * static_cast<std::uint32_t>(i), 1000 + i));
    }
    store->AddBeacons(batch);
    const auto value = [&](int i) { return ChannelValue(batch.beacons[i].payload, 1); };
    const UnixSeconds t0 = kSeconds2000 + kStart;  // a whole hour: kStart is a multiple of 3600
    ASSERT_EQ(t0 % 3600, 0);

    // Five buckets of two hours each: shorter than a day, from the beacons themselves.
    const auto hours = store->Trend(1, "PERIVANE", t0, t0 + 36000, 5);
    ASSERT_EQ(hours.size(), 5u);
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(hours[b].start, t0 + 7200 * b);
        EXPECT_EQ(hours[b].count, 12u);
        EXPECT_DOUBLE_EQ(hours[b].min, value(12 * b));
        EXPECT_DOUBLE_EQ(hours[b].max, value(12 * b + 11));
        double sum = 0;
        for (int i = 12 * b; i < 12 * b + 12; ++i) {
            sum += value(i);
        }
        EXPECT_NEAR(hours[b].mean, sum / 12, 1e-9);
    }
    // Buckets of half an hour.
    const auto halves = store->Trend(1, "PERIVANE", t0, t0 + 3600, 2);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[1].start, t0 + 1800);
    EXPECT_EQ(halves[1].count, 3u);
    EXPECT_DOUBLE_EQ(halves[1].max, value(5));
    EXPECT_TRUE(store->Trend(1, "VELMORRA", t0, t0 + 36000, 5).empty());
    EXPECT_THROW(store->Trend(kChannelCount, "PERIVANE", t0, t0 + 1, 1), ArchiveError);
}

TEST_P(ArchiveStoreTest, DayBucketsAddUpBeaconsOfManyBatches) {
    auto store = Open();
    // Three days, four beacons an hour apart each day, each day added in two batches; a
    // beacon of the second day comes again in a later batch and counts once.
    std::vector<HeardBeacon> heard;
    for (std::uint32_t day = 0; day < 3; ++day) {
        for (std::uint32_t hour = 0; hour < 4; ++hour) {
            heard.push_back(Heard(kStart + 86400 * day + 3600 * hour,
                                  static_cast<int>(1000 + 10 * day + hour)));
        }
    }
    for (std::size_t first = 0; first < heard.size(); first += 2) {
        store->AddBeacons({"GS", "d.kss", {heard[first], heard[first + 1]}});
    }
    store->AddBeacons({"GS2", "e.kss", {heard[5]}});
    const auto value = [&](std::size_t i) { return ChannelValue(heard[i].payload, 1); };
    const UnixSeconds t0 = kSeconds2000 + kStart;
    ASSERT_EQ(t0 % 86400, 0);

    const auto days = store->Trend(1, "PERIVANE", t0, t0 + 3 * 86400, 3);
    ASSERT_EQ(days.size(), 3u);
    for (std::size_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(days[d].start, t0 + 86400 * static_cast<UnixSeconds>(d));
        EXPECT_EQ(days[d].end, days[d].start + 86400);
        EXPECT_EQ(days[d].count, 4u);
        EXPECT_DOUBLE_EQ(days[d].min, value(4 * d));
        EXPECT_DOUBLE_EQ(days[d].max, value(4 * d + 3));
        EXPECT_NEAR(days[d].mean,
                    (value(4 * d) + value(4 * d + 1) + value(4 * d + 2) + value(4 * d + 3)) / 4,
                    1e-9);
    }
    // One bucket of whole days: from the start of the day of `from`.
    const auto all = store->Trend(1, "PERIVANE", t0 + 600, t0 + 3 * 86400, 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].start, t0);
    EXPECT_EQ(all[0].count, 12u);
}

// Queries name a channel by joining `channels`: its key, caption and unit, and the name its
// values go by in `beacons` and `beacon_values`, where a repeated caption is told apart.
TEST_P(ArchiveStoreTest, TheChannelsTableNamesEveryChannelForQueries) {
    Open()->AddBeacons({"GS", "a.kss", {Heard(kStart, 1234)}});
    const auto rows =
        Query("SELECT number, key, caption, unit, column_name FROM channels ORDER BY number");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChannelCount));
    std::set<std::string> columns;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        SCOPED_TRACE(channel);
        const auto& row = rows[static_cast<std::size_t>(channel)];
        const Channel& expected = kChannels[static_cast<std::size_t>(channel)];
        EXPECT_EQ(row[0], std::to_string(channel));
        EXPECT_EQ(row[1], expected.key);
        EXPECT_EQ(row[2], expected.caption);
        EXPECT_EQ(row[3], expected.unit);
        columns.insert(row[4]);
    }
    EXPECT_EQ(columns.size(), static_cast<std::size_t>(kChannelCount));

    const struct {
        const char* what;
        std::string sql;
        std::vector<std::string> row;
    } queries[] = {
        {"a channel's values by its caption, with its unit",
         "SELECT CAST(v.value AS INTEGER), c.unit FROM beacon_values v JOIN channels c ON "
         "c.column_name = "
         "v.channel WHERE c.caption = 'Beacon Count'",
         {"1234", ""}},
        {"a repeated caption's fourth channel",
         "SELECT number, column_name FROM channels WHERE caption = 'EPS2 GND' ORDER BY number "
         "DESC LIMIT 1",
         {"29", "EPS2 GND #4"}},
        {"a day summary's columns by the channel's key",
         "SELECT d.n, CAST(d.total_beacon_count AS INTEGER), c.caption FROM days d "
         "JOIN channels c ON c.key = 'beacon_count'",
         {"1", "1234", "Beacon Count"}},
        {"a channel's values by key and by caption alike",
         "SELECT CAST(r.beacon_count AS INTEGER), CAST(b.\"Beacon Count\" AS INTEGER) FROM "
         "beacon_rows r JOIN beacons b ON b.id = r.id",
         {"1234", "1234"}},
    };
    for (const auto& query : queries) {
        SCOPED_TRACE(query.what);
        const auto found = Query(query.sql);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], query.row);
    }
}

TEST_P(ArchiveStoreTest, AnArchiveOfANewerVersionIsRefused) {
    Open()->AddBeacons({"GS", "a.kss", {Heard(kStart, 1)}});
    Execute("UPDATE archive_info SET value = '99' WHERE name = 'schema_version'");
    for (const ArchiveAccess access : {ArchiveAccess::Add, ArchiveAccess::Read}) {
        try {
            Open(access);
            ADD_FAILURE() << "opened";
        } catch (const ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("newer version"), std::string::npos)
                << error.what();
        }
    }
}

// A version that is not a plain number is not taken for another one: neither for the version
// its leading digits make, nor for an empty archive to be made again.
TEST_P(ArchiveStoreTest, ASchemaVersionThatIsNotAPlainNumberIsRefused) {
    Open()->AddBeacons({"GS", "a.kss", {Heard(kStart, 1)}});
    for (const char* version : {"4294967300", "four", "", "4x", " 4", "+4", "04", "0"}) {
        SCOPED_TRACE(version);
        Execute(std::string("UPDATE archive_info SET value = '") + version +
                "' WHERE name = 'schema_version'");
        for (const ArchiveAccess access : {ArchiveAccess::Add, ArchiveAccess::Read}) {
            try {
                Open(access);
                ADD_FAILURE() << "opened";
            } catch (const ArchiveError& error) {
                EXPECT_NE(std::string(error.what()).find("schema version"), std::string::npos)
                    << error.what();
            }
        }
    }
    Execute("UPDATE archive_info SET value = '4' WHERE name = 'schema_version'");
    EXPECT_EQ(ReadAll(*Open(ArchiveAccess::Read)).size(), 1u);
}

// The beacons of every older archive below: the second is heard again by another station.
std::vector<HeardBeacon> OlderArchiveBeacons() {
    return {Heard(kStart, 1), Heard(kStart + 60, 5), Heard(kStart + 30, 3, "QX0VLM"),
            Heard(kStart + 90, 7, "N0CALL")};
}
constexpr const char* kHeardAgain = "later";

// A value as SQL writes it, exactly.
std::string SqlNumber(double value) {
    if (std::isnan(value)) {
        return "NULL";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        hex += pair;
    }
    return hex;
}

// An archive of version 1, 2 or 3 as it was made then, on either engine: each channel's value
// kept in `beacons`, foreign keys checked by the server, and the summaries of its version.
std::vector<std::string> OlderArchiveSql(Engine engine, int version) {
    const bool sqlite = engine == Engine::Sqlite;
    const std::string id =
        sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    const std::string real = sqlite ? "REAL" : "DOUBLE PRECISION";
    const std::string withoutRowId = sqlite ? " WITHOUT ROWID" : "";
    std::string beacons = "CREATE TABLE beacons (id " + id + ", hash BIGINT NOT NULL, frame " +
                          (sqlite ? "BLOB" : "BYTEA") +
                          " NOT NULL, spacecraft TEXT NOT NULL, obc_time BIGINT, origin BIGINT "
                          "NOT NULL REFERENCES origins (id), rx_text TEXT NOT NULL";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        beacons += ", " + Version5ChannelColumn(channel) + " " + real;
    }
    std::vector<std::string> sql{
        "CREATE TABLE archive_info (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "INSERT INTO archive_info (name, value) VALUES ('schema_version', '" +
            std::to_string(version) + "')",
        "CREATE TABLE origins (id " + id +
            ", station TEXT NOT NULL, source TEXT NOT NULL, UNIQUE (station, source))",
        beacons + ", UNIQUE (hash, frame))",
        "CREATE INDEX beacons_by_spacecraft_time ON beacons (spacecraft, obc_time)",
        "CREATE INDEX beacons_by_time ON beacons (obc_time)",
        "CREATE TABLE receptions (beacon BIGINT NOT NULL REFERENCES beacons (id), origin BIGINT "
        "NOT NULL REFERENCES origins (id), rx_text TEXT NOT NULL, PRIMARY KEY (beacon, origin, "
        "rx_text))" +
            withoutRowId,
        "CREATE VIEW beacon_values AS SELECT obc_time AS time, spacecraft, 'Beacon Count' AS "
        "channel, " +
            Version5ChannelColumn(1) + " AS value FROM beacons",
        "INSERT INTO origins (station, source) VALUES ('GS', 'a.kss'), ('GS2', 'b.kss')",
    };
    const std::string summary = " (spacecraft TEXT NOT NULL, channel INTEGER NOT NULL, ";
    if (version == 2) {
        sql.push_back("CREATE TABLE hours" + summary + "hour BIGINT NOT NULL, n BIGINT NOT NULL, " +
                      "lo " + real + ", hi " + real + ", total " + real +
                      ", PRIMARY KEY (spacecraft, channel, hour))" + withoutRowId);
        sql.push_back("INSERT INTO hours VALUES ('PERIVANE', 1, 0, 1, 1, 1, 1)");
    }
    if (version == 3) {
        sql.push_back("CREATE TABLE days" + summary + "day BIGINT NOT NULL, n BIGINT NOT NULL, " +
                      "lo " + real + ", hi " + real + ", total " + real +
                      ", PRIMARY KEY (spacecraft, channel, day))" + withoutRowId);
        sql.push_back("INSERT INTO days VALUES ('PERIVANE', 1, 0, 1, 1, 1, 1)");
    }
    const std::vector<HeardBeacon> heard = OlderArchiveBeacons();
    for (std::size_t n = 0; n < heard.size(); ++n) {
        const BeaconRow row = RowOf(heard[n].payload);
        std::string insert =
            "INSERT INTO beacons (hash, frame, spacecraft, obc_time, origin, "
            "rx_text, " +
            StoredChannelColumnList(5) + ") VALUES (" + std::to_string(row.hash) + ", " +
            (sqlite ? "X'" + Hex(heard[n].payload) + "'"
                    : "'\\x" + Hex(heard[n].payload) + "'::bytea") +
            ", '" + row.spacecraft + "', " + (row.obcTime ? std::to_string(*row.obcTime) : "NULL") +
            ", 1, '" + heard[n].rxText + "'";
        for (const double value : row.values) {
            insert += ", " + SqlNumber(value);
        }
        sql.push_back(insert + ")");
        sql.push_back("INSERT INTO receptions VALUES (" + std::to_string(n + 1) + ", 1, '" +
                      heard[n].rxText + "')");
    }
    sql.push_back(std::string("INSERT INTO receptions VALUES (2, 2, '") + kHeardAgain + "')");
    return sql;
}

// An archive of the current version made one of version 6, 5 or 4 as that version made it:
// SQLite's beacons indexed by hash too; before version 6 the channel columns named by the
// captions of then, `beacons` the table that keeps them (PostgreSQL) or the view of the raw
// words (SQLite), day summary columns by channel number, `channels` without keys (version 5)
// or none (version 4).
std::vector<std::string> OlderFromCurrentSql(Engine engine, int version) {
    const std::string versionSet = "UPDATE archive_info SET value = '" + std::to_string(version) +
                                   "' WHERE name = 'schema_version'";
    std::vector<std::string> sql;
    if (engine == Engine::Sqlite) {
        sql.push_back("CREATE INDEX beacons_by_hash ON beacon_words (hash)");
    }
    if (version == 6) {
        sql.push_back(versionSet);
        return sql;
    }
    sql.push_back("DROP VIEW beacon_values");
    sql.push_back("DROP VIEW beacons");
    if (engine == Engine::Sqlite) {
        std::string view =
            "CREATE VIEW beacons AS SELECT id, hash, frame, spacecraft, obc_time, origin, rx_text";
        for (int channel = 0; channel < kChannelCount; ++channel) {
            view += ", " + ChannelValueSql(channel) + " AS " + Version5ChannelColumn(channel);
        }
        sql.push_back("DROP VIEW beacon_rows");
        sql.push_back(view + " FROM beacon_words");
    } else {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            sql.push_back("ALTER TABLE beacon_rows RENAME COLUMN " +
                          StoredChannelColumn(channel, kSchemaVersion) + " TO " +
                          Version5ChannelColumn(channel));
        }
        sql.push_back("ALTER TABLE beacon_rows RENAME TO beacons");
    }
    // Its key is of no matter to reading, and the upgrade makes the table again.
    std::string days = "CREATE TABLE days_by_number AS SELECT spacecraft, day, n";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const DayColumns from = DayColumnsOf(channel, kSchemaVersion);
        const DayColumns to = DayColumnsOf(channel, 5);
        days += ", " + from.least + " AS " + to.least + ", " + from.greatest + " AS " +
                to.greatest + ", " + from.sum + " AS " + to.sum;
    }
    sql.push_back(days + " FROM days");
    sql.push_back("DROP TABLE days");
    sql.push_back("ALTER TABLE days_by_number RENAME TO days");
    sql.push_back(
        "CREATE VIEW beacon_values AS SELECT obc_time AS time, spacecraft, 'Beacon "
        "Count' AS channel, " +
        Version5ChannelColumn(1) + " AS value FROM beacons");
    sql.push_back(version == 4 ? "DROP TABLE channels" : "ALTER TABLE channels DROP COLUMN key");
    sql.push_back(versionSet);
    return sql;
}

// An archive of every older version, made by SQL as that version made it, is brought to the
// current version one step at a time: every beacon, reception and origin stays and reads back
// as it was added. One of version 4 or later is read as it is first, its columns by the names
// of its version.
TEST_P(ArchiveStoreTest, AnArchiveOfEveryOlderVersionIsUpgradedKeepingEveryRow) {
    const std::vector<HeardBeacon> heard = OlderArchiveBeacons();
    // In on-board time order, each with its first reception.
    const std::vector<std::tuple<std::size_t, std::string, std::string>> expected{
        {0, "GS", "a.kss"}, {2, "GS", "a.kss"}, {1, "GS", "a.kss"}, {3, "GS", "a.kss"}};
    const auto expectReadAsAdded = [&](ArchiveStore& store) {
        const std::vector<StoredBeacon> read = ReadAll(store);
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            const auto& [n, station, source] = expected[i];
            EXPECT_EQ(read[i].payload, heard[n].payload) << i;
            EXPECT_EQ(read[i].obcTime, RowOf(heard[n].payload).obcTime) << i;
            EXPECT_EQ(read[i].rxText, heard[n].rxText) << i;
            EXPECT_EQ(read[i].station, station) << i;
            EXPECT_EQ(read[i].source, source) << i;
        }
        EXPECT_EQ(store.StationsOf(heard[1].payload).size(), 2u);
        EXPECT_EQ(store.BeaconCount(), heard.size());
        // Day summaries made from the beacons kept, and values read as the decoder gives them.
        const UnixSeconds t0 = kSeconds2000 + kStart;
        const auto day = store.Trend(1, "PERIVANE", t0, t0 + 86400, 1);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(day[0].count, 2u);
        EXPECT_EQ(day[0].max, ChannelValue(heard[1].payload, 1));
        const auto minutes = store.Trend(1, "VELMORRA", t0, t0 + 120, 4);
        ASSERT_EQ(minutes.size(), 1u);
        EXPECT_EQ(minutes[0].mean, ChannelValue(heard[2].payload, 1));
    };
    const auto versionKept = [&] {
        return Query("SELECT value FROM archive_info WHERE name = 'schema_version'").at(0).at(0);
    };
    for (int version = 1; version < kSchemaVersion; ++version) {
        SCOPED_TRACE(version);
        SetUp();
        if (version < 4) {
            for (const std::string& sql : OlderArchiveSql(GetParam(), version)) {
                Execute(sql);
            }
        } else {
            Open()->AddBeacons({"GS", "a.kss", heard});
            Open()->AddBeacons({"GS2", "b.kss", {{heard[1].payload, kHeardAgain}}});
            for (const std::string& sql : OlderFromCurrentSql(GetParam(), version)) {
                Execute(sql);
            }
            // A query of the user's own that names channels by caption.
            Execute(
                "CREATE VIEW counts_sent AS SELECT obc_time, \"Beacon Count\" AS sent FROM "
                "beacons");
        }
        if (version >= kOldestVersionReadAsItIs) {
            expectReadAsAdded(*Open(ArchiveAccess::Read));
            EXPECT_EQ(versionKept(), std::to_string(version));
        }
        // Reading brings an archive older than version 4 up to date; adding any.
        auto store =
            Open(version < kOldestVersionReadAsItIs ? ArchiveAccess::Read : ArchiveAccess::Add);
        EXPECT_EQ(versionKept(), std::to_string(kSchemaVersion));
        expectReadAsAdded(*store);
        store.reset();

        const std::tuple<const char*, const char*, std::string> counts[] = {
            {"receptions", "SELECT count(*) FROM receptions", "5"},
            {"origins", "SELECT count(*) FROM origins", "2"},
            {"channels", "SELECT count(*) FROM channels WHERE key <> ''",
             std::to_string(kChannelCount)},
            {"summary rows", "SELECT count(*) FROM days", "3"},
            {"summaries by key", "SELECT sum(n) FROM days WHERE lo_beacon_count >= 0", "4"},
            {"values by caption", "SELECT count(\"Beacon Count\") FROM beacons", "4"},
            {"values as rows", "SELECT count(*) FROM beacon_values WHERE channel = 'EPS2 GND #4'",
             "4"},
        };
        for (const auto& [what, sql, rows] : counts) {
            EXPECT_EQ(Query(sql), (std::vector<std::vector<std::string>>{{rows}})) << what;
        }
        if (version >= 4) {
            EXPECT_EQ(Query("SELECT CAST(sum(sent) AS INTEGER) FROM counts_sent"),
                      (std::vector<std::vector<std::string>>{{"16"}}));
        }
        if (GetParam() == Engine::Postgres) {
            EXPECT_EQ(Query("SELECT count(*) FROM pg_constraint WHERE contype = 'f'"),
                      (std::vector<std::vector<std::string>>{{"0"}}));
        } else {
            EXPECT_EQ(Query("SELECT count(*) FROM sqlite_schema WHERE name = 'beacons_by_hash'"),
                      (std::vector<std::vector<std::string>>{{"0"}}));
        }
        // Kept beacons stay kept: adding them again adds nothing.
        const AddCounts again =
            Open()->AddBeacons({"GS", "a.kss", {heard[0], heard[1], Heard(kStart + 120, 9)}});
        EXPECT_EQ(again.added, 1u);
        EXPECT_EQ(again.alreadyThere, 2u);
        if (GetParam() == Engine::Sqlite) {
            std::filesystem::remove(folder_.Path("beacons.db"));
        }
    }
}

// The steps run in one transaction: one that fails (here the step to version 3, which finds a
// table `days` of someone else's) leaves the archive as it was, steps before it undone too.
TEST_P(ArchiveStoreTest, AnUpgradeThatFailsLeavesTheArchiveAsItWas) {
    for (const std::string& sql : OlderArchiveSql(GetParam(), 1)) {
        Execute(sql);
    }
    Execute("CREATE TABLE days (note TEXT)");
    EXPECT_THROW(Open(), ArchiveError);
    const std::string tables = GetParam() == Engine::Sqlite
                                   ? "SELECT name FROM sqlite_schema WHERE type = 'table'"
                                   : "SELECT tablename FROM pg_tables WHERE schemaname = 'public'";
    EXPECT_EQ(Query(tables + " ORDER BY 1"),
              (std::vector<std::vector<std::string>>{
                  {"archive_info"}, {"beacons"}, {"days"}, {"origins"}, {"receptions"}}));
    EXPECT_EQ(Query("SELECT value FROM archive_info WHERE name = 'schema_version'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(Query("SELECT count(*) FROM beacons"),
              (std::vector<std::vector<std::string>>{{"4"}}));
}

// So does the step to version 6 when it fails after renaming PostgreSQL's columns (here it finds
// a table of someone else's where it copies the day summaries): the archive is one of version 5
// still, read as it is by the names of then.
TEST_P(ArchiveStoreTest, AnUpgradeFromVersion5ThatFailsLeavesItsColumnsAsTheyWere) {
    Open()->AddBeacons({"GS", "a.kss", {Heard(kStart, 1), Heard(kStart + 60, 5)}});
    for (const std::string& sql : OlderFromCurrentSql(GetParam(), 5)) {
        Execute(sql);
    }
    Execute("CREATE TABLE days_by_key (note TEXT)");
    EXPECT_THROW(Open(), ArchiveError);
    EXPECT_EQ(Query("SELECT value FROM archive_info WHERE name = 'schema_version'"),
              (std::vector<std::vector<std::string>>{{"5"}}));
    auto store = Open(ArchiveAccess::Read);
    EXPECT_EQ(ReadAll(*store).size(), 2u);
    const UnixSeconds t0 = kSeconds2000 + kStart;
    const auto day = store->Trend(1, "PERIVANE", t0, t0 + 86400, 1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].max, 5);
}

// Values are read by their column: an archive whose `beacon_rows` names its columns otherwise
// than this program (a channel's key changed, one more) is refused when opened, to read or to
// add.
TEST_P(ArchiveStoreTest, AnArchiveWhoseChannelColumnsDifferIsRefused) {
    // SQLite's `beacon_rows` is a view of the raw words, made again with the change.
    const auto sqliteView = [](const std::string& from, const std::string& to) {
        std::string view = CreateKeyedViewSql();
        view.replace(view.find(from), from.size(), to);
        return "DROP VIEW beacon_rows; " + view;
    };
    const std::string more = std::to_string(8 + kChannelCount);
    struct Case {
        const char* what;
        std::string sqlite;
        std::string postgres;
        std::string said;
    };
    const Case cases[] = {
        {"a key changed", sqliteView("AS eps2_gnd_4,", "AS eps2_gnd_9,"),
         "ALTER TABLE beacon_rows RENAME COLUMN eps2_gnd_4 TO eps2_gnd_9",
         "the archive's column 37 is \"eps2_gnd_9\", this program knows \"eps2_gnd_4\": it "
         "was made by another program or version"},
        {"a column more", sqliteView(" FROM beacon_words", ", 0 AS spare FROM beacon_words"),
         "ALTER TABLE beacon_rows ADD COLUMN spare INTEGER",
         "the archive's column " + more +
             " is \"spare\", this program knows none: it was made by "
             "another program or version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_.Path("beacons.db"));
        SetUp();
        Open()->AddBeacons({"GS", "a.kss", {Heard(kStart, 1)}});
        Execute(GetParam() == Engine::Sqlite ? c.sqlite : c.postgres);
        for (const ArchiveAccess access : {ArchiveAccess::Add, ArchiveAccess::Read}) {
            try {
                Open(access);
                ADD_FAILURE() << "opened";
            } catch (const ArchiveError& error) {
                EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos)
                    << error.what();
            }
        }
    }
}

// A caption reworded in the program after the archive was made (here the archive's are made
// other than the program's): the stored columns are named by key, so the archive is read as it
// is, and opening it to add makes `beacons`, `beacon_values` and the rows of `channels` again.
TEST_P(ArchiveStoreTest, ACaptionRewordedSinceTheArchiveWasMadeBreaksNothing) {
    std::string reworded = CreateBeaconsViewSql();
    const std::string caption = "AS \"Beacon Count\"";
    reworded.replace(reworded.find(caption), caption.size(), "AS \"Beacons Sent\"");
    const struct {
        const char* what;
        std::string sql;
        std::string caption;  // of channel 1 in `channels` until the archive is added to
    } cases[] = {
        {"a caption reworded",
         "DROP VIEW beacon_values; DROP VIEW beacons; " + reworded +
             "; UPDATE channels SET caption = 'Beacons Sent', column_name = 'Beacons Sent' "
             "WHERE number = 1",
         "Beacons Sent"},
        {"a unit changed", "UPDATE channels SET unit = 'mV' WHERE number = 4", "Beacon Count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_.Path("beacons.db"));
        SetUp();
        Open()->AddBeacons({"GS", "a.kss", {Heard(kStart, 1234)}});
        Execute(c.sql);

        {
            auto reader = Open(ArchiveAccess::Read);
            EXPECT_EQ(ReadAll(*reader).size(), 1u);
            const UnixSeconds t0 = kSeconds2000 + kStart;
            const auto day = reader->Trend(1, "PERIVANE", t0, t0 + 86400, 1);
            ASSERT_EQ(day.size(), 1u);
            EXPECT_EQ(day[0].max, 1234);
        }
        // Reading writes nothing.
        EXPECT_EQ(Query("SELECT caption FROM channels WHERE number = 1"),
                  (std::vector<std::vector<std::string>>{{c.caption}}));

        EXPECT_EQ(Open()->AddBeacons({"GS", "a.kss", {Heard(kStart + 60, 77)}}).added, 1u);
        EXPECT_EQ(Query(kChannelsRowsSql), ChannelsRows());
        EXPECT_EQ(Query("SELECT CAST(\"Beacon Count\" AS INTEGER) FROM beacons ORDER BY obc_time"),
                  (std::vector<std::vector<std::string>>{{"1234"}, {"77"}}));
        EXPECT_EQ(Query("SELECT count(*) FROM beacon_values WHERE channel = 'Beacon Count'"),
                  (std::vector<std::vector<std::string>>{{"2"}}));
        EXPECT_EQ(ReadAll(*Open(ArchiveAccess::Read)).size(), 2u);
    }
}

// Beacons half a minute apart, `batches` batches of 20,000, all made before any is added so
// that the adding runs without a pause between batches.
std::vector<BeaconBatch> LongRun(int batches) {
    std::vector<BeaconBatch> run;
    for (int batch = 0; batch < batches; ++batch) {
        BeaconBatch beacons{"GS", "big.kss", {}};
        for (int i = 0; i < 20000; ++i) {
            beacons.beacons.push_back(
                Heard(kStart + static_cast<std::uint32_t>(batch * 20000 + i) * 30, i % 4096));
        }
        run.push_back(std::move(beacons));
    }
    return run;
}

// The write-ahead log is copied into the archive file while the store that adds stays open,
// not only when it closes: the file grows with the beacons. A copy starts once the log holds
// a thousand pages, and what came after the last copy may stay in the log, so the test adds
// well over that and asks the file for less than one copy's worth.
TEST(ArchiveSqliteLog, IsCopiedIntoTheFileWhileAdding) {
    testkit::TempFolder folder;
    const std::string path = folder.Path("copied.db");
    auto store = OpenArchive(path, ArchiveAccess::Add);
    for (const BeaconBatch& batch : LongRun(4)) {
        store->AddBeacons(batch);
    }
    const auto fileSize = [&] { return std::filesystem::file_size(path); };
    for (int i = 0; i < 500 && fileSize() < (12u << 20); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(fileSize(), 12u << 20) << "the log was not copied";
    EXPECT_EQ(store->BeaconCount(), 80000u);
}

// A long run of batches, each started while the last one's copy may still be running, keeps
// the log file (which never shrinks) near the 64 MiB at which the writer waits for the copy:
// a batch here adds about 9 MiB to it. Without that wait it grows by all that is added, about
// 120 MiB here.
TEST(ArchiveSqliteLog, StaysBoundedWhileALongRunAdds) {
    testkit::TempFolder folder;
    const std::string path = folder.Path("long.db");
    auto store = OpenArchive(path, ArchiveAccess::Add);
    for (const BeaconBatch& batch : LongRun(12)) {
        store->AddBeacons(batch);
    }
    EXPECT_LE(std::filesystem::file_size(path + "-wal"), 80u << 20);
    EXPECT_EQ(store->BeaconCount(), 240000u);
}

// SQLite computes a channel's value from the raw field when it is read; it must be the very
// double the decoder gives, for every channel and for fields at either end of their range.
TEST(ArchiveSqliteValues, EveryChannelReadsExactlyWhatTheDecoderGives) {
    testkit::TempFolder folder;
    const std::string path = folder.Path("values.db");
    std::vector<std::vector<std::uint8_t>> payloads;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 64; ++i) {
        BeaconBuilder builder("QX0PRV");
        builder.ObcSeconds(kStart + static_cast<std::uint32_t>(i));
        std::vector<std::uint8_t> payload(builder.Payload().begin(), builder.Payload().end());
        for (std::size_t at = 22; at < payload.size(); ++at) {
            seed = seed * 1103515245 + 12345;
            // The first beacons have every 16-bit field at an end of its range or beside the
            // sign of a 12-bit word: 0000, FFFF, 8000, 7FFF, 07FF, 0800.
            const std::uint8_t pairs[][2] = {{0x00, 0x00}, {0xFF, 0xFF}, {0x80, 0x00},
                                             {0x7F, 0xFF}, {0x07, 0xFF}, {0x08, 0x00}};
            payload[at] = i < 6 ? pairs[i][at % 2] : static_cast<std::uint8_t>(seed >> 16);
        }
        payloads.push_back(std::move(payload));
    }
    BeaconBatch batch{"GS", "values.kss", {}};
    for (const auto& payload : payloads) {
        batch.beacons.push_back({payload, "2025-05-08 10:00:00"});
    }
    OpenArchive(path, ArchiveAccess::Add)->AddBeacons(batch);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string sql = "SELECT frame";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        sql += ", " + ChannelColumn(channel);
    }
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, (sql + " FROM beacons").c_str(), -1, &read, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    int rows = 0;
    int differing = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(read, 0));
        const std::span<const std::uint8_t> frame(
            bytes, static_cast<std::size_t>(sqlite3_column_bytes(read, 0)));
        for (int channel = 0; channel < kChannelCount; ++channel) {
            const double expected = ChannelValue(frame, channel);
            const double read_value = sqlite3_column_double(read, channel + 1);
            if (std::memcmp(&expected, &read_value, sizeof expected) != 0 && ++differing <= 10) {
                ADD_FAILURE() << ChannelColumn(channel) << ": " << read_value << " read, "
                              << expected << " decoded";
            }
        }
        ++rows;
    }
    sqlite3_finalize(read);
    sqlite3_close(db);
    EXPECT_EQ(rows, 64);
    EXPECT_EQ(differing, 0);
}

TEST_P(ArchiveStoreTest, ReadingNeedsAnArchive) {
    if (GetParam() == Engine::Sqlite) {
        EXPECT_THROW(OpenArchive("sqlite:" + folder_.Path("none.db"), ArchiveAccess::Read),
                     ArchiveError);
    } else {
        EXPECT_THROW(Open(ArchiveAccess::Read), ArchiveError);
    }
}

// Two stations adding overlapping passes at once, each through its own store on its own
// thread, the second in the opposite order: the archive ends with every beacon once, every
// distinct hearing once, and day summaries that count each beacon once.
TEST_P(ArchiveStoreTest, TwoStoresAddingAtOnceLoseNothingAndDoubleNothing) {
    constexpr int kBeacons = 600;
    constexpr int kBatch = 40;
    struct Writer {
        std::string station;
        int first, last;  // beacon numbers [first, last)
        bool backwards;
    };
    // Both hear 200..400 with the same stamps from the same source: one reception each.
    const Writer writers[] = {{"GS1", 0, 400, false}, {"GS1", 200, kBeacons, true}};
    const auto hearing = [](int i) {
        return Heard(kStart + 30 * static_cast<std::uint32_t>(i), 1000 + i % 500, "QX0PRV",
                     "2025-05-08 10:00:" + std::to_string(i % 60));
    };
    std::set<std::tuple<std::string, int>> distinctHearings;
    for (const Writer& writer : writers) {
        for (int i = writer.first; i < writer.last; ++i) {
            distinctHearings.insert({writer.station, i});
        }
    }

    std::latch start(2);
    std::string errors[2];
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            const Writer& writer = writers[w];
            start.arrive_and_wait();
            try {
                // Opened at once too: a new archive is made by one of them only.
                auto store = Open();
                for (int b = 0; b < (writer.last - writer.first) / kBatch; ++b) {
                    const int batch =
                        writer.backwards ? (writer.last - writer.first) / kBatch - 1 - b : b;
                    BeaconBatch beacons{writer.station, "pass.kss", {}};
                    for (int i = 0; i < kBatch; ++i) {
                        beacons.beacons.push_back(hearing(writer.first + batch * kBatch + i));
                    }
                    store->AddBeacons(beacons);
                }
            } catch (const ArchiveError& error) {
                errors[w] = error.what();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");

    auto store = Open(ArchiveAccess::Read);
    EXPECT_EQ(store->BeaconCount(), static_cast<std::uint64_t>(kBeacons));
    std::size_t receptions = 0;
    for (int i = 0; i < kBeacons; ++i) {
        receptions += store->StationsOf(hearing(i).payload).size();
    }
    EXPECT_EQ(receptions, distinctHearings.size());
    const UnixSeconds t0 = kSeconds2000 + kStart;
    std::uint64_t summarised = 0;
    for (const TrendBucket& bucket : store->Trend(1, "PERIVANE", t0, t0 + 30 * kBeacons, 5)) {
        summarised += bucket.count;
    }
    EXPECT_EQ(summarised, static_cast<std::uint64_t>(kBeacons));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ArchiveStoreTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), [](const auto& info) {
                             return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(ArchiveFaults, WhatIsNotAnArchiveIsSaidClearly) {
    testkit::TempFolder folder;
    const std::string text = folder.Write("notes.txt", std::string(4096, 'x'));
    const std::string readOnly = folder.Path("ro.db");
    OpenArchive(readOnly, ArchiveAccess::Add);
    chmod(readOnly.c_str(), 0444);
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string said;
    };
    const Case cases[] = {
        {"a text file", [&] { OpenArchive(text, ArchiveAccess::Add); }, "is not an archive"},
        {"an unknown scheme", [&] { OpenArchive("mysql://h/db", ArchiveAccess::Add); },
         "unknown kind of archive"},
        {"a password in the URL",
         [&] { OpenArchive("postgresql://u:secret@h/db", ArchiveAccess::Add); },
         "must not carry a password"},
        {"a server that is down",
         [&] {
             testkit::SharedPostgresServer();
             OpenArchive(testkit::SharedPostgresServer().DownUrl(), ArchiveAccess::Add);
         },
         "cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
        }
    }
    if (geteuid() != 0) {  // root writes whatever the mode says
        auto store = OpenArchive(readOnly, ArchiveAccess::Read);
        EXPECT_THROW(
            OpenArchive(readOnly, ArchiveAccess::Add)->AddBeacons({"GS", "a", {Heard(kStart, 1)}}),
            ArchiveError);
    }
}

// Runs read in a child process as another user, since root may write whatever the modes say;
// gives the exit status read returned (3 when the user could not be changed), or -1.
int ExitStatusAsAnotherUser(const std::function<int()>& read) {
    const pid_t reader = fork();
    if (reader < 0) {
        return -1;
    }
    if (reader == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        _exit(read());
    }
    int status = 0;
    waitpid(reader, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An archive this user may only read is read all the same: in a folder it may write (where
// the log's shared memory can be made) and in one it may not (another user's, read-only media).
TEST(ArchiveFaults, AnArchiveThatCannotBeWrittenIsStillRead) {
    // Version 4 has its columns by the captions of then and lacks the table `channels`.
    for (const auto& [folderMode, olderVersion] :
         {std::pair{0777, false}, std::pair{0555, false}, std::pair{0555, true}}) {
        SCOPED_TRACE(testing::Message() << folderMode << (olderVersion ? " version 4" : ""));
        testkit::TempFolder folder;
        const std::string path = folder.Path("kept; 'as' it is?.db");
        OpenArchive(path, ArchiveAccess::Add)
            ->AddBeacons({"GS", "a.kss", {Heard(kStart, 1), Heard(kStart + 60, 5)}});
        if (olderVersion) {
            std::string older;
            for (const std::string& sql : OlderFromCurrentSql(Engine::Sqlite, 4)) {
                older += sql + ";";
            }
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            const int code = sqlite3_exec(db, older.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ASSERT_EQ(code, SQLITE_OK);
        }
        chmod(path.c_str(), 0444);
        chmod(folder.path().c_str(), folderMode);
        const int status = ExitStatusAsAnotherUser([&] {
            try {
                auto store = OpenArchive(path, ArchiveAccess::Read);
                return ReadAll(*store).size() == 2 ? 0 : 2;
            } catch (const ArchiveError& error) {
                std::fprintf(stderr, "%s\n", error.what());
                return 1;
            }
        });
        chmod(folder.path().c_str(), 0700);
        EXPECT_EQ(status, 0);
    }
}

// A writer killed after its last commit leaves beacons in the write-ahead log beside the file,
// and files copied while in use do too. Where the reader may not write, the log cannot be
// applied: the archive is read whole or refused, never read in part as if that were all.
TEST(ArchiveFaults, ALogLeftBehindWhereTheReaderCannotWriteIsNeverReadInPart) {
    constexpr int kInFile = 30;
    constexpr int kInLog = 20;
    for (const bool sharedMemoryLeft : {true, false}) {
        SCOPED_TRACE(sharedMemoryLeft ? "the writer killed" : "the file and its log copied");
        testkit::TempFolder folder;
        const std::string path = folder.Path("left.db");
        BeaconBatch first{"GS", "a.kss", {}};
        BeaconBatch second{"GS", "b.kss", {}};
        for (int i = 0; i < kInFile + kInLog; ++i) {
            (i < kInFile ? first : second)
                .beacons.push_back(Heard(kStart + 30 * static_cast<std::uint32_t>(i), i));
        }
        // Closed after the first batch, which is then copied into the file.
        OpenArchive(path, ArchiveAccess::Add)->AddBeacons(first);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            OpenArchive(path, ArchiveAccess::Add).release()->AddBeacons(second);
            _exit(0);  // as if killed: nothing closed, the log not copied
        }
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(std::filesystem::file_size(path + "-wal"), 32u);
        if (!sharedMemoryLeft) {
            std::filesystem::remove(path + "-shm");
        }
        for (const char* file : {"left.db", "left.db-wal", "left.db-shm"}) {
            chmod(folder.Path(file).c_str(), 0444);
        }
        chmod(folder.path().c_str(), 0555);
        // Exits 0 when read whole, 1 when refused for the log, 2 when read in part, 3 otherwise.
        const int readerStatus = ExitStatusAsAnotherUser([&] {
            try {
                auto store = OpenArchive(path, ArchiveAccess::Read);
                const std::size_t read = ReadAll(*store).size();
                std::fprintf(stderr, "%zu beacons read\n", read);
                return read == kInFile + kInLog ? 0 : 2;
            } catch (const ArchiveError& error) {
                std::fprintf(stderr, "%s\n", error.what());
                return std::string(error.what()).find("write-ahead log") != std::string::npos ? 1
                                                                                              : 3;
            }
        });
        chmod(folder.path().c_str(), 0700);
        EXPECT_TRUE(readerStatus == 0 || readerStatus == 1) << readerStatus;
        // Where it may write, the same files are read whole.
        EXPECT_EQ(ReadAll(*OpenArchive(path, ArchiveAccess::Read)).size(),
                  static_cast<std::size_t>(kInFile + kInLog));
    }
}

// Until some connection of the server waits for a lock (at most 20 s).
void WaitForAWaitingLock(const std::string& url) {
    pg::Connection watcher(url);
    for (int i = 0; i < 2000; ++i) {
        if (watcher.Exec("SELECT count(*) FROM pg_locks WHERE NOT granted").Int(0, 0) > 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A server rolls one of two deadlocked transactions back; the station whose batch it was tries
// the batch again rather than failing.
TEST(ArchivePostgres, ABatchRolledBackByADeadlockIsAddedOnTheNextTry) {
    testkit::SharedPostgresServer();
    ASSERT_EQ(testkit::SharedPostgresServerError(), "");
    const std::string url = testkit::SharedPostgresServer().NewDatabaseUrl();
    {
        // The server looks for a deadlock once, this long after the batch began to wait: room
        // for the other connection to close the circle on a slow machine.
        testkit::PostgresExecute(
            url,
            "DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET deadlock_timeout = ''3s''', "
            "current_database()); END$$");
    }
    auto store = OpenArchive(url, ArchiveAccess::Add);
    store->AddBeacons({"GS1", "a.kss", {Heard(kStart, 100)}});

    // Another connection holds the day's summary the batch must update...
    pg::Connection other(url);
    pg::Transaction holder(other);
    // ...and is never the one the server picks to roll back.
    other.Exec("SET LOCAL deadlock_timeout = '1h'");
    other.Exec("UPDATE days SET n = n WHERE spacecraft = 'PERIVANE'");
    std::string error;
    std::thread adding([&] {
        try {
            store->AddBeacons({"GS2", "b.kss", {Heard(kStart + 30, 200)}});
        } catch (const ArchiveError& failure) {
            error = failure.what();
        }
    });
    // Once the batch waits for the summary, that connection waits for the batch's new origin.
    WaitForAWaitingLock(url);
    other.Exec(
        "INSERT INTO origins (station, source) VALUES ('GS2', 'b.kss') "
        "ON CONFLICT DO NOTHING");
    holder.Commit();
    adding.join();

    EXPECT_EQ(error, "");
    EXPECT_EQ(store->BeaconCount(), 2u);
    EXPECT_EQ(store->StationsOf(Heard(kStart + 30, 200).payload).size(), 1u);
}

// A beacon of the batch that another connection adds after the batch looked it up: the batch
// is rolled back when it meets it and added on the next try, and the beacon is kept once.
TEST(ArchivePostgres, ABeaconAddedByAnotherConnectionMeanwhileIsKeptOnce) {
    testkit::SharedPostgresServer();
    ASSERT_EQ(testkit::SharedPostgresServerError(), "");
    const std::string url = testkit::SharedPostgresServer().NewDatabaseUrl();
    auto store = OpenArchive(url, ArchiveAccess::Add);
    store->AddBeacons({"GS1", "a.kss", {Heard(kStart, 100)}});
    const HeardBeacon contested = Heard(kStart + 30, 200);

    // The other connection's beacon is not committed yet when the batch looks it up.
    pg::Connection other(url);
    pg::Transaction holder(other);
    other.Exec(
        "INSERT INTO origins (station, source) VALUES ('GS9', 'x.kss') ON CONFLICT DO NOTHING");
    other.Exec(
        "INSERT INTO beacons (hash, frame, spacecraft, origin, rx_text) SELECT $1, $2, "
        "'PERIVANE', id, 'then' FROM origins WHERE station = 'GS9'",
        {pg::Param::Int(PayloadHash(contested.payload)), pg::Param::Bytes(contested.payload)});
    std::string error;
    AddCounts counts;
    std::thread adding([&] {
        try {
            counts = store->AddBeacons({"GS2", "b.kss", {contested, Heard(kStart + 60, 300)}});
        } catch (const ArchiveError& failure) {
            error = failure.what();
        }
    });
    WaitForAWaitingLock(url);
    holder.Commit();
    adding.join();

    EXPECT_EQ(error, "");
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.alreadyThere, 1u);
    EXPECT_EQ(store->BeaconCount(), 3u);
    EXPECT_EQ(store->StationsOf(contested.payload).size(), 1u);
    EXPECT_EQ(store->StationsOf(Heard(kStart + 60, 300).payload).size(), 1u);
}

TEST(ArchiveUrl, IsShownAsLibpqReadsItWithoutAPassword) {
    struct Case {
        const char* url;
        const char* shown;
        const char* connection;  // what the store connects with; "" for a file
    };
    const Case cases[] = {
        {"postgresql://ann@db.example/hk", "postgresql://ann@db.example/hk",
         "user='ann' dbname='hk' host='db.example'"},
        {"postgres://ann@host:5432/hk?sslmode=require",
         "postgresql://ann@host:5432/hk?sslmode=require",
         "user='ann' dbname='hk' host='host' port='5432' sslmode='require'"},
        // An empty password is none: libpq looks in its own places as without it.
        {"postgresql://ann:@h/db", "postgresql://ann@h/db", "user='ann' dbname='db' host='h'"},
        {"postgresql:///hk?host=/tmp/x", "postgresql:///hk?host=%2Ftmp%2Fx",
         "dbname='hk' host='/tmp/x'"},
        // libpq takes the user up to the last '@'.
        {"postgresql://h?x@db.invalid/it's", "postgresql://h%3Fx@db.invalid/it%27s",
         "user='h?x' dbname='it\\'s' host='db.invalid'"},
        // An empty user or database in its place would read as none given.
        {"postgresql://h/?user=&dbname=", "postgresql://h/?user=&dbname=",
         "user='' dbname='' host='h'"},
        {"sqlite:/data/a:b@c.db", "sqlite:/data/a:b@c.db", ""},
        {"/data/beacons.db", "/data/beacons.db", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlWithoutPassword(c.url), c.shown);
        const ArchiveLocation location = ParseArchiveUrl(c.url);
        if (*c.connection) {
            EXPECT_EQ(location.target, c.connection);
            EXPECT_EQ(location.shownUrl, c.shown);
        }
    }
}

// URLs that hide a password from any reading but libpq's own: a parameter's name decoded, a
// user that holds '?', a '#' inside a value, a second secret field, libpq's key=value form,
// an unreadable URL whose reason quotes it whole, and a scheme neither engine knows.
TEST(ArchiveUrl, APasswordAsLibpqReadsItIsRefusedAndNeverShown) {
    const char* const hostile[] = {
        "postgresql://db.invalid/hk?pass%77ord=s3cret",
        "postgresql://db.invalid/hk?%70assword=s3cret&user=ann",
        "postgresql://h?x:s3cret@db.invalid/hk",
        "postgresql://db.invalid/hk?password=pa#ss-s3cret",
        "postgres://ann:s3cret@db.invalid/hk",
        "postgresql://ann:s%33cret@db.invalid/hk",
        "postgresql://db.invalid/hk?sslpassword=s3cret",
        "postgresql://[::1:5432/hk?password=s3cret",
        "postgresql://db.invalid/hk?password=s3cret&nonsense=1",
        "host=db.invalid password=s3cret dbname=hk",
        "mysql://ann:s3cret@db.invalid/hk",
        "sslpassword=s3cret/postgres://db.invalid/hk",
    };
    for (const char* url : hostile) {
        SCOPED_TRACE(url);
        EXPECT_EQ(UrlWithoutPassword(url).find("s3cret"), std::string::npos)
            << UrlWithoutPassword(url);
        try {
            OpenArchive(url, ArchiveAccess::Read);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace hk::archive
