#pragma once

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The list of plug-in modules, which this player does not load: shown disabled.
QWidget* pluginsTab(QTabWidget* tabs);

}  // namespace noctiva::app
