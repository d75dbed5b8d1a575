#pragma once

#include "app/side_tabs.hpp"
#include "automation/playout.hpp"

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The schedule: its switch, the rows the core will fire and the editor's button.
QWidget* scheduleTab(QTabWidget* tabs, automation::Playout& playout, TabRefreshers& refreshers);

}  // namespace noctiva::app
