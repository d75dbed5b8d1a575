#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "audio/audio_types.hpp"

class QComboBox;
class QLabel;
class QSpinBox;

namespace noctiva::app {

class Boxes;
class DeviceSwitcher;

// The output and line-input devices: two lists of the devices the audio system has now (the
// system default first, the others under the names the sound server shows), kept in "system.ini".
// A new output device takes over at once, while the programme plays, and so does a new line input;
// the move runs on the switcher's thread and is still under way when save() returns.
class DevicePage final : public QWidget {
    Q_OBJECT
  public:
    // dataFolder ends in "/". devices: moves the running player's audio, whose output moves
    // when the choice is saved; null writes the file only. It outlives the page, so a move asked
    // just before the dialog closes still ends with its box.
    DevicePage(std::string dataFolder, DeviceSwitcher* devices, Boxes& boxes,
               QWidget* parent = nullptr);

    // Lists the devices there are now and selects those that "system.ini" names (a named device
    // that is gone stays in its list, marked, so saving does not lose it unseen).
    void load();
    // Writes the choice to "system.ini", every other key as it was, and moves the output to the
    // chosen device. False when the file could not be written (the message has been shown).
    bool save();

  private:
    void fill(QComboBox* combo, const std::vector<audio::DeviceInfo>& devices,
              const std::string& stored);
    static std::string chosenId(const QComboBox* combo);
    void applyOutput(const std::string& id);
    void applyInput(const std::string& id);
    static QString deviceName(const std::vector<audio::DeviceInfo>& outputs, const std::string& id);

    std::string dataFolder_;
    DeviceSwitcher* devices_;
    Boxes& boxes_;
    QComboBox* cbOutputDevice_ = nullptr;
    QComboBox* cbInputDevice_ = nullptr;
    // The device buffer, "OutputBufferMs": it takes effect when the device is next opened.
    QSpinBox* seOutputBuffer_ = nullptr;
    std::vector<audio::DeviceInfo> outputs_;
    // The output "system.ini" named when the page was loaded: only a change moves the sound.
    std::string loadedOutput_;
    std::string loadedInput_;
    int loadedBufferMs_ = 0;
};

}  // namespace noctiva::app
