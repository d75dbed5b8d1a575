// The schedule in the window: the tab with its editor, the desktop's date and time forms for the
// rows, and the marks that show which Master entries the schedule inserted.
#include <QIcon>

#include "app/form1.hpp"
#include "app/schedule_formats.hpp"
#include "app/schedule_tab.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

namespace {

// Master's image indices: 24 for a scheduled entry that has not started, 25 once it has.
constexpr std::size_t kScheduledWaiting = 24;
constexpr std::size_t kScheduledStarted = 25;

}  // namespace

void TForm1::connectSchedule() {
    // Set before the profile's rows are read, so they are read in the desktop's forms.
    playout_->TimeTable.Formats = desktopScheduleFormats();
    scheduleTab_ = findChild<ScheduleTab*>(QStringLiteral("tsSchedule"));
    if (scheduleTab_ != nullptr) {
        scheduleTab_->attach(*boxes_, clock_, dataFolder_ + "Presets/Schedule/");
    }
    std::vector<QIcon> images(kScheduledStarted + 1);
    images[kScheduledWaiting] = QIcon(QStringLiteral(":/icons/scheduled.svg"));
    images[kScheduledStarted] = QIcon(QStringLiteral(":/icons/scheduled_started.svg"));
    LVMaster_->setImages(std::move(images));
}

void TForm1::scheduleChanged() {
    if (scheduleTab_ != nullptr) {
        scheduleTab_->refresh();
    }
}

}  // namespace noctiva::app
