#include "postgres_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "archive_schema.h"
#include "beacon_columns.h"
#include "beacon_row.h"
#include "pg_binary_copy.h"
#include "pg_connection.h"
#include "trend_query.h"

namespace hk::archive {

namespace {

constexpr int kReadChunk = 2000;

// A transaction rolled back this often in a row has a cause other than stations adding at
// the same moment.
constexpr int kAttempts = 5;

// Serialises making and upgrading the schema among stations that open the archive at once.
constexpr std::int64_t kSchemaLock = 0x686b617263680001;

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

class PostgresStore final : public ArchiveStore {
  public:
    PostgresStore(const std::string& connection, std::string shownUrl, ArchiveAccess access)
        : shownUrl_(std::move(shownUrl)) {
        Guarded("cannot open the archive", [&] {
            connection_ = std::make_unique<pg::Connection>(connection);
            SetSessionUp();
            PrepareSchema(access);
            CheckColumns();
        });
    }

    AddCounts AddBeacons(const BeaconBatch& batch) override {
        for (const HeardBeacon& beacon : batch.beacons) {
            CheckBeaconPayload(beacon.payload);
        }
        const DistinctPayloads distinct(batch);
        AddCounts counts;
        GuardedAndRetried("cannot add to the archive", [&] {
            pg::Transaction work(*connection_);
            // Made again after any failure: the connection may be a new one.
            const bool staged = std::exchange(staged_, false);
            MakeStagingTables(staged);
            const std::vector<pg::Param> origin{pg::Param::Text(batch.station),
                                                pg::Param::Text(batch.source)};
            connection_->Exec(
                "INSERT INTO origins (station, source) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                origin);
            const std::int64_t originId =
                connection_
                    ->Exec("SELECT id FROM origins WHERE station = $1 AND source = $2", origin)
                    .Int(0, 0);
            // The id of each distinct payload the archive holds; 0 for those it does not.
            std::vector<std::int64_t> ids(distinct.size(), 0);
            StagePayloads(batch, distinct);
            FindKept(ids);
            // Only beacons not kept yet are decoded and sent in full.
            std::vector<std::uint32_t> unknown;
            for (std::uint32_t n = 0; n < distinct.size(); ++n) {
                if (ids[n] == 0) {
                    unknown.push_back(n);
                }
            }
            if (!unknown.empty()) {
                AddUnknown(batch, distinct, unknown, originId, ids);
            }
            counts.added = unknown.size();
            counts.alreadyThere = batch.beacons.size() - counts.added;
            AddReceptions(batch, distinct, ids, unknown, originId);
            work.Commit();
            staged_ = true;
        });
        return counts;
    }

    std::vector<DamagedRow> ReadBeacons(
        const BeaconFilter& filter,
        const std::function<bool(const StoredBeacon&)>& onBeacon) override {
        std::vector<DamagedRow> damaged;
        Guarded("cannot read the archive", [&] {
            pg::Transaction work(*connection_);
            const std::string declare =
                "DECLARE beacons_out NO SCROLL CURSOR FOR " +
                WithDollarParameters(ReadBeaconsSql(filter, kPostgresDialect, version_));
            // Each given value in the order since, until, spacecraft.
            std::vector<pg::Param> values;
            if (filter.since) {
                values.push_back(pg::Param::Int(*filter.since));
            }
            if (filter.until) {
                values.push_back(pg::Param::Int(*filter.until));
            }
            if (filter.spacecraft) {
                values.push_back(pg::Param::Text(*filter.spacecraft));
            }
            connection_->Exec(declare, values);
            const std::string fetch =
                "FETCH FORWARD " + std::to_string(kReadChunk) + " FROM beacons_out";
            StoredBeacon beacon;
            for (;;) {
                // Binary: the frames come as their bytes.
                const pg::Result rows = connection_->Exec(fetch, {}, pg::Format::Binary);
                for (int row = 0; row < rows.Rows(); ++row) {
                    beacon.payload = rows.Bytes(row, 0);
                    beacon.obcTime.reset();
                    if (!rows.IsNull(row, 1)) {
                        beacon.obcTime = rows.Int(row, 1);
                    }
                    beacon.rxText = rows.Text(row, 2);
                    beacon.station = rows.Text(row, 3);
                    beacon.source = rows.Text(row, 4);
                    beacon.id = rows.Int(row, 5);
                    if (std::optional<Failure> why = BeaconPayloadFault(beacon.payload)) {
                        damaged.push_back({beacon.id, std::move(why->text)});
                        continue;
                    }
                    if (!onBeacon(beacon)) {
                        return;
                    }
                }
                if (rows.Rows() < kReadChunk) {
                    return;
                }
            }
        });
        return damaged;
    }

    std::vector<TrendBucket> Trend(int channel, std::string_view spacecraft, UnixSeconds from,
                                   UnixSeconds to, int buckets) override {
        const TrendPlan plan = PlanTrend(channel, from, to, buckets, version_);
        std::vector<TrendBucket> result;
        if (plan.empty) {
            return result;
        }
        Guarded("cannot read the archive", [&] {
            pg::Transaction work(*connection_, pg::Transaction::Mode::ReadOnly);
            std::vector<pg::Param> values{pg::Param::Text(std::string(spacecraft))};
            for (const std::int64_t number : plan.numbers) {
                values.push_back(pg::Param::Int(number));
            }
            const pg::Result rows = connection_->Exec(WithDollarParameters(plan.sql), values);
            for (int row = 0; row < rows.Rows(); ++row) {
                const std::int64_t count = rows.Int(row, 1);
                if (count > 0) {
                    result.push_back(plan.Bucket(rows.Int(row, 0), count, rows.Real(row, 2),
                                                 rows.Real(row, 3), rows.Real(row, 4)));
                }
            }
        });
        return result;
    }

    std::vector<Reception> StationsOf(std::span<const std::uint8_t> payload) override {
        std::vector<Reception> receptions;
        Guarded("cannot read the archive", [&] {
            pg::Transaction work(*connection_, pg::Transaction::Mode::ReadOnly);
            const pg::Result rows = connection_->Exec(
                WithDollarParameters(StationsOfSql(version_, kPostgresDialect)),
                {pg::Param::Int(PayloadHash(payload)), pg::Param::Bytes(payload)});
            for (int row = 0; row < rows.Rows(); ++row) {
                receptions.push_back({rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2)});
            }
        });
        return receptions;
    }

    std::optional<std::pair<UnixSeconds, UnixSeconds>> DatedSpan(
        std::string_view spacecraft) override {
        std::optional<std::pair<UnixSeconds, UnixSeconds>> span;
        Guarded("cannot read the archive", [&] {
            pg::Transaction work(*connection_, pg::Transaction::Mode::ReadOnly);
            const pg::Result row =
                OneRow(connection_->Exec(WithDollarParameters(DatedSpanSql(version_)),
                                         {pg::Param::Text(std::string(spacecraft))}));
            if (!row.IsNull(0, 0)) {
                span = std::pair{row.Int(0, 0), row.Int(0, 1)};
            }
        });
        return span;
    }

    std::uint64_t BeaconCount() override {
        std::uint64_t count = 0;
        Guarded("cannot read the archive", [&] {
            pg::Transaction work(*connection_, pg::Transaction::Mode::ReadOnly);
            count = static_cast<std::uint64_t>(
                OneRow(connection_->Exec(BeaconCountSql(version_))).Int(0, 0));
        });
        return count;
    }

    const std::string& ShownUrl() const override { return shownUrl_; }

    std::size_t LogBatchSize() const override { return 20000; }

    void Interrupt() override {
        interrupted_ = true;
        // A connection already lost has nothing running to cancel.
        connection_->Cancel();
    }

  private:
    // Runs a piece of work, turning the server's refusals and a lost connection into the
    // archive's error; the transaction it began is rolled back as it unwinds. A connection
    // lost before is made again first, as the server may be back.
    template <typename Work>
    void Guarded(const char* what, Work&& work) {
        try {
            if (connection_ && connection_->Lost()) {
                connection_->Reconnect();
                SetSessionUp();
            }
            work();
        } catch (const ArchiveError&) {
            throw;
        } catch (const pg::Error& error) {
            if (error.cause() == pg::Cause::ConnectionLost) {
                throw ArchiveError(std::string(what) + " " + shownUrl_ +
                                   ": the server cannot be reached or the connection was lost (" +
                                   FirstLine(error.what()) + ")");
            }
            throw ArchiveError(std::string(what) + " " + shownUrl_ + ": " +
                               FirstLine(error.what()));
        } catch (const std::exception& error) {
            throw ArchiveError(std::string(what) + " " + shownUrl_ + ": " +
                               FirstLine(error.what()));
        }
    }

    // As Guarded, for work that is whole in one transaction: stations adding at once may
    // deadlock, and the server then rolls one transaction back whole; trying it again is all
    // that is needed. So it is when another station added a beacon of the batch meanwhile
    // (see AddUnknown).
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
                } catch (const pg::Error& error) {
                    const bool tryAgain = error.cause() == pg::Cause::Deadlock ||
                                          error.cause() == pg::Cause::Serialization ||
                                          error.cause() == pg::Cause::UniqueViolation;
                    if (!tryAgain || attempt == kAttempts) {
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

    // A statement that gives exactly one row.
    static pg::Result OneRow(pg::Result result) {
        if (result.Rows() != 1) {
            throw pg::Error(pg::Cause::Other,
                            "expected 1 row, got " + std::to_string(result.Rows()));
        }
        return result;
    }

    // A new connection's own settings.
    void SetSessionUp() {
        // A batch's staged rows stay in memory; only possible before any temporary table.
        connection_->Exec("SET temp_buffers = '64MB'");
    }

    // The sequence that numbers the beacons, named once (named in a statement, it is looked up
    // once for all the ids it takes).
    const std::string& IdSequence() {
        if (idSequence_.empty()) {
            idSequence_ =
                OneRow(connection_->Exec("SELECT pg_get_serial_sequence('beacon_rows', 'id')"))
                    .Text(0, 0);
        }
        return idSequence_;
    }

    // The batch's rows are staged in temporary tables, made once a connection (kept while the
    // transaction that made them is) and emptied at each commit.
    void MakeStagingTables(bool staged) {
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
        connection_->ExecScript(sql + "SET LOCAL work_mem = '64MB'; SET LOCAL jit = off");
    }

    // Each distinct payload of the batch, numbered.
    void StagePayloads(const BeaconBatch& batch, const DistinctPayloads& distinct) {
        pg::BinaryCopy copy(*connection_, "heard_in (n, hash, frame)");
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
    void FindKept(std::vector<std::int64_t>& ids) {
        const pg::Result rows = connection_->Exec(
            "SELECT i.n, (SELECT b.id FROM beacon_rows b WHERE b.hash = i.hash AND "
            "b.frame = i.frame) FROM heard_in i");
        for (int row = 0; row < rows.Rows(); ++row) {
            if (!rows.IsNull(row, 1)) {
                ids.at(static_cast<std::size_t>(rows.Int(row, 0))) = rows.Int(row, 1);
            }
        }
    }

    // Adds the beacons of these distinct payloads, which the archive did not hold when looked
    // up, and their values to the day summaries; notes their ids. They are copied straight
    // into the table, in key order (two stations adding at once take the keys' locks in the
    // same order): one that another station adds meanwhile breaks the key's uniqueness, and
    // the whole batch is rolled back and tried again, then finding it kept.
    void AddUnknown(const BeaconBatch& batch, const DistinctPayloads& distinct,
                    std::vector<std::uint32_t>& unknown, std::int64_t origin,
                    std::vector<std::int64_t>& ids) {
        // Ids taken from the table's own numbering in the order the log brought the beacons
        // (`unknown` is in that order), as SQLite numbers them: beacons of one on-board time
        // and stamp are read back in that order (see ReadBeaconsSql).
        {
            const pg::Result taken = connection_->Exec(
                "SELECT nextval($2::regclass) FROM generate_series(1, $1::BIGINT)",
                {pg::Param::Int(static_cast<std::int64_t>(unknown.size())),
                 pg::Param::Text(IdSequence())});
            if (static_cast<std::size_t>(taken.Rows()) != unknown.size()) {
                throw ArchiveError("internal: fewer ids than beacons");
            }
            for (std::size_t r = 0; r < unknown.size(); ++r) {
                ids[unknown[r]] = taken.Int(static_cast<int>(r), 0);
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
            pg::BinaryCopy copy(*connection_,
                                "beacon_rows (id, hash, frame, spacecraft, obc_time, origin, "
                                "rx_text, " +
                                    StoredChannelColumnList(kSchemaVersion) + ")");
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
        AddDays(days);
    }

    // Each distinct hearing of the batch (beacon and receive stamp) not noted yet: those of
    // beacons just added are new for certain and copied straight into the table.
    void AddReceptions(const BeaconBatch& batch, const DistinctPayloads& distinct,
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
                pg::BinaryCopy copy(*connection_, "receptions_in (beacon, rx_text)");
                for (auto h = hearings.begin(); h != firstAdded; ++h) {
                    copy.Row(2);
                    copy.Int8(h->id);
                    copy.Text(*h->rxText);
                }
                copy.Finish();
            }
            connection_->Exec(
                "INSERT INTO receptions (beacon, origin, rx_text) "
                "SELECT beacon, $1::BIGINT, rx_text FROM receptions_in ORDER BY 1, 3 "
                "ON CONFLICT DO NOTHING",
                {pg::Param::Int(origin)});
        }
        if (firstAdded != hearings.end()) {
            pg::BinaryCopy copy(*connection_, "receptions (beacon, origin, rx_text)");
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
    void AddDays(const DaySummaries& days) {
        if (days.summaries().empty()) {
            return;
        }
        const int fields = 3 + 3 * kChannelCount;
        {
            pg::BinaryCopy copy(*connection_, "days_in");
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
        connection_->Exec(AddDaySummariesFromSql(kPostgresDialect, "days_in"));
    }

    void CheckColumns() {
        const pg::Result rows = connection_->Exec(PostgresBeaconColumnsSql(version_));
        std::vector<std::string> columns;
        for (int row = 0; row < rows.Rows(); ++row) {
            columns.push_back(rows.Text(row, 0));
        }
        CheckBeaconColumns(columns, version_, shownUrl_);
    }

    int SchemaVersion() {
        if (OneRow(connection_->Exec("SELECT to_regclass('archive_info') IS NULL")).Bool(0, 0)) {
            return 0;
        }
        const pg::Result version = connection_->Exec(kSchemaVersionSql);
        if (version.Rows() == 0) {
            throw ArchiveError(shownUrl_ + " is not an archive (it has no schema version)");
        }
        return SchemaVersionOf(version.Text(0, 0), shownUrl_);
    }

    void PrepareSchema(ArchiveAccess access) {
        pg::Transaction work(*connection_);
        connection_->Exec("SET LOCAL client_min_messages = warning");
        connection_->Exec("SELECT pg_advisory_xact_lock($1)", {pg::Param::Int(kSchemaLock)});
        const int version = SchemaVersion();
        if (version > kSchemaVersion) {
            throw ArchiveError(ArchiveTooNewMessage(shownUrl_, version));
        }
        if (version == 0 && access == ArchiveAccess::Read) {
            throw ArchiveError(shownUrl_ + " is not an archive (it holds none)");
        }
        version_ = version;
        if (access == ArchiveAccess::Read && version >= kOldestVersionReadAsItIs) {
            return;
        }
        for (const std::string& sql : StatementsToCurrent(kPostgresDialect, version)) {
            connection_->Exec(sql);
        }
        if (!CaptionsAreCurrent()) {
            for (const std::string& sql : CaptionViewStatements()) {
                connection_->Exec(sql);
            }
        }
        work.Commit();
        version_ = kSchemaVersion;
    }

    // Whether the archive's `channels` and the views named by caption are this program's.
    bool CaptionsAreCurrent() {
        const pg::Result rows = connection_->Exec(kChannelsRowsSql);
        std::vector<std::vector<std::string>> found;
        for (int row = 0; row < rows.Rows(); ++row) {
            std::vector<std::string>& fields = found.emplace_back();
            for (int field = 0; field < 5; ++field) {
                fields.push_back(rows.Text(row, field));
            }
        }
        return found == ChannelsRows();
    }

    std::string shownUrl_;
    int version_ = 0;  // the archive's schema version once open
    std::unique_ptr<pg::Connection> connection_;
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
