// The folder tree's place between runs: the profile keeps the folder shown, and the tree goes
// back to it after a load.
#include <QFileInfo>
#include <string>

#include "app/form1.hpp"
#include "ui/sh_view.hpp"

namespace noctiva::app {

namespace {

ui::TRvFolderTreeView* folderTree(const QObject& window) {
    return window.findChild<ui::TRvFolderTreeView*>(QStringLiteral("SHView"));
}

}  // namespace

void TForm1::showExplorerFolder(const std::string& stored) {
    ui::TRvFolderTreeView* tree = folderTree(*this);
    if (tree == nullptr) {
        return;
    }
    const QString folder = QString::fromStdString(stored);
    // A folder gone since (or a path from another machine) opens the tree at its start, the
    // home folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        tree->setDirectory(folder);
    } else {
        const QModelIndex desktop = tree->folderModel().desktopIndex();
        tree->setDirectory(tree->folderModel().pathOf(tree->folderModel().index(0, 0, desktop)));
    }
}

std::string TForm1::explorerFolder() const {
    const ui::TRvFolderTreeView* tree = folderTree(*this);
    if (tree == nullptr || tree->Directory().isEmpty()) {
        return profileState_.settings.ExplorerPath;
    }
    // A selected file stands for the folder it lies in.
    const QFileInfo selected(tree->Directory());
    return (selected.isDir() ? selected.absoluteFilePath() : selected.absolutePath()).toStdString();
}

}  // namespace noctiva::app
