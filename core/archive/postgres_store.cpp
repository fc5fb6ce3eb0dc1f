#include "postgres_store.h"

#include <array>
#include <charconv>
#include <cmath>
#include <pqxx/pqxx>

#include "archive_schema.h"
#include "beacon_row.h"
#include "trend_query.h"

namespace hk::archive {

namespace {

constexpr int kReadChunk = 2000;

// A transaction rolled back this often in a row has a cause other than stations adding at
// the same moment.
constexpr int kAttempts = 5;

// Serialises making and upgrading the schema among stations that open the archive at once.
constexpr std::int64_t kSchemaLock = 0x686b617263680001;

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + 2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string NumberText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::vector<std::uint8_t> Bytes(const pqxx::field& field) {
    const pqxx::binarystring bytes(field);
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

class PostgresStore final : public ArchiveStore {
  public:
    PostgresStore(const std::string& uri, ArchiveAccess access)
        : shownUrl_(UrlWithoutPassword(uri)) {
        Guarded("cannot open the archive", [&] {
            connection_ = std::make_unique<pqxx::connection>(uri);
            // A batch's staged rows stay in memory; only possible before any temporary table.
            pqxx::nontransaction(*connection_).exec("SET temp_buffers = '64MB'");
            PrepareSchema(access);
        });
    }

    AddCounts AddBeacons(const BeaconBatch& batch) override {
        for (const HeardBeacon& beacon : batch.beacons) {
            CheckBeaconPayload(beacon.payload);
        }
        AddCounts counts;
        GuardedAndRetried("cannot add to the archive", [&] {
            pqxx::work work(*connection_);
            MakeStagingTables(work);
            work.exec_params(
                "INSERT INTO origins (station, source) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                batch.station, batch.source);
            const std::int64_t origin =
                work.exec_params1("SELECT id FROM origins WHERE station = $1 AND source = $2",
                                  batch.station, batch.source)[0]
                    .as<std::int64_t>();
            std::vector<std::int64_t> hashes;
            hashes.reserve(batch.beacons.size());
            StageHearings(work, batch, hashes);
            // Only beacons not kept yet are decoded and sent in full.
            std::vector<std::size_t> unknown;
            for (const pqxx::row& row : work.exec(kFirstHearingsOfUnknownSql)) {
                unknown.push_back(row[0].as<std::size_t>());
            }
            if (!unknown.empty()) {
                counts.added = AddUnknown(work, batch, hashes, unknown, origin);
            }
            counts.alreadyThere = batch.beacons.size() - counts.added;
            work.exec_params(
                "INSERT INTO receptions (beacon, origin, rx_text) "
                "SELECT DISTINCT b.id, $1::BIGINT, i.rx_text FROM heard_in i "
                "JOIN beacons b ON b.hash = i.hash AND b.frame = i.frame "
                "ORDER BY 1, 3 ON CONFLICT DO NOTHING",
                origin);
            work.commit();
        });
        return counts;
    }

    void ReadBeacons(const BeaconFilter& filter,
                     const std::function<bool(const StoredBeacon&)>& onBeacon) override {
        Guarded("cannot read the archive", [&] {
            pqxx::work work(*connection_);
            const std::string declare = "DECLARE beacons_out NO SCROLL CURSOR FOR " +
                                        WithDollarParameters(ReadBeaconsSql(filter));
            // Each given value in the order since, until, spacecraft.
            std::vector<std::string> values;
            if (filter.since) {
                values.push_back(std::to_string(*filter.since));
            }
            if (filter.until) {
                values.push_back(std::to_string(*filter.until));
            }
            if (filter.spacecraft) {
                values.push_back(*filter.spacecraft);
            }
            ExecWithValues(work, declare, values);
            StoredBeacon beacon;
            for (;;) {
                const pqxx::result rows =
                    work.exec("FETCH FORWARD " + std::to_string(kReadChunk) + " FROM beacons_out");
                for (const pqxx::row& row : rows) {
                    beacon.payload = Bytes(row[0]);
                    beacon.obcTime.reset();
                    if (!row[1].is_null()) {
                        beacon.obcTime = row[1].as<std::int64_t>();
                    }
                    beacon.rxText = row[2].as<std::string>();
                    beacon.station = row[3].as<std::string>();
                    beacon.source = row[4].as<std::string>();
                    if (!onBeacon(beacon)) {
                        return;
                    }
                }
                if (rows.size() < kReadChunk) {
                    return;
                }
            }
        });
    }

    std::vector<TrendBucket> Trend(int channel, std::string_view spacecraft, UnixSeconds from,
                                   UnixSeconds to, int buckets) override {
        const TrendPlan plan = PlanTrend(channel, from, to, buckets);
        std::vector<TrendBucket> result;
        if (plan.empty) {
            return result;
        }
        Guarded("cannot read the archive", [&] {
            pqxx::read_transaction work(*connection_);
            std::vector<std::string> values{std::string(spacecraft)};
            for (const std::int64_t number : plan.numbers) {
                values.push_back(std::to_string(number));
            }
            for (const pqxx::row& row :
                 ExecWithValues(work, WithDollarParameters(plan.sql), values)) {
                const auto count = row[1].as<std::int64_t>();
                if (count > 0) {
                    result.push_back(plan.Bucket(row[0].as<std::int64_t>(), count,
                                                 row[2].as<double>(), row[3].as<double>(),
                                                 row[4].as<double>()));
                }
            }
        });
        return result;
    }

    std::vector<Reception> StationsOf(std::span<const std::uint8_t> payload) override {
        std::vector<Reception> receptions;
        Guarded("cannot read the archive", [&] {
            pqxx::read_transaction work(*connection_);
            const pqxx::binarystring bytes(payload.data(), payload.size());
            for (const pqxx::row& row : work.exec_params(WithDollarParameters(kStationsOfSql),
                                                         PayloadHash(payload), bytes)) {
                receptions.push_back(
                    {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>()});
            }
        });
        return receptions;
    }

    std::uint64_t BeaconCount() override {
        std::uint64_t count = 0;
        Guarded("cannot read the archive", [&] {
            pqxx::read_transaction work(*connection_);
            count = work.exec1("SELECT count(*) FROM beacons")[0].as<std::uint64_t>();
        });
        return count;
    }

    const std::string& ShownUrl() const override { return shownUrl_; }

  private:
    // Runs a piece of work, turning the server's refusals and a lost connection into the
    // archive's error; the transaction it began is rolled back as it unwinds.
    template <typename Work>
    void Guarded(const char* what, Work&& work) {
        try {
            work();
        } catch (const ArchiveError&) {
            throw;
        } catch (const pqxx::broken_connection& error) {
            throw ArchiveError(std::string(what) + " " + shownUrl_ +
                               ": the server cannot be reached or the connection was lost (" +
                               FirstLine(error.what()) + ")");
        } catch (const std::exception& error) {
            throw ArchiveError(std::string(what) + " " + shownUrl_ + ": " +
                               FirstLine(error.what()));
        }
    }

    // As Guarded, for work that is whole in one transaction: stations adding at once may
    // deadlock, and the server then rolls one transaction back whole; trying it again is all
    // that is needed.
    template <typename Work>
    void GuardedAndRetried(const char* what, Work&& work) {
        Guarded(what, [&] {
            for (int attempt = 1;; ++attempt) {
                try {
                    work();
                    return;
                } catch (const pqxx::deadlock_detected&) {
                    if (attempt == kAttempts) {
                        throw;
                    }
                } catch (const pqxx::serialization_failure&) {
                    if (attempt == kAttempts) {
                        throw;
                    }
                }
            }
        });
    }

    static std::string FirstLine(const std::string& text) {
        std::string line = text.substr(0, text.find('\n'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
            line.pop_back();
        }
        return line;
    }

    // Text parameters (as many as the statements here take); the server infers their types from the
    // statement.
    static pqxx::result ExecWithValues(pqxx::transaction_base& work, const std::string& sql,
                                       const std::vector<std::string>& v) {
        switch (v.size()) {
            case 0:
                return work.exec(sql);
            case 1:
                return work.exec_params(sql, v[0]);
            case 2:
                return work.exec_params(sql, v[0], v[1]);
            case 3:
                return work.exec_params(sql, v[0], v[1], v[2]);
            case 5:
                return work.exec_params(sql, v[0], v[1], v[2], v[3], v[4]);
            case 6:
                return work.exec_params(sql, v[0], v[1], v[2], v[3], v[4], v[5]);
            default:
                throw ArchiveError("internal: unexpected parameter count");
        }
    }

    // The first hearing in the batch (its position) of each beacon the archive does not hold.
    static constexpr const char* kFirstHearingsOfUnknownSql =
        "SELECT min(i.seq) FROM heard_in i WHERE NOT EXISTS (SELECT 1 FROM beacons b "
        "WHERE b.hash = i.hash AND b.frame = i.frame) GROUP BY i.hash, i.frame";

    static void MakeStagingTables(pqxx::work& work) {
        std::string values;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            values += ", " + ChannelColumn(channel) + " DOUBLE PRECISION";
        }
        work.exec(
            "CREATE TEMP TABLE IF NOT EXISTS heard_in (seq BIGINT, hash BIGINT, frame BYTEA, "
            "rx_text TEXT) ON COMMIT DELETE ROWS; "
            "CREATE TEMP TABLE IF NOT EXISTS beacons_in (seq BIGINT, hash BIGINT, frame BYTEA, "
            "spacecraft TEXT, obc_time TEXT, rx_text TEXT" +
            values +
            ") ON COMMIT DELETE ROWS; "
            "CREATE TEMP TABLE IF NOT EXISTS days_in (spacecraft TEXT, channel INTEGER, "
            "day BIGINT, n BIGINT, lo DOUBLE PRECISION, hi DOUBLE PRECISION, "
            "total DOUBLE PRECISION) ON COMMIT DELETE ROWS; "
            // The batch's rows are sorted in memory, not on disk.
            "SET LOCAL work_mem = '64MB'");
    }

    static void StageHearings(pqxx::work& work, const BeaconBatch& batch,
                              std::vector<std::int64_t>& hashes) {
        pqxx::stream_to stream(work, "heard_in",
                               std::vector<std::string>{"seq", "hash", "frame", "rx_text"});
        std::array<std::string, 4> fields;
        for (std::size_t seq = 0; seq < batch.beacons.size(); ++seq) {
            const HeardBeacon& beacon = batch.beacons[seq];
            hashes.push_back(PayloadHash(beacon.payload));
            fields[0] = std::to_string(seq);
            fields[1] = std::to_string(hashes.back());
            fields[2] = HexBytes(beacon.payload);
            fields[3] = beacon.rxText;
            stream << fields;
        }
        stream.complete();
    }

    // Adds the beacons first heard at these positions (those another station added meanwhile
    // stay as they are) and their values to the day summaries; gives how many were added.
    static std::uint64_t AddUnknown(pqxx::work& work, const BeaconBatch& batch,
                                    const std::vector<std::int64_t>& hashes,
                                    const std::vector<std::size_t>& unknown, std::int64_t origin) {
        std::vector<std::string> columns{"seq",        "hash",     "frame",
                                         "spacecraft", "obc_time", "rx_text"};
        for (int channel = 0; channel < kChannelCount; ++channel) {
            columns.push_back(ChannelColumn(channel));
        }
        std::vector<BeaconRow> rows(batch.beacons.size());
        {
            pqxx::stream_to stream(work, "beacons_in", columns);
            std::array<std::string, 6 + kChannelCount> fields;  // a row streams as a tuple
            for (const std::size_t seq : unknown) {
                const HeardBeacon& beacon = batch.beacons.at(seq);
                BeaconRow& row = rows[seq];
                row = RowOf(beacon.payload);
                fields[0] = std::to_string(seq);
                fields[1] = std::to_string(hashes[seq]);
                fields[2] = HexBytes(beacon.payload);
                fields[3] = row.spacecraft;
                fields[4] = row.obcTime ? std::to_string(*row.obcTime) : "";
                fields[5] = beacon.rxText;
                for (int channel = 0; channel < kChannelCount; ++channel) {
                    fields[6 + static_cast<std::size_t>(channel)] =
                        NumberText(row.values[static_cast<std::size_t>(channel)]);
                }
                stream << fields;
            }
            stream.complete();
        }
        DaySummaries days;
        std::uint64_t added = 0;
        for (const pqxx::row& inserted : work.exec_params(InsertStagedBeaconsSql(), origin)) {
            days.Add(rows.at(inserted[0].as<std::size_t>()));
            ++added;
        }
        AddDays(work, days);
        return added;
    }

    // The staged beacons in key order, so that two stations adding at once lock in the same
    // order; gives the positions of those added.
    static std::string InsertStagedBeaconsSql() {
        std::string values;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            values += ", NULLIF(" + ChannelColumn(channel) + ", 'NaN')";
        }
        return "WITH fresh AS (INSERT INTO beacons (hash, frame, spacecraft, obc_time, origin, "
               "rx_text, " +
               ChannelColumnList() +
               ") SELECT hash, frame, spacecraft, NULLIF(obc_time, '')::BIGINT, $1::BIGINT, "
               "rx_text" +
               values +
               " FROM beacons_in ORDER BY hash, frame ON CONFLICT DO NOTHING RETURNING hash, "
               "frame) SELECT i.seq FROM fresh f JOIN beacons_in i ON i.hash = f.hash AND "
               "i.frame = f.frame";
    }

    static void AddDays(pqxx::work& work, const DaySummaries& days) {
        if (days.summaries().empty()) {
            return;
        }
        {
            pqxx::stream_to stream(
                work, "days_in",
                std::vector<std::string>{"spacecraft", "channel", "day", "n", "lo", "hi", "total"});
            std::array<std::string, 7> fields;
            for (const auto& [key, channels] : days.summaries()) {
                for (int channel = 0; channel < kChannelCount; ++channel) {
                    const DaySummaries::Summary& summary =
                        channels[static_cast<std::size_t>(channel)];
                    if (summary.count == 0) {
                        continue;
                    }
                    fields[0] = key.spacecraft;
                    fields[1] = std::to_string(channel);
                    fields[2] = std::to_string(key.day);
                    fields[3] = std::to_string(summary.count);
                    fields[4] = NumberText(summary.min);
                    fields[5] = NumberText(summary.max);
                    fields[6] = NumberText(summary.sum);
                    stream << fields;
                }
            }
            stream.complete();
        }
        work.exec(
            "INSERT INTO days (spacecraft, channel, day, n, lo, hi, total) "
            "SELECT * FROM days_in ORDER BY 1, 2, 3 "
            "ON CONFLICT (spacecraft, channel, day) DO UPDATE SET n = days.n + excluded.n, "
            "lo = LEAST(days.lo, excluded.lo), hi = GREATEST(days.hi, excluded.hi), "
            "total = days.total + excluded.total");
    }

    int SchemaVersion(pqxx::transaction_base& work) {
        if (work.exec1("SELECT to_regclass('archive_info') IS NULL")[0].as<bool>()) {
            return 0;
        }
        const pqxx::result version = work.exec(kSchemaVersionSql);
        if (version.empty()) {
            throw ArchiveError(shownUrl_ + " is not an archive (it has no schema version)");
        }
        return version[0][0].as<int>();
    }

    void PrepareSchema(ArchiveAccess access) {
        pqxx::work work(*connection_);
        work.exec("SET LOCAL client_min_messages = warning");
        work.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
        const int version = SchemaVersion(work);
        if (version > kSchemaVersion) {
            throw ArchiveError(ArchiveTooNewMessage(shownUrl_, version));
        }
        if (version == 0 && access == ArchiveAccess::Read) {
            throw ArchiveError(shownUrl_ + " is not an archive (it holds none)");
        }
        for (const std::string& sql : StatementsToCurrent(kPostgresDialect, version)) {
            work.exec(sql);
        }
        work.commit();
    }

    std::string shownUrl_;
    std::unique_ptr<pqxx::connection> connection_;
};

}  // namespace

std::unique_ptr<ArchiveStore> OpenPostgresArchive(const std::string& uri, ArchiveAccess access) {
    return std::make_unique<PostgresStore>(uri, access);
}

}  // namespace hk::archive
