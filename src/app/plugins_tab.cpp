/*
 * Builds the plug-ins page as a placeholder: a list plus Add and Delete buttons, all created
 * disabled and with no signals connected. The page is parented to the tab widget and returned;
 * adding it as a tab is left to the caller.
 */
#include "app/plugins_tab.hpp"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace noctiva::app {

QWidget* pluginsTab(QTabWidget* tabs) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsPlugins"));
    auto* layout = new QVBoxLayout(page);
    auto* list = new QListWidget(page);
    list->setObjectName(QStringLiteral("lbPlugins"));
    list->setAccessibleName(QStringLiteral("Модули"));
    list->setEnabled(false);
    auto* add = new QPushButton(QStringLiteral("Add..."), page);
    auto* del = new QPushButton(QStringLiteral("Delete"), page);
    add->setEnabled(false);
    del->setEnabled(false);
    // Stretch factor 1 gives the list all the spare height, with the button row below it.
    layout->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(del);
    layout->addLayout(row);
    return page;
}

}  // namespace noctiva::app
