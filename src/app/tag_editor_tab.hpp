#pragma once

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The tag editor of the selected entry.
QWidget* tagEditorTab(QTabWidget* tabs);

}  // namespace noctiva::app
