// The settings dialog opened from the window; the music database link is restarted after it
// (form1_companions.cpp), since the default database may have changed.
#include "app/device_page.hpp"
#include "app/form1.hpp"
#include "app/loudness_page.hpp"
#include "app/settings_dialog.hpp"
#include "app/streaming_page.hpp"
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
        auto* devices = new DevicePage(dataFolder_, &deviceSwitcher(), *boxes_);
        devices->load();
        dialog.addPage(devices, QStringLiteral("Устройства"));
        connect(&dialog, &QDialog::accepted, devices, [devices] { devices->save(); });
        // The stream and the air logger, restarted with what was saved.
        auto* streaming = new StreamingPage(dataFolder_, *boxes_);
        streaming->load();
        dialog.addPage(streaming, QStringLiteral("Вещание"));
        dialog.addCheck([streaming] { return streaming->check(); });
        connect(&dialog, &QDialog::accepted, streaming, [streaming] { streaming->save(); });
        connect(streaming, &StreamingPage::saved, this, &TForm1::startAirOutputs);
        // Loudness levelling: kept in the profile, applied from the next track on.
        auto* loudness = new LoudnessPage(context_);
        loudness->load();
        dialog.addPage(loudness, QStringLiteral("Громкость"));
        connect(&dialog, &QDialog::accepted, loudness, [loudness] { loudness->save(); });
        addIntegrationPage(dialog);
        dialog.exec();
    }
    update();
    restartDatabaseLink();
}

}  // namespace noctiva::app
