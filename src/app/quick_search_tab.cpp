/*
 * Builds the quick-search page: a text field, a combo choosing the field to search, a results
 * widget from the caller's factory, and a hidden status label. Each label is made the buddy of its
 * field. Nothing is connected here. The widgets carry object names so other code can find them,
 * and the page is parented to the tab widget and returned.
 */
#include "app/quick_search_tab.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>

namespace noctiva::app {

QWidget* quickSearchTab(QTabWidget* tabs, const std::function<QWidget*(QWidget*)>& makeResults) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsQuickSearch"));
    auto* grid = new QGridLayout(page);
    auto* findLabel = new QLabel(QStringLiteral("Найти:"), page);
    auto* edFindText = new QLineEdit(page);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    edFindText->setAccessibleName(QStringLiteral("Найти"));
    findLabel->setBuddy(edFindText);
    auto* indexLabel = new QLabel(QStringLiteral("Индекс:"), page);
    auto* cbFindIndex = new QComboBox(page);
    cbFindIndex->setObjectName(QStringLiteral("cbFindIndex"));
    // The item order fixes the indexes: 0 is the title and 6 the time. Any code reading
    // currentIndex depends on this order.
    cbFindIndex->addItems({QStringLiteral("Название"), QStringLiteral("Исполнитель"),
                           QStringLiteral("Альбом"), QStringLiteral("Год"), QStringLiteral("Жанр"),
                           QStringLiteral("Комментарий"), QStringLiteral("Время")});
    cbFindIndex->setAccessibleName(QStringLiteral("Индекс"));
    indexLabel->setBuddy(cbFindIndex);
    // The factory gets the page as parent; its widget spans both columns in row 2.
    QWidget* results = makeResults(page);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(edFindText, 0, 1);
    grid->addWidget(indexLabel, 1, 0);
    grid->addWidget(cbFindIndex, 1, 1);
    grid->addWidget(results, 2, 0, 1, 2);
    // Shown while the database answers from what it last read of an unreachable library, or
    // when it has not answered a keystroke within a second.
    auto* lbFindStatus = new QLabel(page);
    lbFindStatus->setObjectName(QStringLiteral("lbFindStatus"));
    lbFindStatus->setAccessibleName(QStringLiteral("Состояние поиска"));
    lbFindStatus->setWordWrap(true);
    lbFindStatus->hide();
    // Row 3, below the results, across both columns.
    grid->addWidget(lbFindStatus, 3, 0, 1, 2);
    return page;
}

}  // namespace noctiva::app
