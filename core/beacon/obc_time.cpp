/*
 * Converts an onboard count of seconds since 2000-01-01 into a UTC time point, and writes time
 * points as fixed-width date or date-and-time text.
 */
#include "obc_time.h"

#include <cmath>

namespace hk {

using namespace std::chrono;

std::optional<sys_seconds> DateFromSeconds2000(double seconds) {
    constexpr sys_days kEpoch2000 = 2000y / January / 1;
    constexpr sys_days kFirstDay = 100y / January / 1;
    constexpr sys_days kLastDay = 9999y / December / 31;
    // Tested first because NaN compares false with both bounds and would pass the range test.
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    const double first = static_cast<double>((kFirstDay - kEpoch2000) / 1s);
    // The 86399 adds the final second of 9999-12-31.
    const double last = static_cast<double>((kLastDay - kEpoch2000) / 1s) + 86399;
    if (seconds < first || seconds > last) {
        return std::nullopt;
    }
    // floor moves toward earlier times: -0.5 gives 1999-12-31 23:59:59.
    return sys_seconds{kEpoch2000} +
           std::chrono::seconds(static_cast<long long>(std::floor(seconds)));
}

namespace {

char* PutDigits(char* out, long long value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        // Digits are written right to left and zero-padded: year 100 at width 4 gives "0100", and
        // digits beyond the width are dropped.
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

}  // namespace

void AssignDateTimeText(std::string& result, sys_seconds time) {
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    // Because the day is floored, this is 0..86399, also for times before 1970.
    const long long secondOfDay = (time - day).count();
    // 19 characters fit "yyyy-MM-dd HH:mm:ss" exactly; assign takes the range, so no terminator is
    // needed.
    char text[19];
    char* out = PutDigits(text, static_cast<int>(date.year()), 4);
    *out++ = '-';
    out = PutDigits(out, static_cast<unsigned>(date.month()), 2);
    *out++ = '-';
    out = PutDigits(out, static_cast<unsigned>(date.day()), 2);
    if (secondOfDay != 0) {
        *out++ = ' ';
        out = PutDigits(out, secondOfDay / 3600, 2);
        *out++ = ':';
        // 45296 seconds give 12, 34 and 56.
        out = PutDigits(out, secondOfDay / 60 % 60, 2);
        *out++ = ':';
        out = PutDigits(out, secondOfDay % 60, 2);
    }
    result.assign(text, out);
}

}  // namespace hk
