// The settings dialog opened from the window, and the restart of the music database link that
// follows it and every profile load.
#include "app/device_page.hpp"
#include "app/form1.hpp"
#include "app/loudness_page.hpp"
#include "app/settings_dialog.hpp"
#include "config/output_settings.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::app {

void TForm1::aSettingsExecute() {
    SettingsTargets targets{*playout_,
                            profileState_.settings.Options.DefVault,
                            context_,
                            config::systemIniPath(dataFolder_),
                            *boxes_,
                            options_.applyPriority
                                ? options_.applyPriority
                                : std::function<int(int)>(engine::ApplyPriority)};
    {
        TfrmSettings dialog(std::move(targets), this);
        // The devices are kept in "system.ini" too, and a new output takes over at once.
        auto* devices = new DevicePage(dataFolder_, &context_, *boxes_);
        devices->load();
        dialog.addPage(devices, QStringLiteral("Устройства"));
        connect(&dialog, &QDialog::accepted, devices, [devices] { devices->save(); });
        // Loudness levelling: kept in the profile, applied from the next track on.
        auto* loudness = new LoudnessPage(context_);
        loudness->load();
        dialog.addPage(loudness, QStringLiteral("Громкость"));
        connect(&dialog, &QDialog::accepted, loudness, [loudness] { loudness->save(); });
        dialog.exec();
    }
    update();
    restartDatabaseLink();
}

void TForm1::restartDatabaseLink() {
    // The link to the music database (its hidden instance started with the default database,
    // and the shared search area) is not built yet. This is where it is restarted: after every
    // profile load, existing file or not, and whenever the settings dialog closes, since the
    // default database may have changed.
}

}  // namespace noctiva::app
