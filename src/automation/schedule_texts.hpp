#pragma once

#include <optional>
#include <string>

#include "base/clock.hpp"

namespace noctiva::automation {

// How the schedule writes and reads its date and time texts: the desktop's short date and long
// time, given as field patterns. Date fields: d dd (day), M MM (month), yy yyyy (year). Time
// fields: H HH (0..23), h hh (1..12, with AP or ap for the am/pm text), m mm, s ss. Text in
// single quotes and every other character stand for themselves.
struct ScheduleFormats {
    std::string date = "dd.MM.yyyy";
    std::string time = "H:mm:ss";
    std::string amText = "AM";
    std::string pmText = "PM";

    // The desktop's patterns made fit for the schedule: time-zone fields are dropped (a row's
    // time is local), and a pattern the schedule cannot read back exactly (month or day names,
    // no seconds, a 12-hour clock without its am/pm text) gives way to "dd.MM.yyyy" or
    // "H:mm:ss".
    static ScheduleFormats FromDesktop(const std::string& date, const std::string& time,
                                       const std::string& amText, const std::string& pmText);
};

// Days since 30 December 1899, the whole part the date and the fraction the time of day: the
// scale the schedule's due times and windows are reckoned in.
double DayNumber(const base::LocalTime& t);

// Texts of the schedule's columns in the given formats ("dd.MM.yyyy" and "H:mm:ss" by default).
std::string ScheduleDateText(const base::LocalTime& t, const ScheduleFormats& formats = {});
std::string ScheduleTimeText(const base::LocalTime& t, const ScheduleFormats& formats = {});

// Reads a date (day number) or a time (fraction of a day) written in the given formats or in
// another desktop's: the given pattern first, then "dd.MM.yyyy" (also "yyyy-MM-dd", and a
// day/month order with "/" only where just one reading is a real date), and for times "H:mm:ss",
// "H:mm" and the 12-hour forms with AM or PM. None when the text is no date or time.
std::optional<double> ParseScheduleDate(const std::string& text,
                                        const ScheduleFormats& formats = {});
std::optional<double> ParseScheduleTime(const std::string& text,
                                        const ScheduleFormats& formats = {});

// The calendar date of a day number and the clock time of a fraction of a day, for the editor's
// pickers.
base::LocalTime LocalTimeOfDayNumber(double dayNumber);

}  // namespace noctiva::automation
