#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "automation/schedule.hpp"
#include "base/clock.hpp"
#include "config/schedule_file.hpp"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace noctiva::app {

class Boxes;
class ScheduleFileDialogs;

// The schedule editor: works on a copy of the schedule's rows and gives them to the schedule
// only on OK. "Запускать немедленно" is the exception: it changes the schedule at once.
class Ttimeform final : public QDialog {
    Q_OBJECT
  public:
    // `folder` is where the ".sdl" dialogs start.
    Ttimeform(automation::Schedule& schedule, const base::Clock& clock, Boxes& boxes,
              ScheduleFileDialogs& dialogs, QString folder, QWidget* parent = nullptr);

    const std::vector<config::ScheduleEntry>& rows() const { return rows_; }

  private:
    void fillList();
    void showRow(int row);
    void rasplistSelect();
    void editorChanged();
    void btAddClick();
    // "Удалить" (the button, Delete in the list, the list's context menu): the selected row goes.
    void btDeleteClick();
    void btChangeClick();
    void btClearClick();
    void btLoadClick();
    void btSaveClick();
    void btOkClick();
    int selectedRow() const;

    automation::Schedule& schedule_;
    const base::Clock& clock_;
    Boxes& boxes_;
    ScheduleFileDialogs& dialogs_;
    QString folder_;
    std::vector<config::ScheduleEntry> rows_;
    // The schedule's rows when the editor opened.
    std::vector<config::ScheduleEntry> opened_;
    // Set while a selected row fills the editors, whose changes then write nothing back.
    bool filling_ = false;

    QTreeWidget* rasplist_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* btChange_ = nullptr;
    QPushButton* btDelete_ = nullptr;
    QCheckBox* rightnow_ = nullptr;
    QCheckBox* cbUseDate_ = nullptr;
};

}  // namespace noctiva::app
