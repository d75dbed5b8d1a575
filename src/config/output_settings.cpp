#include "config/output_settings.hpp"

#include <filesystem>
#include <system_error>

#include "config/ini_file.hpp"
#include "config/presets.hpp"

namespace noctiva::config {

namespace {
constexpr const char* kSection = "Options";
}

std::string systemIniPath(const std::string& dataFolder) {
    return dataFolder + "system.ini";
}

OutputSettings ReadOutputSettings(const std::string& path) {
    IniFile ini;
    ini.load(path);
    OutputSettings settings;
    settings.SampleRate = ini.readInteger(kSection, "SampleRate", settings.SampleRate);
    settings.Priority = ini.readInteger(kSection, "Priority", settings.Priority);
    settings.Lg = ini.readBool(kSection, "Lg", settings.Lg);
    settings.Resolution = ini.readInteger(kSection, "Resolution", settings.Resolution);
    settings.CDDevice = ini.readString(kSection, "CDDevice", settings.CDDevice);
    settings.OutputDevice = ini.readString(kSection, "OutputDevice", "");
    settings.InputDevice = ini.readString(kSection, "InputDevice", "");
    return settings;
}

namespace {

// Loads the file, lets `change` set its keys and saves it whole through a temporary file.
template <typename Change>
bool rewrite(const std::string& path, base::UserMessages& messages, Change&& change) {
    IniFile ini;
    std::error_code ec;
    if (!ini.load(path) && std::filesystem::exists(path, ec)) {
        // A file that is there but cannot be read would lose its other keys if written now.
        messages.showMessage(unableToWriteMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    change(ini);
    if (!ini.save(path).ok()) {
        messages.showMessage(unableToWriteMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    return true;
}

}  // namespace

bool WriteOutputSettings(const std::string& path, const OutputSettings& settings,
                         base::UserMessages& messages) {
    return rewrite(path, messages, [&](IniFile& ini) {
        // The sample rate is written as the text of the chosen list item.
        ini.writeString(kSection, "SampleRate", std::to_string(settings.SampleRate));
        ini.writeInteger(kSection, "Priority", settings.Priority);
        ini.writeBool(kSection, "Lg", settings.Lg);
        ini.writeInteger(kSection, "Resolution", settings.Resolution);
    });
}

bool WriteDeviceSettings(const std::string& path, const OutputSettings& settings,
                         base::UserMessages& messages) {
    return rewrite(path, messages, [&](IniFile& ini) {
        ini.writeString(kSection, "OutputDevice", settings.OutputDevice);
        ini.writeString(kSection, "InputDevice", settings.InputDevice);
    });
}

}  // namespace noctiva::config
