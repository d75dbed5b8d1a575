// The jingle slots on the window: the "Джинглы" menu and the tool-bar buttons named after their
// slots, a small window for every jingle the core plays, and the jingle list editor.
#include <QScreen>
#include <QToolBar>

#include "app/form1.hpp"
#include "app/jingle_list_dialog.hpp"
#include "app/jingle_window.hpp"
#include "automation/jingle_player.hpp"

namespace noctiva::app {

namespace {

void stackBelow(QWidget& window, const QWidget& previous) {
    // Every jingle fired in a row keeps its window, and so its cancel button and volume, in
    // reach: each new window goes right under the newest one, and starts again at the top of the
    // screen when it would leave the screen.
    QPoint target = previous.pos() + QPoint(0, previous.frameGeometry().height());
    if (const QScreen* screen = previous.screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(QRect(target, window.frameGeometry().size()))) {
            target = QPoint(previous.pos().x(), area.top());
        }
    }
    window.move(target);
}

}  // namespace

void TForm1::N30Click() {
    // Each time a new editor, showing the slots as they are now.
    auto* editor = new TfrmJinList(
        *playout_, dataFolder_, *boxes_, [this] { refreshJingleCaptions(); }, this);
    editor->show();
}

void TForm1::refreshJingleCaptions() {
    for (std::size_t k = 0; k < jingles_.size(); ++k) {
        QAction* action = jingles_[k];
        const QString number = QString::number(static_cast<int>(k) + 1);
        const QString path = QString::fromStdString(playout_->JingleSlots[k + 1]);
        // "&" in a path is a character of the path, not a menu accelerator.
        QString escaped = path;
        escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(number + QLatin1Char(' ') + escaped);
        // The tool button shows its image only; its hint names the file it plays.
        const QString hint = path.isEmpty() ? QStringLiteral("Джингл %1").arg(number) : path;
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (QWidget* button = ToolBar1_ != nullptr ? ToolBar1_->widgetForAction(action) : nullptr) {
            button->setAccessibleName(hint);
        }
    }
}

void TForm1::jingleStarted(automation::JinglePlayer& player) {
    // The newest window still on screen, which the new one is stacked under.
    TfrmJinPlay* previous = nullptr;
    for (TfrmJinPlay* open : findChildren<TfrmJinPlay*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            previous = open;
        }
    }
    // The main window's keys work from the jingle window too: digits fire further jingles.
    auto* window = new TfrmJinPlay(
        *playout_, player, [this](QKeyEvent* event) { return !closing_ && FormKeyPress(event); },
        this);
    window->show();
    if (previous != nullptr) {
        stackBelow(*window, *previous);
    }
}

void TForm1::jingleClosed(const automation::JinglePlayer& player) {
    for (TfrmJinPlay* window : findChildren<TfrmJinPlay*>(Qt::FindDirectChildrenOnly)) {
        if (window->player() == &player) {
            window->playerClosed();
        }
    }
}

}  // namespace noctiva::app
