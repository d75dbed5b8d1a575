#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/schedule_texts.hpp"
#include "base/clock.hpp"
#include "config/schedule_file.hpp"

namespace noctiva::automation {

// The schedule: rows that start playlists at set dates and times, and the timer's decisions.
class Schedule {
  public:
    // A row is due within this window around its time (86.4 ms).
    static constexpr double kFireWindow = 0.000001;
    // A row this far overdue (5.184 s) is removed unfired.
    static constexpr double kPurgeAge = 0.00006;

    std::vector<config::ScheduleEntry> Rows;
    bool ScheduleOn = false;
    bool StartImmediately = false;
    bool UseDate = false;
    // The forms the rows' texts are written in; texts in other desktops' forms are read too.
    ScheduleFormats Formats;

    // Recomputes the due times from the rows (any number of them). A row whose date or time
    // cannot be read gets no due time (it never fires and is never purged); their indices are
    // returned so the caller can tell the operator.
    std::vector<int> RebuildDueTimes();
    const std::vector<std::optional<double>>& DueTimes() const { return dueTimes_; }

    // One timer tick at `now`: the row to fire (removed from the list, its due times rebuilt),
    // if one is due. Rows more than 5.184 s overdue are removed unfired. A row whose time passed
    // while the program was busy (so no tick fell in its window) fires late, at the first tick
    // within 5.184 s after it, instead of being lost.
    std::optional<config::ScheduleEntry> Tick(const base::LocalTime& now);

  private:
    bool due(std::size_t row, double now, double timeOfDay) const;
    void removeRow(std::size_t row);

    std::vector<std::optional<double>> dueTimes_;
};

}  // namespace noctiva::automation
