// The profile: loaded once the window is up, saved when it closes, and the menu of profiles.
#include <QDir>
#include <QFileDialog>
#include <QFont>

#include "app/font_settings.hpp"
#include "app/form1.hpp"
#include "app/fx_dialog.hpp"
#include "app/schedule_formats.hpp"
#include "automation/profile_apply.hpp"
#include "automation/profile_capture.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

void TForm1::LoadProfile(const std::string& path) {
    config::ProfileState state;
    // Start from what is in force now: a missing file, and keys whose default is "as it is",
    // leave the current settings; a missing schedule file leaves the current schedule. At
    // start-up the built-in defaults are what is in force, and they are put in place even when
    // there is no default profile yet.
    const bool startup = !startupDone_;
    state.settings = startup ? profileState_.settings
                             : automation::CaptureProfile(*playout_, profileState_.settings);
    state.schedule = playout_->TimeTable.Rows;
    state.history = profileState_.history;
    const config::LoadProfileResult result = profiles_.LoadProfile(path, state);
    if (result.rejected && !startup) {
        // The operator was told; nothing of the damaged file is taken. (At start-up the
        // built-in defaults still go in place below.)
        return;
    }
    if (result.existed || startup) {
        applyLoadedProfile(state);
    }
    profileState_ = std::move(state);
    restartDatabaseLink();

    {
        const QSignalBlocker a(cbCenterList_);
        cbCenterList_->setChecked(playout_->CenterList);
    }
    updateSwitchButtons();
    refreshJingleCaptions();
    if (!profileState_.settings.Font.Name.empty()) {
        const QFont font = fontFromSettings(profileState_.settings.Font, LVMaster_->font());
        LVMaster_->setFont(font);
        LVSlave_->setFont(font);
    }
    applyNotesProfile();
    if (refreshSideTabs_) {
        refreshSideTabs_();
    }
    // An effects dialog left open shows the loaded effects, or its next move would put back the
    // old ones.
    for (TFXFrm* dialog : findChildren<TFXFrm*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible()) {
            dialog->FormShow();
        }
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

void TForm1::applyLoadedProfile(const config::ProfileState& state) {
    const automation::ApplyProfileResult applied =
        automation::ApplyProfile(state.settings, state.schedule, *playout_);
    if (!applied.badScheduleRows.empty()) {
        boxes_->showMessage(unreadableRowsText(applied.badScheduleRows), "Расписание",
                            base::MessageIcon::Warning);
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
}

void TForm1::SaveProfile(const std::string& path) {
    captureNotesProfile();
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
    int tag = 0;
    for (const config::ProfileSlot& slot : profiles_.RebuildProfileMenu()) {
        QAction* item = profileMenu_->addAction(QString::fromStdString(slot.caption));
        item->setData(++tag);
        const std::string profile = slot.path;
        connect(item, &QAction::triggered, this, [this, profile] {
            lists_.setCurrentList(playlists::ListId::Master);
            pcPlaylist_->setCurrentIndex(0);
            LoadProfile(profile);
        });
    }
    profileMenu_->menuAction()->setEnabled(tag > 0);
}

void TForm1::saveProfileClick() {
    if (profiles_.CurrentProfile() == "noname") {
        mSaveProfileAsClick();
    } else {
        SaveProfile(profiles_.CurrentProfile());
    }
}

void TForm1::mSaveProfileAsClick() {
    const QString folder = QString::fromStdString(profiles_.dataFolder() + "Profile");
    QDir().mkpath(folder);
    QFileDialog dialog(this, QStringLiteral("Сохранить профиль как"), folder,
                       QStringLiteral("Profile files (*.prf)"));
    dialog.setObjectName(QStringLiteral("SaveProfileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("prf"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        SaveProfile(dialog.selectedFiles().constFirst().toStdString());
    }
}

}  // namespace noctiva::app
