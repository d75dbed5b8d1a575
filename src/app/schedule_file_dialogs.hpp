#pragma once

#include <QString>

class QWidget;

namespace noctiva::app {

// The file dialogs of the schedule editor: a playlist for a row, a ".sdl" list to load or to
// save. An empty answer means the operator cancelled. Tests answer without dialogs.
class ScheduleFileDialogs {
  public:
    virtual ~ScheduleFileDialogs() = default;
    virtual QString openPlaylist(QWidget* parent) = 0;
    virtual QString openSchedule(QWidget* parent, const QString& folder) = 0;
    virtual QString saveSchedule(QWidget* parent, const QString& folder) = 0;
};

// The desktop's file dialogs.
class QtScheduleFileDialogs final : public ScheduleFileDialogs {
  public:
    QString openPlaylist(QWidget* parent) override;
    QString openSchedule(QWidget* parent, const QString& folder) override;
    QString saveSchedule(QWidget* parent, const QString& folder) override;
};

}  // namespace noctiva::app
