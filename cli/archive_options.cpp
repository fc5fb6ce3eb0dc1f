/*
 * Turns the --since, --until and --spacecraft texts into an archive filter. ParseArchiveTime does
 * both the checking and the conversion; ArchiveOptionsConflict runs it on each given time so a bad
 * value is reported before anything is read, and ArchiveFilterOf later parses the same texts
 * again, relying on that earlier check.
 */
#include "archive_options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "channel_table.h"
#include "cli_options.h"

namespace hk::cli {

std::optional<archive::UnixSeconds> ParseArchiveTime(const std::string& text, bool endOfDay) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    // The length alone picks the form: 10 characters is a date, 19 a date and time, and any other
    // length fails.
    const bool dateOnly = text.size() == 10;
    if (dateOnly) {
        // The trailing %c only matches if text is left over; a fourth conversion makes the count 4
        // and rejects the text.
        if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) {
            return std::nullopt;
        }
    } else if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year,
                                                &month, &day, &hour, &minute, &second, &end) != 6) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() rejects a month 13 or a day past the month's end; the dash checks at positions 4
    // and 7 make the year take exactly four characters.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto time = std::chrono::sys_days(date) + std::chrono::hours(hour) +
                      std::chrono::minutes(minute) + std::chrono::seconds(second) +
                      std::chrono::seconds(dateOnly && endOfDay ? 86399 : 0);
    return time.time_since_epoch().count();
}

std::string ArchiveOptionsConflict(const CliOptions& options) {
    const ArchiveOptions& a = options.archive;
    for (const auto& [name, value, endOfDay] :
         {std::tuple{"--since", &a.since, false}, std::tuple{"--until", &a.until, true}}) {
        if (*value && !ParseArchiveTime(**value, endOfDay)) {
            return std::string(name) + " needs yyyy-MM-dd or \"yyyy-MM-dd HH:mm:ss\" (UTC), not " +
                   **value;
        }
    }
    if (a.spacecraft && *a.spacecraft != archive::kOtherSpacecraft &&
        std::ranges::none_of(kSpacecraft, [&](const Spacecraft& spacecraft) {
            return *a.spacecraft == spacecraft.name;
        })) {
        std::string names;
        for (const Spacecraft& spacecraft : kSpacecraft) {
            names += std::string(spacecraft.name) + ", ";
        }
        // The substr drops the ", " left after the last name.
        return "--spacecraft needs " + names.substr(0, names.size() - 2) + " or " +
               archive::kOtherSpacecraft + ", not " + *a.spacecraft;
    }
    return "";
}

archive::BeaconFilter ArchiveFilterOf(const ArchiveOptions& options) {
    archive::BeaconFilter filter;
    if (options.since) {
        filter.since = ParseArchiveTime(*options.since, false);
    }
    if (options.until) {
        filter.until = ParseArchiveTime(*options.until, true);
    }
    filter.spacecraft = options.spacecraft;
    return filter;
}

}  // namespace hk::cli
