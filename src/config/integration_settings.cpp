#include "config/integration_settings.hpp"

#include <filesystem>
#include <system_error>

#include "config/ini_file.hpp"
#include "config/presets.hpp"

namespace noctiva::config {

namespace {
constexpr const char* kSection = "Integration";
}

IntegrationSettings ReadIntegrationSettings(const std::string& path) {
    IniFile ini;
    ini.load(path);
    IntegrationSettings settings;
    settings.NowPlaying = ini.readBool(kSection, "NowPlaying", settings.NowPlaying);
    settings.Mpris = ini.readBool(kSection, "Mpris", settings.Mpris);
    settings.ResumeWithoutAsking =
        ini.readBool(kSection, "ResumeWithoutAsking", settings.ResumeWithoutAsking);
    return settings;
}

bool WriteIntegrationSettings(const std::string& path, const IntegrationSettings& settings,
                              base::UserMessages& messages) {
    IniFile ini;
    std::error_code ec;
    if (!ini.load(path) && std::filesystem::exists(path, ec)) {
        // A file that is there but cannot be read would lose its other sections if written now.
        messages.showMessage(unableToWriteMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    ini.writeBool(kSection, "NowPlaying", settings.NowPlaying);
    ini.writeBool(kSection, "Mpris", settings.Mpris);
    ini.writeBool(kSection, "ResumeWithoutAsking", settings.ResumeWithoutAsking);
    if (!ini.save(path).ok()) {
        messages.showMessage(unableToWriteMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    return true;
}

}  // namespace noctiva::config
