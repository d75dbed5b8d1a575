// The settings dialog opened from the window, and the restart of the music database link that
// follows it and every profile load.
#include "app/device_page.hpp"
#include "app/form1.hpp"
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
        auto* devices = new DevicePage(dataFolder_, &context_, *boxes_);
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
