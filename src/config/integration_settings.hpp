#pragma once

#include <string>

#include "base/user_messages.hpp"

namespace noctiva::config {

// What the player shares with the world outside its window, and how it comes back after a crash:
// the section "Integration" of "system.ini". Everything is off until the operator turns it on.
struct IntegrationSettings {
    // The entry on air and the next one written to "NowPlaying.json" and "NowPlaying.txt" in
    // the data folder at each start (for a website or an RDS encoder).
    bool NowPlaying = false;
    // The media-player interface on the desktop's session bus (media keys, desktop widgets).
    bool Mpris = false;
    // After an unclean exit the air is resumed at start-up without asking first.
    bool ResumeWithoutAsking = false;

    bool operator==(const IntegrationSettings&) const = default;
};

// Missing keys, and a missing file, give the defaults.
IntegrationSettings ReadIntegrationSettings(const std::string& path);

// Writes the section, keeping every other key and section of the file. A failure shows
// "Unable to write to <path>" and returns false; the old file stays.
bool WriteIntegrationSettings(const std::string& path, const IntegrationSettings& settings,
                              base::UserMessages& messages);

}  // namespace noctiva::config
