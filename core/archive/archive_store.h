#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"

namespace hk::archive {

// Why an archive could not be opened, read or added to, said for the user: the URL in it has
// no password. Whatever was not committed is rolled back before it is thrown.
// Thrown rather than returned: a failure part way through a transaction unwinds every step of
// it. It is caught where the archive is used, as the failure it holds.
class ArchiveError : public std::runtime_error {
  public:
    explicit ArchiveError(const std::string& text, Cause cause = Cause::System)
        : std::runtime_error(text), cause_(cause) {}
    Failure failure() const { return {cause_, what(), 0}; }

  private:
    Cause cause_;
};

// A beacon heard once: its payload (the 246 bytes after the KISS command byte) and the receive
// stamp that dated it in its log or stream ("" when none had).
struct HeardBeacon {
    std::vector<std::uint8_t> payload;
    std::string rxText;
};

// Beacons heard by one station from one source (a log's path, or HOST:PORT of a server),
// added in one transaction.
struct BeaconBatch {
    std::string station;
    std::string source;
    std::vector<HeardBeacon> beacons;
};

struct AddCounts {
    std::uint64_t added = 0;         // beacons the archive did not hold before
    std::uint64_t alreadyThere = 0;  // beacons it held (a new reception may still be noted)

    AddCounts& operator+=(const AddCounts& other) {
        added += other.added;
        alreadyThere += other.alreadyThere;
        return *this;
    }
};

// A time of the on-board clock as seconds since 1970-01-01 UTC.
using UnixSeconds = std::int64_t;

// Which beacons to read: on-board times in [since, until] (both inclusive when given), and a
// spacecraft as the outputs name it ("PERIVANE", "VELMORRA", or "OTHER" for other senders).
struct BeaconFilter {
    std::optional<UnixSeconds> since{};
    std::optional<UnixSeconds> until{};
    std::optional<std::string> spacecraft{};
};

// A beacon as kept: its payload, and its first reception (earliest receive stamp).
struct StoredBeacon {
    std::int64_t id = 0;  // its row in the archive
    std::vector<std::uint8_t> payload;
    std::optional<UnixSeconds> obcTime;  // none when the on-board clock gives no date
    std::string rxText;
    std::string station;
    std::string source;
};

// A row of the beacons that cannot be read as one.
struct DamagedRow {
    std::int64_t id = 0;
    std::string why;
};

// One time a beacon was heard.
struct Reception {
    std::string station;
    std::string rxText;
    std::string source;
};

// One bucket of a trend: the beacons whose on-board time is in [start, end) and that have a
// value of the channel (a value that is not a number is not kept).
struct TrendBucket {
    UnixSeconds start = 0;
    UnixSeconds end = 0;
    std::uint64_t count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
};

// Every beacon ever received, kept once (the same payload bytes are the same beacon), with
// each time it was heard. One store is one connection: use it from one thread at a time; two
// stores (in one process or in two) may add to one archive at once.
class ArchiveStore {
  public:
    virtual ~ArchiveStore() = default;

    // Adds a batch in one transaction: new beacons, and receptions not yet noted (a beacon
    // heard again by the same station at the same stamp from the same source adds nothing).
    virtual AddCounts AddBeacons(const BeaconBatch& batch) = 0;

    // Hands the beacons that pass the filter to onBeacon in on-board time order (beacons
    // without a date last; see ReadBeaconsSql for the order of beacons of one time); onBeacon
    // returns false to stop. A row whose frame is not a beacon's (a damaged or hand-made
    // archive) is not handed on but returned, for the caller to tell.
    virtual std::vector<DamagedRow> ReadBeacons(
        const BeaconFilter& filter, const std::function<bool(const StoredBeacon&)>& onBeacon) = 0;

    // A channel's values over [from, to) in at most `buckets` buckets, computed by the database;
    // only buckets that hold a value are returned, in time order. Buckets of a day or more
    // are whole UTC days from the day of `from` (read from day summaries kept as beacons are
    // added); shorter ones divide [from, to) evenly.
    virtual std::vector<TrendBucket> Trend(int channel, std::string_view spacecraft,
                                           UnixSeconds from, UnixSeconds to, int buckets) = 0;

    // Every time the beacon with this payload was heard, by receive stamp; none when unknown.
    virtual std::vector<Reception> StationsOf(std::span<const std::uint8_t> payload) = 0;

    // The number of beacons kept.
    virtual std::uint64_t BeaconCount() = 0;

    // The on-board times of a spacecraft's first and last dated beacons (found through the
    // index of spacecraft and time, however many there are); none when it has none.
    virtual std::optional<std::pair<UnixSeconds, UnixSeconds>> DatedSpan(
        std::string_view spacecraft) = 0;

    // The archive's URL as it may be shown: without a password.
    virtual const std::string& ShownUrl() const = 0;

    // From another thread, while a call is running: makes it give up soon (a wait for a lock
    // included) with an ArchiveError. The store is not used again afterwards.
    virtual void Interrupt() {}

    // How many beacons of a log to add in one batch: enough to spread the cost of a commit
    // thin, few enough to keep memory low.
    virtual std::size_t LogBatchSize() const = 0;
};

enum class ArchiveAccess {
    Add,   // made when missing; written to
    Read,  // must exist; never written to
};

// Opens the archive a URL names: a path or "sqlite:PATH" (one file on this machine), or
// "postgresql://..." / "postgres://..." (a shared server; a password only from libpq's own
// places: ~/.pgpass, PGPASSWORD, a service file). Throws ArchiveError.
std::unique_ptr<ArchiveStore> OpenArchive(const std::string& url, ArchiveAccess access);

// The URL as it may be shown: a PostgreSQL URL rebuilt from libpq's reading of it without any
// password field ("postgresql://user:secret@host/db" gives "postgresql://user@host/db"); a
// path as it is.
std::string UrlWithoutPassword(std::string_view url);

// The spacecraft name a beacon is kept under: the outputs' name, or "OTHER".
inline constexpr const char* kOtherSpacecraft = "OTHER";

}  // namespace hk::archive
