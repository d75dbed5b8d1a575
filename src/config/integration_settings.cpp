/*
 * Maps the three IntegrationSettings flags to keys of one INI section. Reading ignores load's
 * result, so a missing file or missing keys give the struct's defaults through readBool. Writing
 * goes through UpdateIniFile, so other keys survive.
 */
#include "config/integration_settings.hpp"

#include "config/ini_file.hpp"
#include "config/ini_update.hpp"

namespace noctiva::config {

namespace {
// Read and write share this name, so changing it moves both together.
constexpr const char* kSection = "Integration";
}

IntegrationSettings ReadIntegrationSettings(const std::string& path) {
    IniFile ini;
    ini.load(path);
    IntegrationSettings settings;
    // Each default is the field's own initial value; a present key reads true for any nonzero
    // integer.
    settings.NowPlaying = ini.readBool(kSection, "NowPlaying", settings.NowPlaying);
    settings.Mpris = ini.readBool(kSection, "Mpris", settings.Mpris);
    settings.ResumeWithoutAsking =
        ini.readBool(kSection, "ResumeWithoutAsking", settings.ResumeWithoutAsking);
    return settings;
}

bool WriteIntegrationSettings(const std::string& path, const IntegrationSettings& settings,
                              base::UserMessages& messages) {
    return UpdateIniFile(path, messages, [&](IniFile& ini) {
        ini.writeBool(kSection, "NowPlaying", settings.NowPlaying);
        ini.writeBool(kSection, "Mpris", settings.Mpris);
        ini.writeBool(kSection, "ResumeWithoutAsking", settings.ResumeWithoutAsking);
    });
}

}  // namespace noctiva::config
