#include "app/schedule_formats.hpp"

#include <QLocale>

namespace noctiva::app {

automation::ScheduleFormats desktopScheduleFormats() {
    // The default locale is the desktop's unless the program (or a test) sets another.
    const QLocale locale;
    return automation::ScheduleFormats::FromDesktop(
        locale.dateFormat(QLocale::ShortFormat).toStdString(),
        locale.timeFormat(QLocale::LongFormat).toStdString(), locale.amText().toStdString(),
        locale.pmText().toStdString());
}

std::string unreadableRowsText(const std::vector<int>& rows) {
    std::string numbers;
    for (const int row : rows) {
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(row + 1);
    }
    return "В строках расписания " + numbers + " не читается дата или время: они не сработают.";
}

}  // namespace noctiva::app
