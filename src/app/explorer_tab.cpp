/*
 * Builds the explorer page: a folder tree in a layout with 2-pixel margins. A double-click passes
 * the path to hooks.open, and a listing failure passes its message to hooks.unreadable. Each hook
 * is moved into its own connection, which ends with the page or the tree.
 */
#include "app/explorer_tab.hpp"

#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "ui/sh_view.hpp"

namespace noctiva::app {

QWidget* explorerTab(QTabWidget* tabs, ExplorerHooks hooks) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsExplorer"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tree = new ui::TRvFolderTreeView(page);
    tree->setObjectName(QStringLiteral("SHView"));
    tree->setAccessibleName(QStringLiteral("Проводник"));
    QObject::connect(
        tree, &ui::TRvFolderTreeView::DblClick, page,
        [open = std::move(hooks.open)](const QString& path) { open(path.toStdString()); });
    // Queued: the box is shown from the event loop, never inside the tree's own handling.
    QObject::connect(
        tree, &ui::TRvFolderTreeView::listingFailed, page,
        [unreadable = std::move(hooks.unreadable)](const QString& message) {
            unreadable(message.toStdString());
        },
        Qt::QueuedConnection);
    layout->addWidget(tree);
    return page;
}

}  // namespace noctiva::app
