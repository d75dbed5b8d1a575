// The devices the player opened at start against those "system.ini" names, and the switcher
// that moves the sound to others while it plays.
#include "app/device_switcher.hpp"
#include "app/form1.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

DeviceSwitcher& TForm1::deviceSwitcher() {
    if (!deviceSwitcher_) {
        deviceSwitcher_ = std::make_unique<DeviceSwitcher>(context_, *boxes_);
    }
    return *deviceSwitcher_;
}

// A chosen device that has gone away (unplugged, or a sound server that no longer has it) gave
// way to the system default at start; the operator learns it here, without a box to dismiss,
// since the programme plays on.
void TForm1::reportDeviceFallback() {
    if (!deviceOk_ || context_.Options().backend != audio::Backend::PortAudio) {
        return;
    }
    audio::AudioSystem& audio = context_.Audio();
    QStringList notes;
    const std::string& output = context_.Settings().OutputDevice;
    if (!output.empty() && audio.outputDeviceId() != output) {
        notes << QStringLiteral(
                     "Устройство вывода «%1» не найдено, звук идёт на устройство по "
                     "умолчанию")
                     .arg(QString::fromStdString(output));
    }
    const std::string& input = context_.Settings().InputDevice;
    if (!input.empty() && context_.HasLineIn() && audio.recordDeviceId() != input) {
        notes << QStringLiteral("Линейный вход «%1» не найден, записывается вход по умолчанию")
                     .arg(QString::fromStdString(input));
    }
    if (!notes.isEmpty()) {
        StatusBar1_->setPanelText(0, notes.join(QStringLiteral("; ")));
        StatusBar1_->panelLabel(0)->setToolTip(notes.join(QStringLiteral("\n")));
    }
}

}  // namespace noctiva::app
