#include "automation/schedule.hpp"

#include <cmath>

namespace noctiva::automation {

std::vector<int> Schedule::RebuildDueTimes() {
    std::vector<int> bad;
    dueTimes_.assign(Rows.size(), std::nullopt);
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        const auto date = ParseScheduleDate(Rows[i].DueDateText, Formats);
        const auto time = ParseScheduleTime(Rows[i].DueTimeText, Formats);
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
