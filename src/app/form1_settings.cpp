// The settings dialog opened from the window; the music database link is restarted after it
// (form1_companions.cpp), since the default database may have changed.
#include "app/device_page.hpp"
#include "app/form1.hpp"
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
        dialog.exec();
    }
    update();
    restartDatabaseLink();
}

}  // namespace noctiva::app
