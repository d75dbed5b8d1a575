/*
 * Edits one rotation rules file as plain text and writes it back only when parseRotation accepts
 * it. Saving parses the UTF-8 text first. A RulesError is shown in the red label under the editor,
 * and when the error carries a line number that line is selected. Text that parses is written with
 * writeFileAtomically to the path given at construction. The dialog is accepted only after the
 * write succeeds; a failed write names its failing step and keeps the dialog open.
 */
#include "companions/rotagen/program/rotation_editor.hpp"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "base/atomic_file.hpp"
#include "companions/rotagen/rotation.hpp"

namespace noctiva::companions::rotagen {

RotationEditor::RotationEditor(const QString& path, const QString& text, QWidget* parent)
    : QDialog(parent), path_(path) {
    setObjectName("RotationEditor");
    setWindowTitle("Ротация " + QFileInfo(path).completeBaseName());
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(text, this);
    edit_->setObjectName("mmRules");
    edit_->setAccessibleName("Правила ротации");
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(edit_);
    error_ = new QLabel(this);
    error_->setObjectName("lbRulesError");
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #b00000");
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText("Сохранить");
    buttons->button(QDialogButtonBox::Save)->setObjectName("btSaveRules");
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    // The Save button's accepted signal goes to save() rather than to accept(), so the dialog
    // closes only from inside save(), once the text has parsed and been written.
    connect(buttons, &QDialogButtonBox::accepted, this, &RotationEditor::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString RotationEditor::text() const {
    return edit_->toPlainText();
}

void RotationEditor::save() {
    const QByteArray utf8 = text().toUtf8();
    try {
        parseRotation(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    } catch (const RulesError& e) {
        error_->setText(QString::fromUtf8(e.what()));
        if (e.line() > 0) {
            const QTextBlock block = edit_->document()->findBlockByNumber(e.line() - 1);
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            edit_->setTextCursor(cursor);
        }
        edit_->setFocus();
        return;
    }
    // The same UTF-8 bytes that were parsed are written, so the saved file is exactly the text
    // that was checked.
    const base::WriteOutcome outcome = base::writeFileAtomically(
        path_.toStdString(),
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!outcome.ok()) {
        error_->setText(
            QString("Не удалось сохранить %1 (%2)")
                .arg(path_, QString::fromUtf8(base::writeStepName(outcome.failedStep))));
        return;
    }
    accept();
}

}  // namespace noctiva::companions::rotagen
