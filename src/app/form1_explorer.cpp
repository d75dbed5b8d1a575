// The folder tree's place between runs: the profile keeps the folder shown, and the tree goes
// back to it after a load. Whether that folder is still there is asked off the window's thread:
// a look at a network share that has gone away, or a disc drive spinning up, can take seconds.
#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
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
    if (folderTree(*this) == nullptr) {
        return;
    }
    const QString folder = QString::fromStdString(stored);
    const std::uint64_t asked = ++explorerAsked_;
    QPointer<TForm1> window(this);
    QThreadPool::globalInstance()->start([window, folder, asked] {
        const bool there = !folder.isEmpty() && QFileInfo(folder).isDir();
        // Back on the window's thread, through the application, which outlives every window.
        QMetaObject::invokeMethod(
            qApp,
            [window, folder, asked, there] {
                ui::TRvFolderTreeView* tree = window ? folderTree(*window) : nullptr;
                if (tree == nullptr || asked != window->explorerAsked_) {
                    return;  // gone, or a later profile's folder is on its way
                }
                // A folder gone since (or a path from another machine) opens the tree at its
                // start, the home folder.
                if (there) {
                    tree->setDirectory(folder);
                } else {
                    const QModelIndex desktop = tree->folderModel().desktopIndex();
                    tree->setDirectory(
                        tree->folderModel().pathOf(tree->folderModel().index(0, 0, desktop)));
                }
            },
            Qt::QueuedConnection);
    });
}

std::string TForm1::explorerFolder() const {
    ui::TRvFolderTreeView* tree = folderTree(*this);
    if (tree == nullptr || tree->Directory().isEmpty()) {
        return profileState_.settings.ExplorerPath;
    }
    // A selected file stands for the folder it lies in. The tree knows which it is: nothing on
    // the disk is looked at.
    const bool file =
        tree->folderModel().kindOf(tree->currentIndex()) == ui::FolderTreeModel::Kind::AudioFile &&
        tree->folderModel().pathOf(tree->currentIndex()) == tree->Directory();
    const QFileInfo selected(tree->Directory());
    return (file ? selected.absolutePath() : selected.absoluteFilePath()).toStdString();
}

}  // namespace noctiva::app
