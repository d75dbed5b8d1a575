#include "app/explorer_tab.hpp"

#include <QDir>
#include <QFileSystemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <string>

namespace noctiva::app {

QWidget* explorerTab(QTabWidget* tabs, std::function<void(const std::string&)> open) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsExplorer"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* model = new QFileSystemModel(page);
    model->setReadOnly(true);
    model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    const QString home = QDir::homePath();
    model->setRootPath(home);
    auto* tree = new QTreeView(page);
    tree->setObjectName(QStringLiteral("SHView"));
    tree->setModel(model);
    tree->setRootIndex(model->index(home));
    for (int column = 1; column < model->columnCount(); ++column) {
        tree->hideColumn(column);
    }
    tree->setHeaderHidden(true);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAccessibleName(QStringLiteral("Проводник"));
    QObject::connect(tree, &QTreeView::doubleClicked, page,
                     [model, open = std::move(open)](const QModelIndex& index) {
                         if (!model->isDir(index)) {
                             open(model->filePath(index).toStdString());
                         }
                     });
    layout->addWidget(tree);
    return page;
}

}  // namespace noctiva::app
