#include "postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <pqxx/pqxx>
#include <unordered_map>
#include <utility>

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

// The libpq connection under a transaction, for what libpqxx 6.4 does not offer: COPY in
// PostgreSQL's binary form. (libpqxx hands it to its large objects only.)
class RawConnection : private pqxx::largeobject {
  public:
    static PGconn* Of(const pqxx::dbtransaction& work) { return raw_connection(work); }
};

// Rows sent to a table by COPY in PostgreSQL's binary form, written straight into one buffer
// that goes to the server in large pieces as it fills: numbers as their bytes (a double arrives
// bit for bit), a frame as its bytes, no text to make on this side or to parse on the server's.
// Finish() ends it; an unfinished copy is abandoned (the server discards it) as it is destroyed.
class BinaryCopy {
  public:
    BinaryCopy(pqxx::dbtransaction& work, const std::string& tableAndColumns)
        : connection_(RawConnection::Of(work)),
          statement_("COPY " + tableAndColumns + " FROM STDIN (FORMAT binary)") {
        work.exec(statement_);
        buffer_.reserve(kPiece + 4096);
        buffer_.append("PGCOPY\n\377\r\n\0", 11);
        Put32(0);  // flags
        Put32(0);  // no header extension
    }

    ~BinaryCopy() {
        if (!finished_) {
            PQputCopyEnd(connection_, "abandoned");
            while (PGresult* result = PQgetResult(connection_)) {
                PQclear(result);
            }
        }
    }

    BinaryCopy(const BinaryCopy&) = delete;
    BinaryCopy& operator=(const BinaryCopy&) = delete;

    // Begins a row of this many fields.
    void Row(int fields) {
        if (buffer_.size() >= kPiece) {
            Send();
        }
        Put16(static_cast<std::uint16_t>(fields));
    }
    void Null() { Put32(0xffffffffu); }
    void Int4(std::int32_t value) {
        Put32(4);
        Put32(static_cast<std::uint32_t>(value));
    }
    void Int8(std::int64_t value) {
        Put32(8);
        Put64(static_cast<std::uint64_t>(value));
    }
    // NaN is sent as NULL.
    void Float8(double value) {
        if (std::isnan(value)) {
            Null();
            return;
        }
        Put32(8);
        Put64(std::bit_cast<std::uint64_t>(value));
    }
    void Bytes(std::span<const std::uint8_t> bytes) {
        Put32(static_cast<std::uint32_t>(bytes.size()));
        buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void Text(std::string_view text) {
        Put32(static_cast<std::uint32_t>(text.size()));
        buffer_.append(text);
    }

    void Finish() {
        Put16(0xffff);
        Send();
        finished_ = true;
        if (PQputCopyEnd(connection_, nullptr) != 1) {
            ThrowConnectionError();
        }
        std::string error;
        std::string state;
        while (PGresult* result = PQgetResult(connection_)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && error.empty()) {
                error = PQresultErrorMessage(result);
                if (const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE)) {
                    state = code;
                }
            }
            PQclear(result);
        }
        if (PQstatus(connection_) == CONNECTION_BAD) {
            ThrowConnectionError();
        }
        if (state == "40P01") {
            throw pqxx::deadlock_detected(error);
        }
        if (state == "40001") {
            throw pqxx::serialization_failure(error);
        }
        if (state == "23505") {
            throw pqxx::unique_violation(error, statement_, state.c_str());
        }
        if (!error.empty()) {
            throw pqxx::sql_error(error, statement_, state.empty() ? nullptr : state.c_str());
        }
    }

  private:
    static constexpr std::size_t kPiece = 1 << 18;

    void Put16(std::uint16_t value) {
        const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value)};
        buffer_.append(bytes, 2);
    }
    void Put32(std::uint32_t value) {
        value = __builtin_bswap32(value);
        buffer_.append(reinterpret_cast<const char*>(&value), 4);
    }
    void Put64(std::uint64_t value) {
        value = __builtin_bswap64(value);
        buffer_.append(reinterpret_cast<const char*>(&value), 8);
    }

    void Send() {
        if (!buffer_.empty() &&
            PQputCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
            finished_ = true;
            ThrowConnectionError();
        }
        buffer_.clear();
    }

    [[noreturn]] void ThrowConnectionError() {
        throw pqxx::broken_connection(PQerrorMessage(connection_));
    }

    PGconn* connection_;
    std::string statement_;
    std::string buffer_;
    bool finished_ = false;
};

// The distinct payloads of a batch: each is sent and decoded once, though heard many times.
struct DistinctPayloads {
    std::vector<std::int64_t> hashes;  // of each distinct payload
    std::vector<std::size_t> first;    // the position of its first hearing in the batch
    std::vector<std::uint32_t> of;     // the distinct payload of each hearing

    explicit DistinctPayloads(const BeaconBatch& batch) {
        const std::size_t size = batch.beacons.size();
        of.resize(size);
        hashes.reserve(size);
        first.reserve(size);
        std::vector<std::uint32_t> nextOfHash;  // payloads of equal hash, linked
        std::unordered_map<std::int64_t, std::uint32_t> firstOfHash;
        firstOfHash.reserve(size);
        constexpr std::uint32_t kNone = 0xffffffffu;
        for (std::size_t seq = 0; seq < size; ++seq) {
            const std::vector<std::uint8_t>& payload = batch.beacons[seq].payload;
            const std::int64_t hash = PayloadHash(payload);
            const auto [found, fresh] =
                firstOfHash.try_emplace(hash, static_cast<std::uint32_t>(hashes.size()));
            std::uint32_t n = found->second;
            if (!fresh) {
                while (batch.beacons[first[n]].payload != payload && nextOfHash[n] != kNone) {
                    n = nextOfHash[n];
                }
                if (batch.beacons[first[n]].payload == payload) {
                    of[seq] = n;
                    continue;
                }
                nextOfHash[n] = static_cast<std::uint32_t>(hashes.size());
                n = nextOfHash[n];
            }
            of[seq] = n;
            hashes.push_back(hash);
            first.push_back(seq);
            nextOfHash.push_back(kNone);
        }
    }

    std::size_t size() const { return hashes.size(); }
};

std::vector<std::uint8_t> Bytes(const pqxx::field& field) {
    const pqxx::binarystring bytes(field);
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

class PostgresStore final : public ArchiveStore {
  public:
    PostgresStore(const std::string& connection, std::string shownUrl, ArchiveAccess access)
        : shownUrl_(std::move(shownUrl)) {
        Guarded("cannot open the archive", [&] {
            connection_ = std::make_unique<pqxx::connection>(connection);
            // A batch's staged rows stay in memory; only possible before any temporary table.
            pqxx::nontransaction(*connection_).exec("SET temp_buffers = '64MB'");
            PrepareSchema(access);
        });
    }

    AddCounts AddBeacons(const BeaconBatch& batch) override {
        for (const HeardBeacon& beacon : batch.beacons) {
            CheckBeaconPayload(beacon.payload);
        }
        const DistinctPayloads distinct(batch);
        AddCounts counts;
        GuardedAndRetried("cannot add to the archive", [&] {
            pqxx::work work(*connection_);
            // Made again after any failure: the connection may be a new one.
            const bool staged = std::exchange(staged_, false);
            MakeStagingTables(work, staged);
            work.exec_params(
                "INSERT INTO origins (station, source) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                batch.station, batch.source);
            const std::int64_t origin =
                work.exec_params1("SELECT id FROM origins WHERE station = $1 AND source = $2",
                                  batch.station, batch.source)[0]
                    .as<std::int64_t>();
            // The id of each distinct payload the archive holds; 0 for those it does not.
            std::vector<std::int64_t> ids(distinct.size(), 0);
            StagePayloads(work, batch, distinct);
            FindKept(work, ids);
            // Only beacons not kept yet are decoded and sent in full.
            std::vector<std::uint32_t> unknown;
            for (std::uint32_t n = 0; n < distinct.size(); ++n) {
                if (ids[n] == 0) {
                    unknown.push_back(n);
                }
            }
            if (!unknown.empty()) {
                AddUnknown(work, batch, distinct, unknown, origin, ids);
            }
            counts.added = unknown.size();
            counts.alreadyThere = batch.beacons.size() - counts.added;
            AddReceptions(work, batch, distinct, ids, unknown, origin);
            work.commit();
            staged_ = true;
        });
        return counts;
    }

    std::vector<DamagedRow> ReadBeacons(
        const BeaconFilter& filter,
        const std::function<bool(const StoredBeacon&)>& onBeacon) override {
        std::vector<DamagedRow> damaged;
        Guarded("cannot read the archive", [&] {
            pqxx::work work(*connection_);
            const std::string declare =
                "DECLARE beacons_out NO SCROLL CURSOR FOR " +
                WithDollarParameters(ReadBeaconsSql(filter, kPostgresDialect));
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
                    beacon.id = row[5].as<std::int64_t>();
                    if (std::string why = BeaconPayloadFault(beacon.payload); !why.empty()) {
                        damaged.push_back({beacon.id, std::move(why)});
                        continue;
                    }
                    if (!onBeacon(beacon)) {
                        return;
                    }
                }
                if (rows.size() < kReadChunk) {
                    return;
                }
            }
        });
        return damaged;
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

    std::optional<std::pair<UnixSeconds, UnixSeconds>> DatedSpan(
        std::string_view spacecraft) override {
        std::optional<std::pair<UnixSeconds, UnixSeconds>> span;
        Guarded("cannot read the archive", [&] {
            pqxx::read_transaction work(*connection_);
            const pqxx::row row =
                work.exec_params1(WithDollarParameters(kDatedSpanSql), std::string(spacecraft));
            if (!row[0].is_null()) {
                span = std::pair{row[0].as<UnixSeconds>(), row[1].as<UnixSeconds>()};
            }
        });
        return span;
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

    std::size_t LogBatchSize() const override { return 20000; }

    void Interrupt() override {
        interrupted_ = true;
        try {
            connection_->cancel_query();
        } catch (const std::exception&) {
            // A connection already lost has nothing running to cancel.
        }
    }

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
                if (interrupted_) {
                    throw ArchiveError(std::string(what) + " " + shownUrl_ + ": interrupted");
                }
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
                } catch (const pqxx::unique_violation&) {
                    // Another station added a beacon of the batch meanwhile (see AddUnknown).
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

    // The sequence that numbers the beacons, named once (named in a statement, it is looked up
    // once for all the ids it takes).
    const std::string& IdSequence(pqxx::work& work) {
        if (idSequence_.empty()) {
            idSequence_ =
                work.exec1("SELECT pg_get_serial_sequence('beacons', 'id')")[0].as<std::string>();
        }
        return idSequence_;
    }

    // The batch's rows are staged in temporary tables, made once a connection (kept while the
    // transaction that made them is) and emptied at each commit.
    static void MakeStagingTables(pqxx::work& work, bool staged) {
        std::string sql;
        if (!staged) {
            sql =
                "SET LOCAL client_min_messages = warning; "
                "CREATE TEMP TABLE IF NOT EXISTS heard_in (n INTEGER, hash BIGINT, frame BYTEA) "
                "ON COMMIT DELETE ROWS; "
                "CREATE TEMP TABLE IF NOT EXISTS receptions_in (beacon BIGINT, rx_text TEXT) "
                "ON COMMIT DELETE ROWS; "
                "CREATE TEMP TABLE IF NOT EXISTS days_in (LIKE days) ON COMMIT DELETE ROWS; ";
        }
        // The batch's rows are sorted in memory, not on disk; its statements are short, and
        // compiling them (their costs grow with the archive) would take longer than running them.
        work.exec(sql + "SET LOCAL work_mem = '64MB'; SET LOCAL jit = off");
    }

    // Each distinct payload of the batch, numbered.
    static void StagePayloads(pqxx::work& work, const BeaconBatch& batch,
                              const DistinctPayloads& distinct) {
        BinaryCopy copy(work, "heard_in (n, hash, frame)");
        for (std::uint32_t n = 0; n < distinct.size(); ++n) {
            copy.Row(3);
            copy.Int4(static_cast<std::int32_t>(n));
            copy.Int8(distinct.hashes[n]);
            copy.Bytes(batch.beacons[distinct.first[n]].payload);
        }
        copy.Finish();
    }

    // Notes the id of each staged payload the archive holds. Each is looked up through the
    // beacons' key on its own: a join would read the whole archive for each batch.
    static void FindKept(pqxx::work& work, std::vector<std::int64_t>& ids) {
        for (const pqxx::row& row :
             work.exec("SELECT i.n, (SELECT b.id FROM beacons b WHERE b.hash = i.hash AND "
                       "b.frame = i.frame) FROM heard_in i")) {
            if (!row[1].is_null()) {
                ids.at(row[0].as<std::size_t>()) = row[1].as<std::int64_t>();
            }
        }
    }

    // Adds the beacons of these distinct payloads, which the archive did not hold when looked
    // up, and their values to the day summaries; notes their ids. They are copied straight
    // into the table, in key order (two stations adding at once take the keys' locks in the
    // same order): one that another station adds meanwhile breaks the key's uniqueness, and
    // the whole batch is rolled back and tried again, then finding it kept.
    void AddUnknown(pqxx::work& work, const BeaconBatch& batch, const DistinctPayloads& distinct,
                    std::vector<std::uint32_t>& unknown, std::int64_t origin,
                    std::vector<std::int64_t>& ids) {
        // Ids taken from the table's own numbering in the order the log brought the beacons
        // (`unknown` is in that order), as SQLite numbers them: beacons of one on-board time
        // and stamp are read back in that order (see ReadBeaconsSql).
        {
            const pqxx::result taken =
                work.exec_params("SELECT nextval(" + work.quote(IdSequence(work)) +
                                     "::regclass) FROM generate_series(1, $1::BIGINT)",
                                 static_cast<std::int64_t>(unknown.size()));
            for (std::size_t r = 0; r < unknown.size(); ++r) {
                ids[unknown[r]] = taken.at(r)[0].as<std::int64_t>();
            }
        }
        std::sort(unknown.begin(), unknown.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (distinct.hashes[a] != distinct.hashes[b]) {
                return distinct.hashes[a] < distinct.hashes[b];
            }
            return batch.beacons[distinct.first[a]].payload <
                   batch.beacons[distinct.first[b]].payload;
        });
        DaySummaries days;
        {
            BinaryCopy copy(work,
                            "beacons (id, hash, frame, spacecraft, obc_time, origin, rx_text, " +
                                ChannelColumnList() + ")");
            BeaconRow row;
            for (const std::uint32_t n : unknown) {
                const HeardBeacon& beacon = batch.beacons[distinct.first[n]];
                RowOf(beacon.payload, distinct.hashes[n], row);
                days.Add(row);
                copy.Row(7 + kChannelCount);
                copy.Int8(ids[n]);
                copy.Int8(distinct.hashes[n]);
                copy.Bytes(beacon.payload);
                copy.Text(row.spacecraft);
                if (row.obcTime) {
                    copy.Int8(*row.obcTime);
                } else {
                    copy.Null();
                }
                copy.Int8(origin);
                copy.Text(beacon.rxText);
                for (const double value : row.values) {
                    copy.Float8(value);
                }
            }
            copy.Finish();
        }
        AddDays(work, days);
    }

    // Each distinct hearing of the batch (beacon and receive stamp) not noted yet: those of
    // beacons just added are new for certain and copied straight into the table.
    static void AddReceptions(pqxx::work& work, const BeaconBatch& batch,
                              const DistinctPayloads& distinct,
                              const std::vector<std::int64_t>& ids,
                              const std::vector<std::uint32_t>& added, std::int64_t origin) {
        std::vector<bool> isAdded(distinct.size(), false);
        for (const std::uint32_t n : added) {
            isAdded[n] = true;
        }
        struct Hearing {
            bool added;
            std::int64_t id;
            const std::string* rxText;
        };
        std::vector<Hearing> hearings;
        hearings.reserve(batch.beacons.size());
        for (std::size_t seq = 0; seq < batch.beacons.size(); ++seq) {
            const std::uint32_t n = distinct.of[seq];
            if (ids[n] == 0) {
                throw ArchiveError("internal: a beacon of the batch was neither kept nor added");
            }
            hearings.push_back({isAdded[n], ids[n], &batch.beacons[seq].rxText});
        }
        // Hearings of beacons held before first, then those of beacons just added.
        std::sort(hearings.begin(), hearings.end(), [](const Hearing& a, const Hearing& b) {
            if (a.added != b.added) {
                return b.added;
            }
            return a.id != b.id ? a.id < b.id : *a.rxText < *b.rxText;
        });
        hearings.erase(std::unique(hearings.begin(), hearings.end(),
                                   [](const Hearing& a, const Hearing& b) {
                                       return a.id == b.id && *a.rxText == *b.rxText;
                                   }),
                       hearings.end());
        const auto firstAdded = std::find_if(hearings.begin(), hearings.end(),
                                             [](const Hearing& h) { return h.added; });
        if (hearings.begin() != firstAdded) {
            {
                BinaryCopy copy(work, "receptions_in (beacon, rx_text)");
                for (auto h = hearings.begin(); h != firstAdded; ++h) {
                    copy.Row(2);
                    copy.Int8(h->id);
                    copy.Text(*h->rxText);
                }
                copy.Finish();
            }
            work.exec_params(
                "INSERT INTO receptions (beacon, origin, rx_text) "
                "SELECT beacon, $1::BIGINT, rx_text FROM receptions_in ORDER BY 1, 3 "
                "ON CONFLICT DO NOTHING",
                origin);
        }
        if (firstAdded != hearings.end()) {
            BinaryCopy copy(work, "receptions (beacon, origin, rx_text)");
            for (auto h = firstAdded; h != hearings.end(); ++h) {
                copy.Row(3);
                copy.Int8(h->id);
                copy.Int8(origin);
                copy.Text(*h->rxText);
            }
            copy.Finish();
        }
    }

    // Adds the batch's day summaries to the archive's, in the order of the days table's key,
    // which is the order in which stations adding at once lock them.
    static void AddDays(pqxx::work& work, const DaySummaries& days) {
        if (days.summaries().empty()) {
            return;
        }
        const int fields = 3 + 3 * kChannelCount;
        {
            BinaryCopy copy(work, "days_in");
            for (const auto& [key, day] : days.summaries()) {
                copy.Row(fields);
                copy.Text(key.spacecraft);
                copy.Int8(key.day);
                copy.Int8(day.count);
                for (const DaySummaries::Summary& summary : day.channels) {
                    copy.Float8(summary.min);
                    copy.Float8(summary.max);
                    copy.Float8(summary.sum);
                }
            }
            copy.Finish();
        }
        // A temporary table of this connection's own, just filled, is read in the order it was
        // written.
        work.exec(AddDaySummariesFromSql(kPostgresDialect, "days_in"));
    }

    int SchemaVersion(pqxx::transaction_base& work) {
        if (work.exec1("SELECT to_regclass('archive_info') IS NULL")[0].as<bool>()) {
            return 0;
        }
        const pqxx::result version = work.exec(kSchemaVersionSql);
        if (version.empty()) {
            throw ArchiveError(shownUrl_ + " is not an archive (it has no schema version)");
        }
        return SchemaVersionOf(version[0][0].as<std::string>(), shownUrl_);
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
        if (access == ArchiveAccess::Read && version >= kOldestVersionReadAsItIs) {
            return;
        }
        for (const std::string& sql : StatementsToCurrent(kPostgresDialect, version)) {
            work.exec(sql);
        }
        work.commit();
    }

    std::string shownUrl_;
    std::unique_ptr<pqxx::connection> connection_;
    bool staged_ = false;  // the staging tables are made
    std::atomic<bool> interrupted_ = false;
    std::string idSequence_;
};

}  // namespace

std::unique_ptr<ArchiveStore> OpenPostgresArchive(const std::string& connection,
                                                  const std::string& shownUrl,
                                                  ArchiveAccess access) {
    return std::make_unique<PostgresStore>(connection, shownUrl, access);
}

}  // namespace hk::archive
