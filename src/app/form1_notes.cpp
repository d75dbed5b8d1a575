// The tag editor tab and the notes window: both follow the lists, the notes also the entry that
// goes on air; the notes window is toggled by "Блокнот... (T)" and the T key.
#include "app/font_settings.hpp"
#include "app/form1.hpp"
#include "app/notes_form.hpp"
#include "app/tag_editor_tab.hpp"
#include "config/notes_file.hpp"
#include "ui/playlist_model.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

void TForm1::connectTagsAndNotes() {
    tagEditor_ = PageControl1_->findChild<TagEditorTab*>(QStringLiteral("tsTagEditor"));
    tagEditor_->bind(*boxes_, info_,
                     [this]() -> playlists::Playlist& { return lists_.currentList(); });

    notesFrm_ = new TNotesFrm(*boxes_, this, QStringLiteral("Mixtorra"));
    notesFrm_->placeBeside(*this);

    // A burst of list changes (a folder being added, a playlist loaded) reads the selected file
    // once, when the burst is over.
    tagRefresh_.setSingleShot(true);
    tagRefresh_.setInterval(0);
    connect(&tagRefresh_, &QTimer::timeout, this, [this] { tagEditor_->refresh(); });
    notesFollow_.setSingleShot(true);
    notesFollow_.setInterval(0);
    connect(&notesFollow_, &QTimer::timeout, this, &TForm1::loadSelectedNotes);

    connect(PageControl1_, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1_->currentWidget() == tagEditor_) {
            tagEditor_->refresh();
        }
    });
    for (ui::TWsListView* view : {LVMaster_, LVSlave_, rhelper_}) {
        // Rows and selection, not the on-air highlight moving: that changes no entry.
        connect(&view->listModel(), &ui::PlaylistModel::playlistSelectionChanged, this,
                &TForm1::followListChange);
    }
}

void TForm1::followListChange() {
    if (closing_) {
        return;
    }
    if (PageControl1_->currentWidget() == tagEditor_) {
        tagRefresh_.start();
    }
    if (lists_.master().firstSelected() >= 0) {
        notesFollow_.start();
    }
}

void TForm1::loadSelectedNotes() {
    const playlists::Playlist& master = lists_.master();
    const int selected = master.firstSelected();
    if (selected >= 0) {
        notesFrm_->LoadNotes(config::NotesFilePath(dataFolder_, master.fields(selected).FileName));
    }
}

void TForm1::notesFileChanged(const std::string& path) {
    notesFrm_->LoadNotes(path);
}

void TForm1::N49Click() {
    notesFrm_->toggle();
}

void TForm1::applyNotesProfile() {
    notesFrm_->setNoAutoRead(profileState_.settings.Options.NotesReadTag);
    notesFrm_->setMemoFont(fontFromSettings(profileState_.settings.NotesFont, notesFrm_->font()));
}

void TForm1::captureNotesProfile() {
    // What was typed for the notes on show is kept when the profile is saved, and so when the
    // program closes, not only when another entry's notes are loaded.
    notesFrm_->writeBack();
    profileState_.settings.Options.NotesReadTag = notesFrm_->noAutoRead();
    if (!profileState_.settings.NotesFont.Name.empty() ||
        notesFrm_->memoFont() != notesFrm_->font()) {
        profileState_.settings.NotesFont =
            settingsFromFont(notesFrm_->memoFont(), profileState_.settings.NotesFont);
    }
}

}  // namespace noctiva::app
