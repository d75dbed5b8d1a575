#pragma once

#include <functional>
#include <string>

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The folders of the machine from the home folder down; files and folders are dragged from
// here onto the lists, and a double click adds a file.
QWidget* explorerTab(QTabWidget* tabs, std::function<void(const std::string&)> open);

}  // namespace noctiva::app
