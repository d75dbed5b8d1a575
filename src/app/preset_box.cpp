/*
 * PresetBox ties an editable combo to a PresetStore for one preset kind. Changes to the combo's
 * text load the named preset through select(), except while quiet_ is set because the code itself
 * rewrites the text. save and remove write to the store and then relist. Loaded records reach the
 * owner through apply_, and the record to save comes from current_; both are set after
 * construction and may be empty.
 */
#include "app/preset_box.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace noctiva::app {

PresetBox::PresetBox(config::PresetStore& store, config::PresetKind kind,
                     base::UserMessages& messages, const PresetBoxNames& names, QWidget* parent)
    : QWidget(parent),
      store_(store),
      kind_(kind),
      messages_(messages),
      combo_(new QComboBox(this)),
      save_(new QPushButton(QStringLiteral("Save"), this)),
      del_(new QPushButton(QStringLiteral("Del"), this)) {
    combo_->setObjectName(QString::fromLatin1(names.combo));
    combo_->setEditable(true);
    // A typed name is a file name, not a new list item: Save adds it to the list.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setAccessibleName(QStringLiteral("Пресет"));
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    save_->setObjectName(QString::fromLatin1(names.save));
    save_->setAccessibleName(QStringLiteral("Сохранить пресет"));
    del_->setObjectName(QString::fromLatin1(names.del));
    del_->setAccessibleName(QStringLiteral("Удалить пресет"));
    for (QPushButton* button : {save_, del_}) {
        // Each button is as wide as its text plus 16 pixels, so the combo, with stretch 1, takes
        // the rest of the row.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(combo_, 1);
    row->addWidget(save_);
    row->addWidget(del_);

    // An editable combo emits this on every keystroke, so typing tries a load for each character;
    // select() ignores names that are not found.
    connect(combo_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!quiet_) {
            select(text);
        }
    });
    connect(save_, &QPushButton::clicked, this, &PresetBox::save);
    connect(del_, &QPushButton::clicked, this, &PresetBox::remove);
    relist();
}

void PresetBox::showName(const QString& name) {
    quiet_ = true;
    combo_->setEditText(name);
    quiet_ = false;
}

void PresetBox::relist() {
    // The text is kept before clear(), which would change it, and restored under quiet_ so
    // relisting loads nothing.
    const QString text = combo_->currentText();
    quiet_ = true;
    combo_->clear();
    for (const std::string& name : store_.list(kind_)) {
        combo_->addItem(QString::fromStdString(name));
    }
    combo_->setEditText(text);
    quiet_ = false;
}

void PresetBox::select(const QString& name) {
    const config::PresetStore::Read read = store_.read(kind_, name.toStdString());
    if (!read.found) {
        return;  // a partial or unknown name: nothing to load yet
    }
    // A preset that exists but fails its checks is reported, and apply_ is not called, so the
    // settings stay as they were.
    if (!read.problem.empty()) {
        messages_.showMessage(read.problem, "Error", base::MessageIcon::Error);
        return;
    }
    if (apply_) {
        apply_(read.bytes);
    }
    // Applying moves the controls, and each move marks the settings "Default"; the name of the
    // preset just loaded is what the combo shows.
    showName(name);
}

void PresetBox::save() {
    // Without a current_ supplier, Save does nothing. The typed text is the file name, and the
    // list is refreshed only when the store reports success.
    if (!current_) {
        return;
    }
    if (store_.save(kind_, combo_->currentText().toStdString(), current_())) {
        relist();
    }
}

void PresetBox::remove() {
    // The store's result is not checked: the list is refreshed and the text blanked either way.
    // Blanking goes through showName, so no load is triggered.
    store_.remove(kind_, combo_->currentText().toStdString());
    relist();
    showName({});
}

}  // namespace noctiva::app
