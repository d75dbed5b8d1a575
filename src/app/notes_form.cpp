#include "app/notes_form.hpp"

#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "base/atomic_file.hpp"
#include "config/notes_file.hpp"
#include "ui/ws_pos_save.hpp"

namespace noctiva::app {

TNotesFrm::TNotesFrm(Boxes& boxes, QWidget* owner, const QString& organisation)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      boxes_(boxes),
      memo_(new QPlainTextEdit(this)),
      fontItem_(new QAction(QStringLiteral("Шрифт..."), memo_)),
      noAutoReadItem_(new QAction(QStringLiteral("Не читать описания автоматически"), memo_)),
      posSave_(nullptr) {
    setObjectName(QStringLiteral("NotesFrm"));
    setWindowTitle(QStringLiteral("Notes"));
    setAccessibleName(QStringLiteral("Notes"));
    resize(240, 180);
    // Notes that pop up with a selected track must not take the keys from the lists: the
    // player's keys would be typed into the memo. A click on the window activates it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setAccessibleName(QStringLiteral("Описание трека"));

    fontItem_->setObjectName(QStringLiteral("N1"));
    connect(fontItem_, &QAction::triggered, this, &TNotesFrm::N1Click);
    auto* separator = new QAction(memo_);
    separator->setSeparator(true);
    noAutoReadItem_->setObjectName(QStringLiteral("N3"));
    noAutoReadItem_->setCheckable(true);
    memo_->setContextMenuPolicy(Qt::ActionsContextMenu);
    memo_->addActions({fontItem_, separator, noAutoReadItem_});

    // Made after the window has its first size, so nothing of the building is stored.
    posSave_ = new ui::TWsPosSave(this, organisation);
}

TNotesFrm::~TNotesFrm() = default;

void TNotesFrm::placeBeside(const QWidget& owner) {
    const QRect outer = owner.frameGeometry();
    // Until the window has been shown its frame is unknown; the owner's frame is the best guess
    // of the frame the window manager will draw.
    int ownWidth = frameGeometry().width();
    if (ownWidth == width()) {
        ownWidth += outer.width() - owner.width();
    }
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    move(outer.left() + outer.width() - ownWidth - 1, outer.top() + caption + 1);
}

void TNotesFrm::setVisible(bool visible) {
    // The main window's frame is known only once it is on screen: the first showing places the
    // window again (a stored place then replaces it).
    if (visible && !placedOnScreen_ && parentWidget() != nullptr) {
        placedOnScreen_ = true;
        placeBeside(*parentWidget());
    }
    QWidget::setVisible(visible);
}

bool TNotesFrm::noAutoRead() const {
    return noAutoReadItem_->isChecked();
}

void TNotesFrm::setNoAutoRead(bool on) {
    noAutoReadItem_->setChecked(on);
}

QFont TNotesFrm::memoFont() const {
    return memo_->font();
}

void TNotesFrm::setMemoFont(const QFont& font) {
    memo_->setFont(font);
}

std::vector<std::string> TNotesFrm::memoLines() const {
    std::vector<std::string> lines;
    const QString text = memo_->toPlainText();
    if (text.isEmpty()) {
        return lines;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

bool TNotesFrm::writeBack() {
    // Unchanged notes are not written again: the file already holds them.
    if (notesPath_.empty() || !memo_->document()->isModified()) {
        return true;
    }
    const base::WriteOutcome outcome = config::SaveNotes(notesPath_, memoLines());
    if (!outcome.ok()) {
        base::reportError(boxes_, outcome.error, notesPath_,
                          std::string("SaveNotes: ") + base::writeStepName(outcome.failedStep));
        return false;
    }
    memo_->document()->setModified(false);
    return true;
}

void TNotesFrm::LoadNotes(const std::string& path) {
    if (noAutoRead() || path == notesPath_) {
        return;
    }
    // What the operator typed is never dropped: when it cannot be stored the memo keeps it (and
    // stays tied to its own file) so it can be copied or stored again.
    if (!writeBack()) {
        return;
    }
    notesPath_ = path;
    std::vector<std::string> lines;
    if (config::ReadNotes(path, lines)) {
        QStringList text;
        for (const std::string& line : lines) {
            text.push_back(QString::fromStdString(line));
        }
        memo_->setPlainText(text.join(QLatin1Char('\n')));
        memo_->document()->setModified(false);
        show();
    } else {
        memo_->clear();
        memo_->document()->setModified(false);
    }
}

void TNotesFrm::toggle() {
    setVisible(!isVisible());
}

void TNotesFrm::N1Click() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, memo_->font(), this, QStringLiteral("Шрифт"));
    if (ok) {
        setMemoFont(font);
    }
}

void TNotesFrm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace noctiva::app
