/*
 * Settings page for the output device, line input and output buffer, kept in the system ini file
 * under the data folder. load reads the file and the current device lists into the controls and
 * remembers what it read; save writes back only when a choice differs from that, then, given a
 * DeviceSwitcher, hands the new device ids to the audio context and switches only the devices that
 * changed. Combo items carry the device id as item data, and that id is what gets saved.
 */
#include "app/device_page.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "app/device_switcher.hpp"
#include "app/message_boxes.hpp"
#include "audio/devices.hpp"
#include "config/output_settings.hpp"
#include "engine/audio_context.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::app {

namespace {

// Non-default devices show their own name; the default entry shows a fixed label, with the current
// device's name in brackets when it has one.
QString itemText(const audio::DeviceInfo& device) {
    if (!device.isDefault) {
        return QString::fromStdString(device.name);
    }
    // The default names the device it is now, which the sound server may change later.
    return device.name.empty()
               ? QStringLiteral("По умолчанию")
               : QStringLiteral("По умолчанию (%1)").arg(QString::fromStdString(device.name));
}

}  // namespace

DevicePage::DevicePage(std::string dataFolder, DeviceSwitcher* devices, Boxes& boxes,
                       QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), devices_(devices), boxes_(boxes) {
    setObjectName(QStringLiteral("DevicePage"));
    auto* grid = new QGridLayout(this);

    auto* outputLabel = new QLabel(QStringLiteral("Устройство вывода:"), this);
    cbOutputDevice_ = new QComboBox(this);
    cbOutputDevice_->setObjectName(QStringLiteral("cbOutputDevice"));
    cbOutputDevice_->setAccessibleName(QStringLiteral("Устройство вывода"));
    outputLabel->setBuddy(cbOutputDevice_);

    auto* inputLabel = new QLabel(QStringLiteral("Линейный вход:"), this);
    cbInputDevice_ = new QComboBox(this);
    cbInputDevice_->setObjectName(QStringLiteral("cbInputDevice"));
    cbInputDevice_->setAccessibleName(QStringLiteral("Линейный вход"));
    inputLabel->setBuddy(cbInputDevice_);

    auto* bufferLabel = new QLabel(QStringLiteral("Буфер вывода, мс:"), this);
    seOutputBuffer_ = new QSpinBox(this);
    seOutputBuffer_->setObjectName(QStringLiteral("seOutputBuffer"));
    seOutputBuffer_->setAccessibleName(QStringLiteral("Буфер вывода, мс"));
    // A screen reader that lands in the box's text field names it too.
    if (auto* text = seOutputBuffer_->findChild<QLineEdit*>()) {
        text->setAccessibleName(seOutputBuffer_->accessibleName());
    }
    // The buffer range and default come from the settings constants; load then replaces the
    // default with the stored value.
    seOutputBuffer_->setRange(config::kMinOutputBufferMs, config::kMaxOutputBufferMs);
    seOutputBuffer_->setSingleStep(50);
    seOutputBuffer_->setValue(config::kDefaultOutputBufferMs);
    seOutputBuffer_->setToolTip(
        QStringLiteral("Стоп, пауза, джинглы и громкость срабатывают в пределах буфера; "
                       "переходы между треками точны при любом буфере. "
                       "Новый размер действует со следующего запуска."));
    bufferLabel->setBuddy(seOutputBuffer_);

    grid->addWidget(outputLabel, 0, 0);
    grid->addWidget(cbOutputDevice_, 0, 1);
    grid->addWidget(inputLabel, 1, 0);
    grid->addWidget(cbInputDevice_, 1, 1);
    grid->addWidget(bufferLabel, 2, 0);
    grid->addWidget(seOutputBuffer_, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

void DevicePage::load() {
    const config::OutputSettings settings =
        config::ReadOutputSettings(config::systemIniPath(dataFolder_));
    // The output list is kept for naming devices later in applyOutput; the input list only fills
    // its combo.
    outputs_ = audio::listOutputDevices();
    loadedOutput_ = settings.OutputDevice;
    loadedInput_ = settings.InputDevice;
    loadedBufferMs_ = settings.OutputBufferMs;
    seOutputBuffer_->setValue(settings.OutputBufferMs);
    fill(cbOutputDevice_, outputs_, settings.OutputDevice);
    fill(cbInputDevice_, audio::listInputDevices(), settings.InputDevice);
}

// Each item's data is the device id. A stored id that no listed device has is added as its own
// item marked missing, so saving without touching the combo keeps it; with neither a match nor a
// stored id the first item is chosen. Example: two devices and a stored id found in neither give
// three items with the third selected.
void DevicePage::fill(QComboBox* combo, const std::vector<audio::DeviceInfo>& devices,
                      const std::string& stored) {
    combo->clear();
    int selected = -1;
    for (const audio::DeviceInfo& device : devices) {
        combo->addItem(itemText(device), QString::fromStdString(device.id));
        if (device.id == stored) {
            selected = combo->count() - 1;
        }
    }
    // An empty device list still leaves one default item, whose id is empty.
    if (combo->count() == 0) {
        combo->addItem(QStringLiteral("По умолчанию"), QString());
    }
    if (selected == -1 && !stored.empty()) {
        combo->addItem(QStringLiteral("%1 (нет в системе)").arg(QString::fromStdString(stored)),
                       QString::fromStdString(stored));
        selected = combo->count() - 1;
    }
    combo->setCurrentIndex(std::max(selected, 0));
}

std::string DevicePage::chosenId(const QComboBox* combo) {
    return combo->currentData().toString().toStdString();
}

bool DevicePage::save() {
    const std::string path = config::systemIniPath(dataFolder_);
    // Starts from the file's current settings and changes only the three shown on this page.
    config::OutputSettings settings = config::ReadOutputSettings(path);
    settings.OutputDevice = chosenId(cbOutputDevice_);
    settings.InputDevice = chosenId(cbInputDevice_);
    settings.OutputBufferMs = seOutputBuffer_->value();
    // Nothing chosen anew: the file stays as it is, byte for byte.
    if (settings.OutputDevice == loadedOutput_ && settings.InputDevice == loadedInput_ &&
        settings.OutputBufferMs == loadedBufferMs_) {
        return true;
    }
    // On a failed write the remembered values stay as loaded, so the next save compares against
    // them again and retries.
    if (!config::WriteDeviceSettings(path, settings, boxes_)) {
        return false;
    }
    // Without a switcher the file is written but nothing changes in the running audio.
    if (devices_ != nullptr) {
        engine::AudioContext& context = devices_->context();
        // Only the device ids go into the settings in force; the new buffer size waits for the
        // next start, as the tooltip tells the user.
        config::OutputSettings inForce = context.Settings();
        inForce.OutputDevice = settings.OutputDevice;
        inForce.InputDevice = settings.InputDevice;
        context.SetSettings(inForce);
        // Only a device that differs from what was loaded is switched, so saving with the output
        // unchanged leaves it alone.
        if (settings.OutputDevice != loadedOutput_) {
            applyOutput(settings.OutputDevice);
        }
        if (settings.InputDevice != loadedInput_) {
            applyInput(settings.InputDevice);
        }
    }
    // What was just written becomes the baseline for the next save's comparison.
    loadedOutput_ = settings.OutputDevice;
    loadedInput_ = settings.InputDevice;
    loadedBufferMs_ = settings.OutputBufferMs;
    return true;
}

void DevicePage::applyOutput(const std::string& id) {
    engine::AudioContext& context = devices_->context();
    // Without a device of its own (no sound card at start, or a test's silent backend) there is
    // nothing to move; the file takes effect at the next start.
    if (!context.Audio().isInitialised() ||
        context.Options().backend != audio::Backend::PortAudio) {
        return;
    }
    // The box names the devices as this page listed them; the page may be gone by then.
    devices_->switchOutput(
        id, [outputs = outputs_](const std::string& named) { return deviceName(outputs, named); });
}

void DevicePage::applyInput(const std::string& id) {
    engine::AudioContext& context = devices_->context();
    if (!context.Audio().isInitialised() ||
        context.Options().backend != audio::Backend::PortAudio) {
        return;
    }
    devices_->switchInput(id);
}

// A device missing from the kept list is named by its raw id, and an empty id by the default
// label.
QString DevicePage::deviceName(const std::vector<audio::DeviceInfo>& outputs,
                               const std::string& id) {
    for (const audio::DeviceInfo& device : outputs) {
        if (device.id == id) {
            return itemText(device);
        }
    }
    return id.empty() ? QStringLiteral("По умолчанию") : QString::fromStdString(id);
}

}  // namespace noctiva::app
