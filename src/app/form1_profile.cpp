// The profile: loaded once the window is up, saved when it closes, and the menu of profiles.
#include <QFont>

#include "app/form1.hpp"
#include "automation/profile_apply.hpp"
#include "automation/profile_capture.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

namespace {

QFont listFont(const config::FontSettings& stored, const QFont& base) {
    QFont font = base;
    if (!stored.Name.empty()) {
        font.setFamily(QString::fromStdString(stored.Name));
    }
    if (stored.Size > 0) {
        font.setPointSize(stored.Size);
    }
    font.setBold((stored.Style & 2) != 0);
    font.setItalic((stored.Style & 4) != 0);
    font.setUnderline((stored.Style & 8) != 0);
    font.setStrikeOut((stored.Style & 16) != 0);
    return font;
}

}  // namespace

void TForm1::LoadProfile(const std::string& path) {
    config::ProfileState state;
    state.settings = profileState_.settings;
    const config::LoadProfileResult result = profiles_.LoadProfile(path, state);
    const automation::ApplyProfileResult applied =
        automation::ApplyProfile(state.settings, state.schedule, *playout_);
    profileState_ = std::move(state);
    if (!applied.badScheduleRows.empty()) {
        std::string rows;
        for (const int row : applied.badScheduleRows) {
            rows += (rows.empty() ? "" : ", ") + std::to_string(row + 1);
        }
        boxes_->showMessage(
            "В строках расписания " + rows + " не читается дата или время: они не сработают.",
            "Расписание", base::MessageIcon::Warning);
    }
    if (!applied.clampedValues.empty()) {
        // Values out of their controls' ranges were brought into range; the operator hears of it
        // once, at the load, and the next save stores the corrected values.
        std::string lines;
        for (const std::string& line : applied.clampedValues) {
            lines += line + "\n";
        }
        boxes_->showMessage("Значения профиля вне допустимых пределов исправлены:\n" + lines,
                            "Профиль", base::MessageIcon::Warning);
    }

    {
        const QSignalBlocker a(cbCenterList_);
        cbCenterList_->setChecked(playout_->CenterList);
    }
    updateSwitchButtons();
    if (!profileState_.settings.Font.Name.empty()) {
        const QFont font = listFont(profileState_.settings.Font, LVMaster_->font());
        LVMaster_->setFont(font);
        LVSlave_->setFont(font);
    }
    if (refreshSideTabs_) {
        refreshSideTabs_();
    }
    showExplorerFolder(profileState_.settings.ExplorerPath);
    refreshRecentMenu();
    if (!result.playlistFile.empty()) {
        lists_.LoadPlaylistIntoList(result.playlistFile);
    }
    refreshCount();
    showFileName();
    updateActions();
}

void TForm1::SaveProfile(const std::string& path) {
    profileState_.settings = automation::CaptureProfile(*playout_, profileState_.settings);
    profileState_.settings.ExplorerPath = explorerFolder();
    profileState_.schedule = playout_->TimeTable.Rows;
    const std::vector<playlists::PlaylistEntry> master = lists_.master().entries();
    profiles_.SaveProfile(path, profileState_, master);
    if (!closing_) {
        rebuildProfileMenu();
    }
}

void TForm1::rebuildProfileMenu() {
    profileMenu_->clear();
    for (const config::ProfileSlot& slot : profiles_.RebuildProfileMenu()) {
        QAction* item = profileMenu_->addAction(QString::fromStdString(slot.caption));
        const std::string profile = slot.path;
        connect(item, &QAction::triggered, this, [this, profile] {
            lists_.setCurrentList(playlists::ListId::Master);
            pcPlaylist_->setCurrentIndex(0);
            LoadProfile(profile);
        });
    }
}

}  // namespace noctiva::app
