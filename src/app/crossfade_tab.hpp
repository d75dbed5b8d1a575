#pragma once

#include "app/side_tabs.hpp"
#include "automation/playout.hpp"

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The mix and fade points of the three categories.
QWidget* crossfadeTab(QTabWidget* tabs, automation::Playout& playout, TabRefreshers& refreshers);

}  // namespace noctiva::app
