/*
 * Converts onboard-computer times, counted in seconds from 2000-01-01 00:00:00, to calendar
 * instants and prints instants as date text. DateFromSeconds2000 only accepts values that land
 * between the first day of year 100 and the last second of year 9999, so every date it returns
 * prints with a four-digit year.
 */
#include "obc_time.h"

#include <cmath>
#include <cstdio>

namespace hk {

using namespace std::chrono;

std::optional<sys_seconds> DateFromSeconds2000(double seconds) {
    constexpr sys_days kEpoch2000 = 2000y / January / 1;
    constexpr sys_days kFirstDay = 100y / January / 1;
    constexpr sys_days kLastDay = 9999y / December / 31;
    // NaN and the infinities would make the comparisons and the floor below meaningless, so they
    // are refused first.
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    const double first = static_cast<double>((kFirstDay - kEpoch2000) / 1s);
    // kLastDay is that day's midnight, so 86399 seconds more reach 9999-12-31 23:59:59.
    const double last = static_cast<double>((kLastDay - kEpoch2000) / 1s) + 86399;
    if (seconds < first || seconds > last) {
        return std::nullopt;
    }
    // The floor rounds toward earlier times, so fractions are dropped without ever moving a moment
    // forward: -0.5 gives -1 s, which is 1999-12-31 23:59:59.
    return sys_seconds{kEpoch2000} +
           std::chrono::seconds(static_cast<long long>(std::floor(seconds)));
}

std::string DateTimeText(sys_seconds time) {
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char buffer[32];
    // A time exactly at midnight prints as a date alone, for example "2000-01-01"; one second
    // later it prints as "2000-01-01 00:00:01".
    if (clock.to_duration() == 0s) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                      static_cast<int>(clock.minutes().count()),
                      static_cast<int>(clock.seconds().count()));
    }
    return buffer;
}

}  // namespace hk
