/*
 * Builds the SQL the archive's readers run. PlanTrend reads either the day summaries or the stored
 * beacons, depending on bucket width, and fills a TrendPlan whose numbers bind to ?2..?5. Each
 * result row then goes through TrendPlan::Bucket, which rebuilds that bucket's times from the same
 * start, span and bucket count the SQL divided by. The beacon queries number their parameters only
 * for the filter values that are given.
 */
#include "trend_query.h"

#include "archive_schema.h"
#include "channel_table.h"

namespace hk::archive {

namespace {

constexpr std::int64_t kDay = kSummarySeconds;

// Meant for a >= 0 and b > 0: CeilDiv(7, 3) = 9 / 3 = 3.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// Floors negative t as well, where / alone truncates toward zero: with a day of D seconds, t = -1
// gives -D, not 0.
std::int64_t FloorToDay(std::int64_t t) { return (t >= 0 ? t : t - (kDay - 1)) / kDay * kDay; }

}  // namespace

TrendBucket TrendPlan::Bucket(std::int64_t number, std::int64_t count, double min, double max,
                              double mean) const {
    // Bucket n starts at the first time for which the SQL's (t - start) * buckets / span gives n.
    // For example, span 10 in 3 buckets gives [0,4), [4,7) and [7,10), and t = 6 gives 18 / 10 =
    // 1.
    return {.start = start + CeilDiv(number * span, buckets),
            .end = start + CeilDiv((number + 1) * span, buckets),
            .count = static_cast<std::uint64_t>(count),
            .min = min,
            .max = max,
            .mean = mean};
}

TrendPlan PlanTrend(int channel, UnixSeconds from, UnixSeconds to, int buckets, int version) {
    // The channel is checked before the range, so a bad channel throws even when the range is
    // empty.
    if (channel < 0 || channel >= kChannelCount) {
        throw ArchiveError("no channel " + std::to_string(channel));
    }
    TrendPlan plan;
    if (to <= from || buckets <= 0) {
        return plan;
    }
    plan.empty = false;
    // With a day of D, from 0, to 10D and 3 buckets: width is ceil(10D / 3D) * D = 4D, buckets is
    // 3 and span is 12D. So the last bucket runs past to, and there can be fewer buckets than were
    // asked for.
    if (to - from >= buckets * kDay) {
        plan.start = FloorToDay(from);
        const std::int64_t width = CeilDiv(to - plan.start, buckets * kDay) * kDay;
        plan.buckets = CeilDiv(to - plan.start, width);
        plan.span = plan.buckets * width;
        // Bound as ?2..?5, these make b = (day - start) * 1 / width, the same grouping Bucket
        // rebuilds, because span / buckets equals width.
        plan.numbers = {plan.start, 1, width, plan.start + plan.span};
        const DayColumns c = DayColumnsOf(channel, version);
        // Dividing the summed sums by the summed counts weights each day by its number of beacons;
        // the cast keeps this from being an integer division.
        plan.sql = "SELECT (day - ?2) * ?3 / ?4 AS b, CAST(sum(n) AS BIGINT), min(" + c.least +
                   "), max(" + c.greatest + "), sum(" + c.sum +
                   ") / CAST(sum(n) AS DOUBLE PRECISION) FROM days "
                   "WHERE spacecraft = ?1 AND day >= ?2 AND day < ?5 GROUP BY b ORDER BY b";
        return plan;
    }
    plan.start = from;
    plan.buckets = buckets;
    plan.span = to - from;
    plan.numbers = {from, buckets, plan.span, to};
    const std::string column = StoredChannelColumn(channel, version);
    plan.sql = "SELECT (obc_time - ?2) * ?3 / ?4 AS b, count(" + column + "), min(" + column +
               "), max(" + column + "), avg(" + column + ") FROM " + StoredBeaconsOf(version) +
               " WHERE spacecraft = ?1 AND obc_time >= ?2 AND obc_time < ?5 "
               "GROUP BY b ORDER BY b";
    return plan;
}

std::string ArchiveTooNewMessage(const std::string& shownUrl, int version) {
    return "the archive " + shownUrl + " was made by a newer version of hkdecoder (schema " +
           std::to_string(version) + "; this version knows up to " +
           std::to_string(kSchemaVersion) + "): use that version, or another archive";
}

std::string ReadBeaconsSql(const BeaconFilter& filter, const SqlDialect& dialect, int version) {
    std::string sql = std::string(
                          "SELECT b.frame, b.obc_time, b.rx_text, o.station, o.source, "
                          "b.id FROM ") +
                      StoredBeaconsOf(version) + " b JOIN origins o ON o.id = b.origin";
    std::vector<std::string> conditions;
    // Only the values that are given get a number: with until and spacecraft alone, they become ?1
    // and ?2.
    int parameter = 1;
    if (filter.since) {
        conditions.push_back("b.obc_time >= ?" + std::to_string(parameter++));
    }
    if (filter.until) {
        conditions.push_back("b.obc_time <= ?" + std::to_string(parameter++));
    }
    if (filter.spacecraft) {
        conditions.push_back("b.spacecraft = ?" + std::to_string(parameter++));
    } else if (filter.since || filter.until) {
        // Every name a beacon is kept under, so that the index of spacecraft and time serves.
        std::string names = std::string("b.spacecraft IN ('") + kOtherSpacecraft + "'";
        for (const Spacecraft& spacecraft : kSpacecraft) {
            names += std::string(", '") + spacecraft.name + "'";
        }
        conditions.push_back(names + ")");
    }
    // The first condition gets WHERE and the rest get AND; an empty filter adds neither.
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    }
    // Beacons of one on-board time by the stamp of the reception that brought them, then in
    // the order they were added: both engines number new beacons in the order of their log.
    return sql + " ORDER BY b.obc_time IS NULL, b.obc_time, b.rx_text" + dialect.byteOrder +
           ", b.id";
}

std::string ReadBeaconsOfSpacecraftSql(const BeaconFilter& filter, bool dated, int version) {
    std::string sql = std::string("SELECT frame, obc_time, rx_text, origin, id FROM ") +
                      StoredBeaconsOf(version) + " WHERE spacecraft = ?1";
    // Undated beacons ignore since and until.
    if (!dated) {
        return sql + " AND obc_time IS NULL ORDER BY rx_text, id";
    }
    sql += " AND obc_time IS NOT NULL";
    int parameter = 2;
    if (filter.since) {
        sql += " AND obc_time >= ?" + std::to_string(parameter++);
    }
    if (filter.until) {
        sql += " AND obc_time <= ?" + std::to_string(parameter++);
    }
    return sql + " ORDER BY obc_time";
}

std::string StationsOfSql(int version, const SqlDialect& dialect) {
    // IS rather than = lets ?4 also match a NULL on-board time.
    return std::string("SELECT o.station, r.rx_text, o.source FROM ") + StoredBeaconsOf(version) +
           " b JOIN receptions r ON r.beacon = b.id JOIN origins o ON o.id = r.origin "
           "WHERE b.hash = ?1 AND b.frame = ?2" +
           (dialect.beaconKey ? "" : " AND b.spacecraft = ?3 AND b.obc_time IS ?4") +
           " ORDER BY r.rx_text, o.station, o.source";
}

std::string DatedSpanSql(int version) {
    const std::string beacons = StoredBeaconsOf(version);
    // Each subquery gives NULL when the spacecraft has no dated beacon.
    return "SELECT (SELECT min(obc_time) FROM " + beacons + " WHERE spacecraft = ?1), " +
           "(SELECT max(obc_time) FROM " + beacons + " WHERE spacecraft = ?1)";
}

std::string BeaconCountSql(int version) {
    return std::string("SELECT count(*) FROM ") + StoredBeaconsOf(version);
}

}  // namespace hk::archive
