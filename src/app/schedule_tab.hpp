#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/side_tabs.hpp"
#include "automation/playout.hpp"

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace noctiva::base {
class Clock;
}

namespace noctiva::app {

class Boxes;
class ScheduleFileDialogs;

// The tab "Расписание": the schedule's switch, its rows as the core holds them (a row that
// cannot be read is marked) and the button that opens the editor.
class ScheduleTab final : public QWidget {
    Q_OBJECT
  public:
    ScheduleTab(QWidget* parent, automation::Playout& playout);
    ~ScheduleTab() override;
    ScheduleTab(const ScheduleTab&) = delete;
    ScheduleTab& operator=(const ScheduleTab&) = delete;

    // What the editor needs from the window: the message boxes, the clock that dates a new row
    // and the folder the ".sdl" dialogs start in. The editor's button works once this is given.
    void attach(Boxes& boxes, const base::Clock& clock, std::string scheduleFolder);
    // Replaces the desktop's file dialogs (tests answer them).
    void setFileDialogs(std::unique_ptr<ScheduleFileDialogs> dialogs);

    // Shows the core's switch and rows again.
    void refresh();
    // "Изменить расписание...": runs the editor; whichever way it closes, the due times are
    // rebuilt and rows that cannot be read are named.
    void Button1Click();

  private:
    automation::Playout& playout_;
    Boxes* boxes_ = nullptr;
    const base::Clock* clock_ = nullptr;
    std::string scheduleFolder_;
    std::unique_ptr<ScheduleFileDialogs> dialogs_;
    QCheckBox* cbSchedule_ = nullptr;
    QPushButton* Button1_ = nullptr;
    QTreeWidget* rasp_ = nullptr;
};

// The schedule's tab, refreshed with the others after a profile load.
ScheduleTab* scheduleTab(QTabWidget* tabs, automation::Playout& playout, TabRefreshers& refreshers);

}  // namespace noctiva::app
