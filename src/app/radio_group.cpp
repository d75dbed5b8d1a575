/*
 * RadioGroup wraps a QButtonGroup in which each button's id is its item index. So checkedId() is
 * itemIndex(), and idToggled supplies the index for itemIndexChanged. Only the checking toggle
 * emits, so moving from one item to another emits once, not twice.
 */
#include "app/radio_group.hpp"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace noctiva::app {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)), items_(items.size()) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    // Rows are rounded up: 7 items in 3 columns give 3 rows, and item 4 sits at row 1, column 1.
    // columns must be at least 1.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        // Items run down each column first, then on to the next column.
        grid->addWidget(button, i % rows, i / rows);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            emit itemIndexChanged(id);
        }
    });
}

int RadioGroup::itemIndex() const {
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // With no items there is nothing to clamp to.
    if (items_ == 0) {
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(items_) - 1);
    // A button that is already checked is left alone, so no toggle and no signal follow. Checking
    // another button unchecks the previous one through the exclusive group.
    if (QAbstractButton* button = group_->button(index); !button->isChecked()) {
        button->setChecked(true);
    }
}

}  // namespace noctiva::app
