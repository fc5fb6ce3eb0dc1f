#include "sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include <cmath>
#include <cstring>
#include <utility>

#include "archive_schema.h"
#include "beacon_columns.h"
#include "beacon_row.h"
#include "raw_word_function.h"
#include "raw_words.h"
#include "row_preparer.h"
#include "trend_query.h"
#include "wal_checkpointer.h"

namespace hk::archive {

namespace {

// Another writer holds the archive for at most one batch; waiting longer means something is
// wrong with it.
constexpr int kBusyTimeoutMs = 60000;

class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql, const std::string& shownUrl) : db_(db) {
        if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
            if ((sqlite3_errcode(db) & 0xFF) == SQLITE_NOTADB) {
                throw ArchiveError(shownUrl + " is not an archive (not an SQLite file)");
            }
            throw ArchiveError("cannot use the archive " + shownUrl + ": " + sqlite3_errmsg(db));
        }
    }
    Statement(Statement&& other) noexcept
        : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        std::swap(db_, other.db_);
        std::swap(statement_, other.statement_);
        return *this;
    }
    ~Statement() { sqlite3_finalize(statement_); }

    sqlite3_stmt* get() const { return statement_; }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void Bind(int index, double value) {
        if (std::isnan(value)) {
            sqlite3_bind_null(statement_, index);
        } else {
            sqlite3_bind_double(statement_, index, value);
        }
    }
    void Bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
    void Bind(int index, const char* text) {
        sqlite3_bind_text(statement_, index, text, -1, SQLITE_STATIC);
    }
    void Bind(int index, std::span<const std::uint8_t> bytes) {
        sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
    }
    void Bind(int index, std::optional<std::int64_t> value) {
        if (value) {
            Bind(index, *value);
        } else {
            sqlite3_bind_null(statement_, index);
        }
    }
    // Every statement here binds all its parameters for each row: nothing to clear.
    void Reset() { sqlite3_reset(statement_); }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// Reading an archive in WAL mode takes its shared-memory file; when that is missing and cannot
// be made (the folder is another user's, or read-only media), no connection writes the archive
// now, and it can only be read as it is.
bool ReadableOnlyAsItIs(const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return ::access(path.c_str(), R_OK) == 0 && ::access(path.c_str(), W_OK) != 0 &&
           ::access((path + "-shm").c_str(), F_OK) != 0 && ::access(folder.c_str(), W_OK) != 0;
}

// A write-ahead log left beside the file (by a writer that was killed, or files copied while
// in use) may hold beacons the file does not; only a connection that can make the log's shared
// memory applies it. One that holds no more than its header holds nothing; one that cannot be
// looked at may hold anything.
bool HasLogLeftBehind(const std::string& path) {
    constexpr off_t kLogHeaderBytes = 32;
    struct stat log {};
    if (::stat((path + "-wal").c_str(), &log) != 0) {
        return errno != ENOENT;
    }
    return log.st_size > kLogHeaderBytes;
}

// The path as an SQLite URI that reads the file as it is, without locks or the log.
std::string ImmutableUri(const std::string& path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(path).string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c)) {
            uri += c;
        } else {
            uri += '%';
            uri += kDigits[byte >> 4];
            uri += kDigits[byte & 15];
        }
    }
    return uri + "?immutable=1";
}

class SqliteStore final : public ArchiveStore {
  public:
    SqliteStore(const std::string& path, ArchiveAccess access) : path_(path), shownUrl_(path) {
        const int flags = access == ArchiveAccess::Add ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                       : SQLITE_OPEN_READWRITE;
        const bool asItIs = access == ArchiveAccess::Read && ReadableOnlyAsItIs(path);
        // Read as it is, the file alone would give part of the archive as if it were all.
        if (asItIs && HasLogLeftBehind(path)) {
            throw ArchiveError("cannot read the archive " + shownUrl_ + ": its write-ahead log " +
                               path +
                               "-wal holds changes not yet in the file, and only a run "
                               "that may write in the archive's folder can apply them (open it "
                               "once so, or copy both files to a folder of yours)");
        }
        const std::string name = asItIs ? ImmutableUri(path) : path;
        int opened = sqlite3_open_v2(
            name.c_str(), &db_,
            (asItIs ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : flags) | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (opened == SQLITE_OK) {
            opened = AddRawWordFunction(db_);
        }
        if (opened != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw ArchiveError("cannot open the archive " + shownUrl_ + ": " + why);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, &SqliteStore::WaitWhileBusy, this);
        // SQLite falls back to reading a file it may not write; adding would fail later with
        // a message about the database rather than the user's file.
        if (access == ArchiveAccess::Add && sqlite3_db_readonly(db_, "main") == 1) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw ArchiveError("cannot open the archive " + shownUrl_ +
                               ": it cannot be written (read-only)");
        }
        try {
            PrepareSchema(access);
            CheckColumns();
            if (access == ArchiveAccess::Add) {
                checkpointer_ = std::make_unique<WalCheckpointer>(db_, path_);
            }
        } catch (...) {
            statements_.clear();
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }

    ~SqliteStore() override {
        checkpointer_.reset();
        statements_.clear();
        sqlite3_close(db_);
    }

    AddCounts AddBeacons(const BeaconBatch& batch) override {
        AddCounts counts;
        if (checkpointer_) {
            checkpointer_->WaitWhileLogIsLong();
        }
        Transaction transaction(*this);
        const std::int64_t origin = OriginOf(batch.station, batch.source);
        DaySummaries days;
        // Through the index of spacecraft and time, which new beacons extend at its end.
        Statement& find =
            Prepared(kFindBeacon,
                     "SELECT id, frame, origin, rx_text FROM beacon_words WHERE spacecraft = ?1 "
                     "AND obc_time IS ?2 AND hash = ?3");
        Statement& insert = Prepared(kInsertBeacon, InsertBeaconSql("beacon_words"));
        Statement& receive =
            Prepared(kInsertReception,
                     "INSERT INTO receptions (beacon, origin, rx_text) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT DO NOTHING");
        for (const HeardBeacon& beacon : batch.beacons) {
            CheckBeaconPayload(beacon.payload);
        }
        RowPreparer rows(batch.beacons, lastBatchMostlyNew_);
        for (std::size_t index = 0; index < batch.beacons.size(); ++index) {
            const HeardBeacon& beacon = batch.beacons[index];
            const Found found =
                FindBeacon(find, rows.Identity(index), beacon.payload, origin, beacon.rxText);
            std::int64_t id = found.id;
            if (found.id != 0) {
                ++counts.alreadyThere;
                if (found.firstHearing) {
                    // The hearing that brought it, noted with it: nothing new.
                    continue;
                }
            } else {
                const PreparedBeacon& prepared = rows.Row();
                BindBeacon(insert, beacon.payload, prepared.row, origin, beacon.rxText,
                           prepared.words);
                Step(insert);
                insert.Reset();
                id = sqlite3_last_insert_rowid(db_);
                days.Add(prepared.row);
                ++counts.added;
            }
            receive.Bind(1, id);
            receive.Bind(2, origin);
            receive.Bind(3, beacon.rxText);
            Step(receive);
            receive.Reset();
        }
        Statement& addDay = Prepared(kAddDay, AddDaySummarySql(kSqliteDialect));
        for (const auto& [key, day] : days.summaries()) {
            addDay.Bind(1, key.spacecraft);
            addDay.Bind(2, key.day);
            addDay.Bind(3, day.count);
            int parameter = 4;
            for (const DaySummaries::Summary& summary : day.channels) {
                addDay.Bind(parameter++, summary.min);
                addDay.Bind(parameter++, summary.max);
                addDay.Bind(parameter++, summary.sum);
            }
            Step(addDay);
            addDay.Reset();
        }
        transaction.Commit();
        // A log is mostly new or mostly known throughout; the next batch of it likely too.
        lastBatchMostlyNew_ = counts.added * 2 >= batch.beacons.size();
        return counts;
    }

    std::vector<DamagedRow> ReadBeacons(
        const BeaconFilter& filter,
        const std::function<bool(const StoredBeacon&)>& onBeacon) override {
        std::vector<DamagedRow> damaged;
        // One snapshot for the whole reading, however long the callback takes.
        Execute("BEGIN");
        try {
            const std::map<std::int64_t, Origin> origins = ReadOrigins();
            std::vector<OrderedBeacons> streams = OpenOrderedBeacons(filter);
            StoredBeacon beacon;
            for (;;) {
                OrderedBeacons* next = nullptr;
                for (OrderedBeacons& stream : streams) {
                    if (stream.HasBeacon() && (!next || ComesBefore(stream, *next))) {
                        next = &stream;
                    }
                }
                if (!next) {
                    break;
                }
                const Row& row = next->Current();
                beacon.payload.swap(next->Current().payload);
                beacon.obcTime = row.obcTime;
                beacon.rxText.swap(next->Current().rxText);
                beacon.id = row.id;
                const auto origin = origins.find(row.origin);
                beacon.station.assign(origin != origins.end() ? origin->second.station : "");
                beacon.source.assign(origin != origins.end() ? origin->second.source : "");
                if (std::optional<Failure> why = BeaconPayloadFault(beacon.payload)) {
                    damaged.push_back({beacon.id, std::move(why->text)});
                } else if (!onBeacon(beacon)) {
                    break;
                }
                // The buffers go back to be filled again.
                beacon.payload.swap(next->Current().payload);
                beacon.rxText.swap(next->Current().rxText);
                Advance(*next);
            }
        } catch (...) {
            Execute("ROLLBACK");
            throw;
        }
        Execute("COMMIT");
        return damaged;
    }

    std::vector<TrendBucket> Trend(int channel, std::string_view spacecraft, UnixSeconds from,
                                   UnixSeconds to, int buckets) override {
        const TrendPlan plan = PlanTrend(channel, from, to, buckets, version_);
        std::vector<TrendBucket> result;
        if (plan.empty) {
            return result;
        }
        Statement query(db_, plan.sql, shownUrl_);
        const std::string craft(spacecraft);
        query.Bind(1, craft);
        for (std::size_t i = 0; i < plan.numbers.size(); ++i) {
            query.Bind(static_cast<int>(i) + 2, plan.numbers[i]);
        }
        while (Step(query)) {
            const std::int64_t bucket = sqlite3_column_int64(query.get(), 0);
            const std::int64_t count = sqlite3_column_int64(query.get(), 1);
            if (count == 0) {
                continue;
            }
            result.push_back(plan.Bucket(bucket, count, sqlite3_column_double(query.get(), 2),
                                         sqlite3_column_double(query.get(), 3),
                                         sqlite3_column_double(query.get(), 4)));
        }
        return result;
    }

    std::vector<Reception> StationsOf(std::span<const std::uint8_t> payload) override {
        std::vector<Reception> receptions;
        // Only beacons are kept.
        if (BeaconPayloadFault(payload)) {
            return receptions;
        }
        BeaconRow identity;
        IdentityOf(payload, PayloadHash(payload), identity);
        Statement query(db_, StationsOfSql(version_, kSqliteDialect), shownUrl_);
        query.Bind(1, identity.hash);
        query.Bind(2, payload);
        query.Bind(3, identity.spacecraft);
        query.Bind(4, identity.obcTime);
        while (Step(query)) {
            receptions.push_back({ColumnText(query.get(), 0), ColumnText(query.get(), 1),
                                  ColumnText(query.get(), 2)});
        }
        return receptions;
    }

    std::uint64_t BeaconCount() override {
        Statement query(db_, BeaconCountSql(version_), shownUrl_);
        Step(query);
        return static_cast<std::uint64_t>(sqlite3_column_int64(query.get(), 0));
    }

    std::optional<std::pair<UnixSeconds, UnixSeconds>> DatedSpan(
        std::string_view spacecraft) override {
        Statement query(db_, DatedSpanSql(version_), shownUrl_);
        const std::string craft(spacecraft);
        query.Bind(1, craft);
        Step(query);
        if (sqlite3_column_type(query.get(), 0) == SQLITE_NULL) {
            return std::nullopt;
        }
        return std::pair{sqlite3_column_int64(query.get(), 0),
                         sqlite3_column_int64(query.get(), 1)};
    }

    const std::string& ShownUrl() const override { return shownUrl_; }

    // A commit writes again every index page the batch touched: 60,000 beacons write those
    // a third as often as 20,000 did.
    std::size_t LogBatchSize() const override { return 60000; }

    void Interrupt() override {
        interrupted_ = true;
        sqlite3_interrupt(db_);
    }

  private:
    // Another writer holds the archive: waits for it in short steps, so that an interrupt is
    // heard at once.
    static int WaitWhileBusy(void* store, int attempt) {
        auto& self = *static_cast<SqliteStore*>(store);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0) {
            self.busySince_ = now;
        }
        if (self.interrupted_ ||
            now - self.busySince_ >= std::chrono::milliseconds(kBusyTimeoutMs)) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    }

    enum StatementName { kFindBeacon, kInsertBeacon, kInsertReception, kAddDay, kStatementCount };

    // Rolls back unless committed: an exception leaves nothing half-written.
    class Transaction {
      public:
        explicit Transaction(SqliteStore& store) : store_(store) {
            store_.Execute("BEGIN IMMEDIATE");
        }
        ~Transaction() {
            if (!done_) {
                sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        void Commit() {
            store_.Execute("COMMIT");
            done_ = true;
        }

      private:
        SqliteStore& store_;
        bool done_ = false;
    };

    [[noreturn]] void Fail(int code) const {
        const int primary = code & 0xFF;
        std::string why = sqlite3_errmsg(db_);
        if (primary == SQLITE_NOTADB) {
            throw ArchiveError(shownUrl_ + " is not an archive (not an SQLite file)");
        }
        if (primary == SQLITE_FULL) {
            why = "the disk is full";
        } else if (primary == SQLITE_IOERR) {
            // A disk that fills or a file size limit reached mid-write shows as an I/O error.
            why = "writing to the disk failed (is it full?)";
        } else if (primary == SQLITE_READONLY) {
            why = "it cannot be written (read-only)";
        }
        throw ArchiveError("archive " + shownUrl_ + ": " + why);
    }

    void Execute(const char* sql) {
        if (const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); code != SQLITE_OK) {
            Fail(code);
        }
    }

    // True for a row, false when done.
    bool Step(Statement& statement) {
        const int code = sqlite3_step(statement.get());
        if (code == SQLITE_ROW) {
            return true;
        }
        if (code == SQLITE_DONE) {
            return false;
        }
        sqlite3_reset(statement.get());
        Fail(code);
    }

    Statement& Prepared(StatementName name, const std::string& sql) {
        if (statements_.empty()) {
            statements_.resize(kStatementCount);
        }
        Statement& statement = statements_[name];
        if (!statement.get()) {
            statement = Statement(db_, sql, shownUrl_);
        }
        return statement;
    }

    struct Found {
        std::int64_t id = 0;  // 0: not kept (SQLite numbers rows from 1)
        bool firstHearing = false;
    };

    // The kept beacon with this payload, and whether this hearing is the one that brought it.
    Found FindBeacon(Statement& find, const BeaconRow& identity,
                     std::span<const std::uint8_t> payload, std::int64_t origin,
                     const std::string& rxText) {
        find.Bind(1, identity.spacecraft);
        find.Bind(2, identity.obcTime);
        find.Bind(3, identity.hash);
        Found found;
        while (found.id == 0 && Step(find)) {
            const void* bytes = sqlite3_column_blob(find.get(), 1);
            if (static_cast<std::size_t>(sqlite3_column_bytes(find.get(), 1)) == payload.size() &&
                std::memcmp(bytes, payload.data(), payload.size()) == 0) {
                found.id = sqlite3_column_int64(find.get(), 0);
                const auto* firstRx =
                    reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 3));
                found.firstHearing =
                    sqlite3_column_int64(find.get(), 2) == origin && firstRx && rxText == firstRx;
            }
        }
        find.Reset();
        return found;
    }

    void BindBeacon(Statement& insert, std::span<const std::uint8_t> payload, const BeaconRow& row,
                    std::int64_t origin, const std::string& rxText, const RawWords& words) {
        insert.Bind(1, row.hash);
        insert.Bind(2, payload);
        insert.Bind(3, row.spacecraft);
        insert.Bind(4, row.obcTime);
        insert.Bind(5, origin);
        insert.Bind(6, rxText);
        for (int word = 0; word < kRawWordCount; ++word) {
            insert.Bind(7 + word, words[static_cast<std::size_t>(word)]);
        }
    }

    struct Origin {
        std::string station;
        std::string source;
    };

    // Every origin by id: a handful, read once rather than joined to every beacon.
    std::map<std::int64_t, Origin> ReadOrigins() {
        Statement read(db_, "SELECT id, station, source FROM origins", shownUrl_);
        std::map<std::int64_t, Origin> origins;
        while (Step(read)) {
            origins[sqlite3_column_int64(read.get(), 0)] = {ColumnText(read.get(), 1),
                                                            ColumnText(read.get(), 2)};
        }
        return origins;
    }

    // A beacon row as read, its buffers kept from row to row.
    struct Row {
        std::vector<std::uint8_t> payload;
        std::optional<UnixSeconds> obcTime;
        std::string rxText;
        std::int64_t origin = 0;
        std::int64_t id = 0;
    };

    // The beacons of one spacecraft, dated or undated, read a group of one on-board time at a
    // time (the index gives them by time alone), the group sorted by receive stamp and id.
    struct OrderedBeacons {
        Statement statement;
        bool dated = true;
        std::vector<Row> group;  // rows [0, count) are the group, from `at` on still to come
        std::size_t count = 0;
        std::size_t at = 0;
        Row ahead;  // the first row of the next group, when read
        bool hasAhead = false;

        bool HasBeacon() const { return at < count; }
        Row& Current() { return group[at]; }
        const Row& Current() const { return group[at]; }
    };

    // A stream for each spacecraft the filter passes, dated and, when no time bounds them,
    // undated; each reads its first group.
    std::vector<OrderedBeacons> OpenOrderedBeacons(const BeaconFilter& filter) {
        // Bound as they are: the filter and the spacecraft table outlast the reading.
        std::vector<const char*> names;
        if (filter.spacecraft) {
            names.push_back(filter.spacecraft->c_str());
        } else {
            names.push_back(kOtherSpacecraft);
            for (const Spacecraft& spacecraft : kSpacecraft) {
                names.push_back(spacecraft.name);
            }
        }
        std::vector<OrderedBeacons> streams;
        for (const bool dated : {true, false}) {
            if (!dated && (filter.since || filter.until)) {
                continue;
            }
            const std::string sql = ReadBeaconsOfSpacecraftSql(filter, dated, version_);
            for (const char* name : names) {
                OrderedBeacons& stream = streams.emplace_back();
                stream.statement = Statement(db_, sql, shownUrl_);
                stream.dated = dated;
                stream.statement.Bind(1, name);
                int parameter = 2;
                if (dated && filter.since) {
                    stream.statement.Bind(parameter++, *filter.since);
                }
                if (dated && filter.until) {
                    stream.statement.Bind(parameter++, *filter.until);
                }
            }
        }
        for (OrderedBeacons& stream : streams) {
            stream.hasAhead = ReadRow(stream.statement, stream.ahead);
            Advance(stream);
        }
        return streams;
    }

    // On to the stream's next beacon, reading its next group when this one is done. Undated
    // beacons come in order from SQLite and are taken one at a time: they share no time.
    void Advance(OrderedBeacons& stream) {
        if (++stream.at < stream.count) {
            return;
        }
        stream.at = 0;
        stream.count = 0;
        while (stream.hasAhead &&
               (stream.count == 0 ||
                (stream.dated && stream.ahead.obcTime == stream.group[0].obcTime))) {
            if (stream.group.size() == stream.count) {
                stream.group.emplace_back();
            }
            std::swap(stream.group[stream.count++], stream.ahead);
            stream.hasAhead = ReadRow(stream.statement, stream.ahead);
        }
        if (stream.count > 1) {
            std::sort(stream.group.begin(),
                      stream.group.begin() + static_cast<std::ptrdiff_t>(stream.count),
                      [](const Row& a, const Row& b) {
                          // Compared byte by byte, as SQLite does.
                          const int order = a.rxText.compare(b.rxText);
                          return order != 0 ? order < 0 : a.id < b.id;
                      });
        }
    }

    bool ReadRow(Statement& statement, Row& row) {
        if (!Step(statement)) {
            return false;
        }
        sqlite3_stmt* read = statement.get();
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(read, 0));
        row.payload.assign(bytes, bytes + sqlite3_column_bytes(read, 0));
        row.obcTime.reset();
        if (sqlite3_column_type(read, 1) != SQLITE_NULL) {
            row.obcTime = sqlite3_column_int64(read, 1);
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, 2));
        row.rxText.assign(text ? text : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(read, 2)));
        row.origin = sqlite3_column_int64(read, 3);
        row.id = sqlite3_column_int64(read, 4);
        return true;
    }

    // The order of ReadBeaconsSql: dated beacons by on-board time, then the receive stamp
    // (compared byte by byte, as SQLite does), then the order they were added.
    static bool ComesBefore(const OrderedBeacons& a, const OrderedBeacons& b) {
        if (a.dated != b.dated) {
            return a.dated;
        }
        const Row& x = a.Current();
        const Row& y = b.Current();
        if (x.obcTime != y.obcTime) {
            return x.obcTime < y.obcTime;
        }
        if (const int order = x.rxText.compare(y.rxText); order != 0) {
            return order < 0;
        }
        return x.id < y.id;
    }

    std::int64_t OriginOf(const std::string& station, const std::string& source) {
        Statement insert(db_,
                         "INSERT INTO origins (station, source) VALUES (?1, ?2) "
                         "ON CONFLICT DO NOTHING",
                         shownUrl_);
        insert.Bind(1, station);
        insert.Bind(2, source);
        Step(insert);
        Statement find(db_, "SELECT id FROM origins WHERE station = ?1 AND source = ?2", shownUrl_);
        find.Bind(1, station);
        find.Bind(2, source);
        Step(find);
        return sqlite3_column_int64(find.get(), 0);
    }

    // The channel values are computed from the raw words; only the words are written.
    static std::string InsertBeaconSql(std::string_view table) {
        std::string columns = "hash, frame, spacecraft, obc_time, origin, rx_text";
        std::string parameters = "?1, ?2, ?3, ?4, ?5, ?6";
        for (int word = 0; word < kRawWordCount; ++word) {
            columns += ", " + RawWordColumn(word);
            parameters += ", ?" + std::to_string(7 + word);
        }
        return "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + parameters +
               ")";
    }

    void CheckColumns() {
        Statement read(db_, SqliteBeaconColumnsSql(version_), shownUrl_);
        std::vector<std::string> columns;
        while (Step(read)) {
            columns.push_back(ColumnText(read.get(), 0));
        }
        CheckBeaconColumns(columns, version_, shownUrl_);
    }

    // The version the archive has, or 0 when the file holds no tables at all.
    int SchemaVersion() {
        Statement tables(db_, "SELECT count(*) FROM sqlite_schema", shownUrl_);
        Step(tables);
        if (sqlite3_column_int64(tables.get(), 0) == 0) {
            return 0;
        }
        Statement info(db_, "SELECT count(*) FROM sqlite_schema WHERE name = 'archive_info'",
                       shownUrl_);
        Step(info);
        if (sqlite3_column_int64(info.get(), 0) == 0) {
            throw ArchiveError(shownUrl_ + " is not an archive (an SQLite file of other tables)");
        }
        Statement version(db_, kSchemaVersionSql, shownUrl_);
        if (!Step(version)) {
            throw ArchiveError(shownUrl_ + " is not an archive (it has no schema version)");
        }
        return SchemaVersionOf(ColumnText(version.get(), 0), shownUrl_);
    }

    void PrepareSchema(ArchiveAccess access) {
        const int found = SchemaVersion();
        if (found > kSchemaVersion) {
            throw ArchiveError(ArchiveTooNewMessage(shownUrl_, found));
        }
        if (found == 0 && access == ArchiveAccess::Read) {
            throw ArchiveError(shownUrl_ + " is not an archive (it is empty)");
        }
        if (found == 0) {
            // Pages that hold many wide beacon rows each leave little unused; only an empty
            // file takes a page size.
            Execute("PRAGMA page_size=16384");
        }
        version_ = found;
        // A file this program may only read (another user's, or on read-only media) is read
        // as it is: switching it to WAL would be a write.
        if (sqlite3_db_readonly(db_, "main") == 1 && found >= kOldestVersionReadAsItIs) {
            return;
        }
        SetWriteMode();
        if (access == ArchiveAccess::Add) {
            // Room for the indexes a large batch touches; released with the connection. A
            // reading goes through the beacons once, in the order of an index, and keeps to
            // SQLite's small default.
            Execute("PRAGMA cache_size=-65536");
        }
        const bool readAsItIs = access == ArchiveAccess::Read && found >= kOldestVersionReadAsItIs;
        if (readAsItIs || (found == kSchemaVersion && CaptionsAreCurrent())) {
            return;
        }
        Transaction transaction(*this);
        // Read again under the write lock: another process may have made it meanwhile.
        const int version = SchemaVersion();
        for (const std::string& sql : StatementsToCurrent(kSqliteDialect, version)) {
            Execute(sql.c_str());
        }
        if (!CaptionsAreCurrent()) {
            for (const std::string& sql : CaptionViewStatements()) {
                Execute(sql.c_str());
            }
        }
        transaction.Commit();
        version_ = kSchemaVersion;
    }

    // Whether the archive's `channels` and the views named by caption are this program's.
    bool CaptionsAreCurrent() {
        Statement read(db_, kChannelsRowsSql, shownUrl_);
        std::vector<std::vector<std::string>> rows;
        while (Step(read)) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int field = 0; field < sqlite3_column_count(read.get()); ++field) {
                row.push_back(ColumnText(read.get(), field));
            }
        }
        return rows == ChannelsRows();
    }

    void SetWriteMode() {
        // Switching a file to WAL needs it to itself for a moment, and SQLite does not wait for
        // that: another store making the same new archive would make this one fail.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (;;) {
            const int code =
                sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (code == SQLITE_OK) {
                break;
            }
            if ((code & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) {
                Fail(code);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Execute("PRAGMA synchronous=NORMAL");
    }

    std::string path_;
    std::string shownUrl_;
    sqlite3* db_ = nullptr;
    int version_ = 0;  // the archive's schema version once open
    std::vector<Statement> statements_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    bool lastBatchMostlyNew_ = true;
    std::atomic<bool> interrupted_ = false;
    std::chrono::steady_clock::time_point busySince_;
};

}  // namespace

std::unique_ptr<ArchiveStore> OpenSqliteArchive(const std::string& path, ArchiveAccess access) {
    return std::make_unique<SqliteStore>(path, access);
}

}  // namespace hk::archive
