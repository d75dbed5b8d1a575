/*
 * Builds a non-modal search dialog with one text field. Its "Найти далее" button hands the typed
 * text to findNext_. Closing it through the window frame or through done() calls closed_ first,
 * then the base class. Through the frame both paths can run for one close, since QDialog's close
 * handling itself calls reject and so done.
 */
#include "app/find_dialog.hpp"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace noctiva::app {

FindDialog::FindDialog(std::function<std::optional<int>(const QString&)> findNext,
                       std::function<void()> closed, QWidget* parent)
    : QDialog(parent), findNext_(std::move(findNext)), closed_(std::move(closed)) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Что:"), this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("FindText"));
    text_->setAccessibleName(QStringLiteral("Что искать"));
    label->setBuddy(text_);
    next_ = new QPushButton(QStringLiteral("Найти далее"), this);
    next_->setObjectName(QStringLiteral("FindNext"));
    // As the default button, it is pressed by Enter in the text field, so Enter searches for the
    // next match.
    next_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("FindCancel"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(next_, 0, 2);
    grid->addWidget(cancel, 1, 2);
    connect(next_, &QPushButton::clicked, this, &FindDialog::FindDialog1Find);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setModal(false);
}

QString FindDialog::findText() const {
    return text_->text();
}

void FindDialog::setFindText(const QString& text) {
    text_->setText(text);
}

void FindDialog::FindDialog1Find() {
    // The index findNext_ returns is not used here.
    findNext_(text_->text());
}

void FindDialog::closeEvent(QCloseEvent* event) {
    closed_();
    QDialog::closeEvent(event);
}

void FindDialog::done(int result) {
    // Cancel, Esc and reject all end up here, so these closes are reported as well.
    closed_();
    QDialog::done(result);
}

}  // namespace noctiva::app
