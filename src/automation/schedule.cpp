#include "automation/schedule.hpp"

#include <cmath>
#include <cstdio>

namespace noctiva::automation {

namespace {

// Days from 1899-12-30 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const auto mp = static_cast<unsigned>(m + (m > 2 ? -3 : 9));
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr std::int64_t kEpoch1899 = -25569;  // 1899-12-30 relative to 1970-01-01
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 - kEpoch1899;
}

bool validDate(int y, int m, int d) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) {
        return false;
    }
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

}  // namespace

double DayNumber(const base::LocalTime& t) {
    return static_cast<double>(daysFromCivil(t.year, t.month, t.day)) +
           (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
}

std::string ScheduleDateText(const base::LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d.%.2d.%.4d", t.day, t.month, t.year);
    return text;
}

std::string ScheduleTimeText(const base::LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%.2d:%.2d", t.hour, t.minute, t.second);
    return text;
}

std::optional<double> ParseScheduleDate(const std::string& text) {
    int a = 0, b = 0, c = 0;
    char s1 = 0, s2 = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &a, &s1, &b, &s2, &c, &extra) != 5) {
        return std::nullopt;
    }
    int y = c, m = b, d = a;
    if (s1 == '-' && s2 == '-') {
        y = a;
        d = c;
    } else if (!((s1 == '.' || s1 == '/') && s2 == s1)) {
        return std::nullopt;
    }
    if (!validDate(y, m, d)) {
        return std::nullopt;
    }
    return static_cast<double>(daysFromCivil(y, m, d));
}

std::optional<double> ParseScheduleTime(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra);
    if (n != 2 && n != 3) {
        return std::nullopt;
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
        return std::nullopt;
    }
    return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

std::vector<int> Schedule::RebuildDueTimes() {
    std::vector<int> bad;
    dueTimes_.assign(Rows.size(), std::nullopt);
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        const auto date = ParseScheduleDate(Rows[i].DueDateText);
        const auto time = ParseScheduleTime(Rows[i].DueTimeText);
        if (date && time) {
            dueTimes_[i] = *date + *time;
        } else {
            bad.push_back(static_cast<int>(i));
        }
    }
    return bad;
}

bool Schedule::due(std::size_t row, double now, double timeOfDay) const {
    const auto& dueTime = dueTimes_[row];
    if (!dueTime) {
        return false;
    }
    // With the date off only the time of day counts: the row's own date is taken away.
    const double when = UseDate ? *dueTime : *dueTime - std::floor(*dueTime);
    const double reference = UseDate ? now : timeOfDay;
    const double late = reference - when;
    if (std::fabs(late) < kFireWindow) {
        return true;
    }
    // A row missed by a busy tick still fires late, but only a row that is due now: with the
    // date off a row dated on a past day has its time of day come round again, and it is
    // purged, not fired.
    return late > 0 && late <= kPurgeAge && now - *dueTime <= kPurgeAge;
}

void Schedule::removeRow(std::size_t row) {
    Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(row));
    RebuildDueTimes();
}

std::optional<config::ScheduleEntry> Schedule::Tick(const base::LocalTime& nowLocal) {
    if (dueTimes_.size() != Rows.size()) {
        RebuildDueTimes();
    }
    const double now = DayNumber(nowLocal);
    const double timeOfDay = now - std::floor(now);
    std::optional<config::ScheduleEntry> fired;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        if (due(i, now, timeOfDay)) {
            fired = Rows[i];
            removeRow(i);
            break;
        }
    }
    // Purging uses the full date and time in both modes.
    for (std::size_t i = 0; i < Rows.size();) {
        if (dueTimes_[i] && *dueTimes_[i] - now < -kPurgeAge) {
            removeRow(i);
        } else {
            ++i;
        }
    }
    return fired;
}

}  // namespace noctiva::automation
