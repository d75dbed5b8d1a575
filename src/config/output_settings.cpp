/*
 * Reads and writes the "Options" section of system.ini. ReadOutputSettings loads the file once and
 * fills each field from its key, falling back to the struct's own defaults. The two writers split
 * the keys between them: one stores the general options and the other stores the device page. Each
 * goes through UpdateIniFile, and its lambda touches only its own keys, so saving one page never
 * overwrites what the other page stored.
 */
#include "config/output_settings.hpp"

#include <algorithm>

#include "config/ini_file.hpp"
#include "config/ini_update.hpp"

namespace noctiva::config {

namespace {
constexpr const char* kSection = "Options";
}

// For example, 20 becomes 50, 5000 becomes 1000 and 200 stays 200.
int ClampOutputBufferMs(int ms) {
    return std::clamp(ms, kMinOutputBufferMs, kMaxOutputBufferMs);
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
    // An absent key gives "", which means the system default device rather than any device named
    // in the struct.
    settings.OutputDevice = ini.readString(kSection, "OutputDevice", "");
    settings.InputDevice = ini.readString(kSection, "InputDevice", "");
    // The value is clamped on read as well, so a hand-typed "OutputBufferMs=10" comes back as 50.
    settings.OutputBufferMs =
        ClampOutputBufferMs(ini.readInteger(kSection, "OutputBufferMs", settings.OutputBufferMs));
    return settings;
}

bool WriteOutputSettings(const std::string& path, const OutputSettings& settings,
                         base::UserMessages& messages) {
    return UpdateIniFile(path, messages, [&](IniFile& ini) {
        // The sample rate is written as the text of the chosen list item.
        ini.writeString(kSection, "SampleRate", std::to_string(settings.SampleRate));
        ini.writeInteger(kSection, "Priority", settings.Priority);
        ini.writeBool(kSection, "Lg", settings.Lg);
        ini.writeInteger(kSection, "Resolution", settings.Resolution);
    });
}

bool WriteDeviceSettings(const std::string& path, const OutputSettings& settings,
                         base::UserMessages& messages) {
    return UpdateIniFile(path, messages, [&](IniFile& ini) {
        ini.writeString(kSection, "OutputDevice", settings.OutputDevice);
        ini.writeString(kSection, "InputDevice", settings.InputDevice);
        // The value is clamped again on write, because the caller's struct may hold an unchecked
        // value.
        ini.writeInteger(kSection, "OutputBufferMs", ClampOutputBufferMs(settings.OutputBufferMs));
    });
}

}  // namespace noctiva::config
