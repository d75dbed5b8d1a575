#pragma once

#include "app/side_tabs.hpp"
#include "automation/playout.hpp"

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The equaliser's bands and switch and the two level meters of the deck on air.
QWidget* equalizerTab(QTabWidget* tabs, automation::Playout& playout, SideTabs& out,
                      TabRefreshers& refreshers);

}  // namespace noctiva::app
