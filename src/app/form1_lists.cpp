// The list commands as the window offers them: files, editing, the tab switch, the recent
// playlists, the find dialog and the list font.
#include <QFileDialog>
#include <QFontDialog>

#include "app/find_dialog.hpp"
#include "app/form1.hpp"
#include "ui/ws_list_view.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

namespace {

// Shared by Open, Save As and Insert Playlist, so all three offer the same .m3u and .m3u8 files.
const QString kM3uFilter = QStringLiteral("M3U Playlist (*.m3u *.m3u8)");

// toStdString produces UTF-8, so paths with non-ASCII characters reach lists_ as UTF-8 bytes.
std::string localPath(const QString& path) {
    return path.toStdString();
}

}  // namespace

// Uses the views and actions created by buildLayout, so it must run after it.
void TForm1::connectLists() {
    connect(pcPlaylist_, &QTabWidget::currentChanged, this, &TForm1::pcPlaylistChange);
    connect(aNew_, &QAction::triggered, this, &TForm1::aNewExecute);
    connect(aOpen_, &QAction::triggered, this, &TForm1::aOpenExecute);
    connect(aSave_, &QAction::triggered, this, &TForm1::aSaveExecute);
    connect(aSaveAs_, &QAction::triggered, this, &TForm1::aSaveAsExecute);
    connect(aEditCut_, &QAction::triggered, this, &TForm1::editCut);
    // Copy and Select All change no rows, so they only refresh the actions; Paste, Undo and the
    // other edits also go through afterEdit, which recounts.
    connect(aEditCopy_, &QAction::triggered, this, [this] {
        lists_.editCopy();
        updateActions();
    });
    connect(aEditPaste_, &QAction::triggered, this, [this] {
        lists_.editPaste();
        afterEdit();
    });
    connect(aEditDel_, &QAction::triggered, this, &TForm1::editDelete);
    connect(aEditDelAll_, &QAction::triggered, this, &TForm1::editDeleteAll);
    connect(aEditUndo_, &QAction::triggered, this, [this] {
        lists_.editUndo();
        afterEdit();
    });
    connect(aSelectAll_, &QAction::triggered, this, [this] {
        lists_.editSelectAll();
        updateActions();
    });
    connect(aAddFile_, &QAction::triggered, this, &TForm1::N25Click);
    connect(aInsertPlaylist_, &QAction::triggered, this, &TForm1::N47Click);
    connect(aFind_, &QAction::triggered, this, &TForm1::N27Click);
    connect(SlaveToMaster_, &QAction::triggered, this, [this] {
        lists_.slaveToMaster();
        afterEdit();
    });
    // The hidden scratch view is wired like the two visible lists; the find-results view is not
    // included here.
    for (ui::TWsListView* view : {LVMaster_, LVSlave_, rhelper_}) {
        connect(view, &ui::TWsListView::OnMyEndDrag, this, [this] {
            lists_.dragMoveEnded();
            afterEdit();
        });
        connect(view, &ui::TWsListView::focusChanged, this, [this] { updateActions(); });
        ui::PlaylistModel* model = &view->listModel();
        // refreshCount recounts the current list, whichever of the three models sent the signal.
        connect(model, &QAbstractItemModel::modelReset, this, &TForm1::refreshCount);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TForm1::refreshCount);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TForm1::refreshCount);
        connect(model, &QAbstractItemModel::dataChanged, this, &TForm1::refreshCount);
        connect(model, &ui::PlaylistModel::playlistSelectionChanged, this,
                [this] { updateActions(); });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { updateActions(); });
        // The lists' keys reach the window through its application-wide filter; a filter of
        // their own would hand every key the window leaves unused (the digits) over twice.
    }
}

// Slave gives LVSlave_, and any other id gives LVMaster_.
ui::TWsListView* TForm1::currentView() const {
    return lists_.currentListId() == playlists::ListId::Slave ? LVSlave_ : LVMaster_;
}

// The null check covers calls made before buildLayout has created the views.
bool TForm1::currentListHasFocus() const {
    const ui::TWsListView* view = currentView();
    return view != nullptr && view->hasFocus();
}

// Tab 1 is Slave and any other index is Master, following the addTab order in buildPlaylists. The
// Slave-to-Master action is shown only on the Slave tab.
void TForm1::pcPlaylistChange(int tab) {
    lists_.setCurrentList(tab == 1 ? playlists::ListId::Slave : playlists::ListId::Master);
    SlaveToMaster_->setVisible(tab == 1);
    showFileName();
    refreshCount();
    updateActions();
}

void TForm1::afterEdit() {
    refreshCount();
    updateActions();
}

void TForm1::refreshCount() {
    // The guard allows calls before buildPlaylists has created Panel2_.
    if (Panel2_ != nullptr) {
        Panel2_->setText(
            QString::fromStdString(playlists::PlaylistSet::countText(lists_.currentList())));
    }
}

void TForm1::showFileName() {
    // Replaces panel 2's start-up text; a current file name "a.m3u" shows as "File: a.m3u".
    StatusBar1_->setPanelText(
        2, QStringLiteral("File: %1").arg(QString::fromStdString(lists_.currentFileName())));
}

void TForm1::editDelete() {
    lists_.editDelete();
    afterEdit();
}

void TForm1::editCut() {
    lists_.editCut();
    afterEdit();
}

void TForm1::editDeleteAll() {
    lists_.editDeleteAll();
    afterEdit();
}

void TForm1::aNewExecute() {
    // True only when Master is the current list, playout is on air, and the track on air does not
    // come from outside the list.
    const bool masterOnAir = lists_.currentListId() == playlists::ListId::Master &&
                             playout_->OnAir() && !playout_->OnAirOffList();
    // An empty Master ends the air after the track on air: that is asked, never done by a slip.
    if (masterOnAir && !boxes_->askYesNo("Идёт эфир из этого плейлиста. Очистить Master? Эфир "
                                         "закончится после текущего трека.",
                                         "Вопрос")) {
        return;
    }
    // Yes saves first through aSaveExecute, which opens Save As for an unnamed list. No discards
    // the list. Cancel returns with nothing changed.
    const Answer answer = boxes_->askYesNoCancel("Сохранить текущий плейлист?", "Вопрос");
    if (answer == Answer::Cancel) {
        return;
    }
    if (answer == Answer::Yes) {
        aSaveExecute();
    }
    lists_.newPlaylist();
    refreshCount();
    showFileName();
    updateActions();
}

// An accepted path is added to the history, the history is reloaded from its file, the recent menu
// is rebuilt, and then the list is opened. The early return skips the refresh below, because
// openPlaylist does its own.
void TForm1::aOpenExecute() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть плейлист"),
                                                      QString(), kM3uFilter);
    if (!path.isEmpty()) {
        const std::string p = localPath(path);
        profileState_.history.AddToHistory(p, profiles_.historyFile(), *boxes_);
        profileState_.history.LoadHistory(profiles_.historyFile());
        refreshRecentMenu();
        openPlaylist(p);
        return;
    }
    showFileName();
    afterEdit();
}

void TForm1::openPlaylist(const std::string& path) {
    // Which list is current is read before the file is loaded into it.
    const bool intoMaster = lists_.currentListId() == playlists::ListId::Master;
    lists_.openPlaylistFile(path);
    if (intoMaster) {
        // The track on air plays out and the opened list follows it.
        playout_->MasterReplacedOnAir();
    }
    showFileName();
    afterEdit();
}

void TForm1::aSaveExecute() {
    // A named list is written back to its own file; an unnamed one goes to Save As.
    if (lists_.currentListNamed()) {
        lists_.WriteM3u(lists_.currentFileName());
        showFileName();
    } else {
        aSaveAsExecute();
    }
}

void TForm1::aSaveAsExecute() {
    QFileDialog dialog(this, QStringLiteral("Сохранить плейлист как"), QString(), kM3uFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension, such as "news", is saved as "news.m3u".
    dialog.setDefaultSuffix(QStringLiteral("m3u"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        lists_.saveCurrentAs(localPath(dialog.selectedFiles().constFirst()));
    }
    // Runs whether the dialog was accepted or cancelled.
    showFileName();
}

void TForm1::N25Click() {
    // The insert index is set to -1 before the chooser opens. A cancelled chooser hands
    // addChosenFiles an empty vector.
    lists_.setInsertIndex(-1);
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Добавить файл"), QString(),
        QStringLiteral("mp3/wav/ogg/wma (*.mp3 *.wav *.ogg *.wma);;LineIn (line.in)"));
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& f : files) {
        paths.push_back(localPath(f));
    }
    lists_.addChosenFiles(paths);
    afterEdit();
}

void TForm1::N47Click() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Вставить плейлист"),
                                                      QString(), kM3uFilter);
    // A cancelled chooser only renumbers the current list; a chosen file is inserted into it.
    if (path.isEmpty()) {
        lists_.RenumberList();
    } else {
        lists_.insertPlaylist(localPath(path));
    }
    afterEdit();
}

void TForm1::N27Click() {
    // The dialog is made once, parented to the window, and then reused. show, raise and
    // activateWindow bring it to the front even when it is already open.
    if (findDialog_ == nullptr) {
        findDialog_ = new FindDialog(
            [this](const QString& text) {
                // A found row is scrolled into view in the current list, and the optional index
                // goes back to the dialog.
                const std::optional<int> found = lists_.findNext(text.toStdString());
                if (found) {
                    currentView()->scrollTo(currentView()->model()->index(*found, 0));
                }
                updateActions();
                return found;
            },
            [this] { lists_.findClosed(); }, this);
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

// k indexes the history entries; any k outside them does nothing. For example, with 3 entries, k =
// 3 returns at once.
void TForm1::h9Click(int k) {
    const std::vector<std::string>& entries = profileState_.history.entries();
    if (k < 0 || static_cast<std::size_t>(k) >= entries.size()) {
        return;
    }
    openPlaylist(entries[static_cast<std::size_t>(k)]);
}

// history_ is a fixed set of menu actions. Entry k gets a caption numbered k + 1, and actions with
// no entry are hidden. With 5 actions and 2 entries, actions 0 and 1 show as 1 and 2, and actions
// 2 to 4 are hidden. Entries beyond the last action are not shown.
void TForm1::refreshRecentMenu() {
    const std::vector<std::string>& entries = profileState_.history.entries();
    for (std::size_t k = 0; k < history_.size(); ++k) {
        QAction* item = history_[k];
        if (k < entries.size()) {
            item->setText(QString::fromStdString(
                playlists::recentItemCaption(static_cast<int>(k) + 1, entries[k])));
            item->setVisible(true);
        } else {
            item->setVisible(false);
        }
    }
}

void TForm1::N21Click() {
    bool ok = false;
    // The dialog starts from the current list's font; on cancel nothing changes.
    const QFont font =
        QFontDialog::getFont(&ok, currentView()->font(), this, QStringLiteral("Шрифт"));
    if (!ok) {
        return;
    }
    for (ui::TWsListView* view : {LVMaster_, LVSlave_}) {
        view->scrollToStart();
        view->setFont(font);
    }
    // Stored in the profile settings, from which LoadProfile applies the font to both lists when
    // Name is not empty.
    config::FontSettings& stored = profileState_.settings.Font;
    stored.Name = font.family().toStdString();
    stored.Size = font.pointSize();
    // The style is kept as bit flags: bold 2, italic 4, underline 8, strike-out 16. For example, a
    // bold italic font stores 2 | 4 = 6.
    stored.Style = (font.bold() ? 2 : 0) | (font.italic() ? 4 : 0) | (font.underline() ? 8 : 0) |
                   (font.strikeOut() ? 16 : 0);
}

}  // namespace noctiva::app
