/*
 * Converts between wall-clock time points and local calendar fields through the C library's
 * localtime_r and mktime, and supplies the real clock's readings: steady-clock milliseconds for
 * intervals and system_clock now for wall time.
 */
#include "base/clock.hpp"

#include <ctime>

namespace noctiva::base {

LocalTime toLocalTime(WallTime t) {
    const auto sinceEpoch = t.time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - secs).count();
    // Before the epoch the remainder is negative: -1.3 s gives secs -1 and ms -300, and borrowing
    // a second makes it secs -2 and ms 700, so the calendar fields and milliseconds agree.
    if (ms < 0) {
        ms += 1000;
        secs -= std::chrono::seconds(1);
    }
    const std::time_t tt = static_cast<std::time_t>(secs.count());
    std::tm tm{};
    localtime_r(&tt, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,           tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     static_cast<int>(ms), tm.tm_wday};
}

WallTime fromLocalTime(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide whether DST applies; the weekday is ignored, and milliseconds are
    // added after because time_t holds whole seconds.
    tm.tm_isdst = -1;
    const std::time_t tt = mktime(&tm);
    return std::chrono::system_clock::from_time_t(tt) + std::chrono::milliseconds(t.millisecond);
}

std::int64_t RealClock::monotonicMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WallTime RealClock::wallNow() const {
    return std::chrono::system_clock::now();
}

}  // namespace noctiva::base
