#pragma once

#include <functional>
#include <string>

class QTabWidget;
class QWidget;

namespace noctiva::app {

// What the folder tree hands to the window.
struct ExplorerHooks {
    // A file the operator double-clicked.
    std::function<void(const std::string&)> open;
    // A folder or medium that could not be read: the text of the box to show.
    std::function<void(const std::string&)> unreadable;
};

// The folder tree `SHView`: the home folder, "/" and the mounted volumes with their folders and
// playable files. Files and folders are dragged from here onto the lists; a double click adds a
// file.
QWidget* explorerTab(QTabWidget* tabs, ExplorerHooks hooks);

}  // namespace noctiva::app
