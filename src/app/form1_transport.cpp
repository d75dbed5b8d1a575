// The transport row, the sliders, the switches and the keys of the window.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/air_keys.hpp"
#include "app/debug_window.hpp"
#include "app/form1.hpp"
#include "ui/t_bar.hpp"
#include "ui/ws_list_view.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

// Wires the transport actions, the list's double-click, the volume and position bars and the four
// switch buttons to the playout core. After each switch handler, all the switches are re-read from
// the core, so the buttons show the core's state rather than only the click.
void TForm1::connectTransport() {
    connect(aPlay_, &QAction::triggered, this, &TForm1::aPlayExecute);
    connect(aPause_, &QAction::triggered, this, [this] { playout_->aPause(); });
    connect(aStop_, &QAction::triggered, this, [this] { playout_->aStop(); });
    // Next and previous move from the entry on air; with none they do nothing.
    connect(aNextTrack_, &QAction::triggered, this, [this] {
        if (lists_.master().highlighted() != -1) {
            playout_->aNextTrack();
        }
    });
    connect(aPrevTrack_, &QAction::triggered, this, [this] {
        if (lists_.master().highlighted() != -1) {
            playout_->aPrevTrack();
        }
    });
    // With no sound device, a double-click goes through aPlayExecute, which only shows the
    // warning, and never reaches the core.
    connect(LVMaster_, &ui::TWsListView::rowDoubleClicked, this, [this](int row) {
        if (!deviceOk_) {
            aPlayExecute();
            return;
        }
        playout_->LVMasterDblClick(row);
    });
    connect(tbVolume_, &QSlider::valueChanged, this, &TForm1::tbVolumeChange);
    // The core is told while the bar is being held. On release it seeks first and ends the hold
    // only after that.
    connect(TBar1_, &ui::TTBar::holdStarted, this, [this] { playout_->PositionBarHeld(true); });
    connect(TBar1_, &ui::TTBar::positionChosen, this, [this](int value) {
        playout_->SeekToBar(value);
        playout_->PositionBarHeld(false);
    });
    connect(btRepeat_, &QToolButton::clicked, this, [this](bool down) {
        playout_->SetRepeat(down);
        updateSwitchButtons();
    });
    connect(btBreak_, &QToolButton::clicked, this, [this](bool down) {
        playout_->SetBreak(down);
        updateSwitchButtons();
    });
    connect(btShuffle_, &QToolButton::clicked, this, [this](bool down) {
        playout_->SetShuffle(down);
        updateSwitchButtons();
    });
    connect(btRepeatList_, &QToolButton::clicked, this, [this](bool down) {
        playout_->SetRepeatList(down);
        updateSwitchButtons();
    });
}

// Play is refused with a warning box when no sound device is working; otherwise the core's own
// play action runs.
void TForm1::aPlayExecute() {
    if (!deviceOk_) {
        boxes_->showMessage(
            "Звуковое устройство недоступно: воспроизведение невозможно, ничего не будет "
            "слышно.\r\nПроверьте, что устройство подключено и не занято другой программой, и "
            "перезапустите плеер.",
            "Noctiva", base::MessageIcon::Warning);
        return;
    }
    playout_->aPlay();
}

// The volume reaches the core only while a device works, but the status panel shows it either way;
// a slider at 75 shows "Volume: 75%".
void TForm1::tbVolumeChange(int position) {
    if (deviceOk_) {
        playout_->SetMasterVolume(position);
    }
    StatusBar1_->setPanelText(0, QStringLiteral("Volume: %1%").arg(position));
}

// Each button is set from the core with its signals blocked, so nothing connected to them runs
// while they only mirror the core.
void TForm1::updateSwitchButtons() {
    const QSignalBlocker a(btRepeat_);
    const QSignalBlocker b(btBreak_);
    const QSignalBlocker c(btShuffle_);
    const QSignalBlocker d(btRepeatList_);
    btRepeat_->setChecked(playout_->btRepeat());
    btBreak_->setChecked(playout_->btBreak());
    btShuffle_->setChecked(playout_->btShuffle());
    btRepeatList_->setChecked(playout_->btRepeatList());
    const QSignalBlocker e(brOneTrack_);
    brOneTrack_->setChecked(playout_->brOneTrack);
}

// Toggles the core's time display, then hands focus back to the current list so that keys keep
// reaching it.
void TForm1::edToEndClick() {
    playout_->ToggleTimeShowType();
    if (ui::TWsListView* view = currentView()) {
        view->setFocus();
    }
}

// Brings the entry on air into view in Master, and with AutoupdateTag also makes it the only
// selected row. Nothing happens when no row is highlighted (-1).
void TForm1::edArtistClick() {
    playlists::Playlist& master = lists_.master();
    const int h = master.highlighted();
    if (h == -1) {
        return;
    }
    if (playout_->AutoupdateTag) {
        master.selectOnly(h);
    }
    LVMaster_->centerRow(h);
}

// Returns true when the key was used and must go no further. Only Ctrl, Alt, Shift and Meta count,
// so state bits such as the keypad flag do not spoil a match.
bool TForm1::FormKeyPress(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                             Qt::ShiftModifier | Qt::MetaModifier);
    // Ctrl+D, exactly Ctrl held: the debug window.
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_D) {
        dbgFrm_->setVisible(!dbgFrm_->isVisible());
        if (dbgFrm_->isVisible()) {
            dbgFrm_->refresh();
        }
        activateWindow();
        raise();
        return true;
    }
    // Delete in a list deletes its selected rows (the menu item has no shortcut of its own).
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Delete &&
        QApplication::focusWidget() == currentView()) {
        editDelete();
        return true;
    }
    // Escape sets cancelAdd_ but returns false, so the key still reaches the focused widget as
    // well.
    if (event->key() == Qt::Key_Escape) {
        cancelAdd_ = true;
        return false;
    }
    // The air keys act only where the operator works the air; elsewhere letters are typed.
    if ((mods & ~Qt::ShiftModifier) != 0 ||
        !airKeysReach(QApplication::focusWidget(),
                      {pcPlaylist_, lOnAir_->parentWidget(), TBar1_->parentWidget()})) {
        return false;
    }
    // Shift alone is allowed and the text is upper-cased, so p and P give the same key. Text of
    // any length other than one character is left alone.
    const QString text = event->text().toUpper();
    if (text.size() != 1) {
        return false;
    }
    const char32_t key = text.at(0).unicode();
    // Each Latin key is paired with the letter on the same physical key of the Russian layout, so
    // the air keys work in either layout.
    switch (key) {
        case U'P':
        case U'З':
            aPlayExecute();
            return true;
        case U'T':
        case U'Е':
            N49Click();
            return true;
        case U',':
        case U'Б':
        case U'<':
            // Steps by one within 0 to 100, so at 0 a ',' does nothing. setValue fires
            // valueChanged, which runs tbVolumeChange.
            if (tbVolume_->value() >= 1) {
                tbVolume_->setValue(tbVolume_->value() - 1);
            }
            return true;
        case U'.':
        case U'Ю':
        case U'>':
            if (tbVolume_->value() < 100) {
                tbVolume_->setValue(tbVolume_->value() + 1);
            }
            return true;
        default:
            break;
    }
    // Any other single character goes to the core's hot keys. The switches are re-read afterwards,
    // since a hot key may flip one of them.
    const bool handled = playout_->HotKey(key);
    updateSwitchButtons();
    // A jingle digit does nothing else: were it let through, the list's type-ahead would move
    // the selection to a row starting with that digit, and the next P would air that row.
    return handled || (key >= U'1' && key <= U'9');
}

// Keys are handled once, at the focused widget, or at the window itself when nothing has focus,
// and only for widgets inside this window.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !closing_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window sees the keys of its own widgets first; dialogs keep theirs.
        // Each key once: at the focused widget, where it arrives first.
        QWidget* focus = QApplication::focusWidget();
        const bool first = widget == focus || (focus == nullptr && widget == this);
        if (widget != nullptr && first && widget->window() == this) {
            if (FormKeyPress(static_cast<QKeyEvent*>(event))) {
                return true;
            }
        }
    }
    // A left-button release on the time field or on the on-air label acts as a click on it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == edToEnd_) {
            edToEndClick();
            return true;
        }
        if (watched == lOnAir_) {
            edArtistClick();
            return true;
        }
    }
    // Return or Enter on either of those two widgets does the same as a click.
    if (event->type() == QEvent::KeyPress && (watched == edToEnd_ || watched == lOnAir_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            watched == edToEnd_ ? edToEndClick() : edArtistClick();
            return true;
        }
    }
    // Every event not consumed above goes on to the base filter.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace noctiva::app
