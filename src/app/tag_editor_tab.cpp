#include "app/tag_editor_tab.hpp"

#include <QTabWidget>

namespace noctiva::app {

QWidget* tagEditorTab(QTabWidget* tabs) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsTagEditor"));
    return page;
}

}  // namespace noctiva::app
