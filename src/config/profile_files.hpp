#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"
#include "config/history.hpp"
#include "config/ini_file.hpp"
#include "config/profile.hpp"
#include "config/schedule_file.hpp"
#include "playlists/playlist_entry.hpp"

namespace noctiva::config {

// The files that go with a profile "<folder>/<name>.prf".
struct ProfileCompanions {
    std::string playlist;  // <folder>/<name>.m3u
    std::string history;   // <folder>/<name>.hst
    std::string schedule;  // <data folder>Presets/Schedule/<name>.sdl
};
ProfileCompanions companionFiles(std::string_view profilePath, std::string_view dataFolder);

// One item of the menu of profiles.
struct ProfileSlot {
    std::string path;
    std::string caption;  // the file name without its last 4 characters (".prf")
};

// At most this many profiles are offered.
inline constexpr std::size_t kMaxProfileSlots = 50;

// The ".prf" files of the data folder's "Profile" folder, sorted by name without regard to
// letter case, at most kMaxProfileSlots.
std::vector<ProfileSlot> listProfiles(std::string_view dataFolder);

// What the rest of the program hands to a profile save and gets back from a load.
struct ProfileState {
    Profile settings;
    std::vector<ScheduleEntry> schedule;
    History history;
};

struct LoadProfileResult {
    bool existed = false;
    // The file is there but cannot be read or is damaged: the operator was told, and nothing of
    // it (nor its playlist, schedule or history) was taken.
    bool rejected = false;
    // The profile's playlist when that file exists, for the caller to load into the current
    // list; empty otherwise.
    std::string playlistFile;
};

// Saving and loading whole profiles with their companion files. Holds `CurrentProfile`, the
// profile last loaded or saved ("noname" until then), which also names the history file.
class ProfileFiles {
  public:
    ProfileFiles(std::string dataFolder, base::UserMessages& messages);

    const std::string& CurrentProfile() const { return currentProfile_; }
    const std::string& dataFolder() const { return dataFolder_; }
    // "<data folder>Profile/Default.prf": loaded at start, written when the program closes.
    std::string defaultProfilePath() const;
    // The history file of the current profile ("noname.hst" before any profile is known).
    std::string historyFile() const;

    // Writes the profile file (the schedule file with it), then the playlist and the history.
    // Each file is written through a temporary file renamed into place, so a failure leaves the
    // old one as it was. A failure of the profile file is shown once with code -1 and the place
    // "TIniFile.Create (<reason>)"; the playlist and the history are still written. True when
    // every file was written.
    bool SaveProfile(const std::string& path, const ProfileState& state,
                     std::span<const playlists::PlaylistEntry> playlist);

    // Reads an existing profile into `state.settings` (missing keys take their defaults), the
    // schedule file when it exists, and the history of the current profile. A missing profile
    // file is no error: nothing of it is applied, but the history and playlist named after the
    // current profile and the path are still tried. A profile that is there but cannot be read,
    // or is damaged (see profileDamage), is refused with a message that names it and what is
    // wrong; `state` and `CurrentProfile` then stay as they were.
    LoadProfileResult LoadProfile(const std::string& path, ProfileState& state);

    std::vector<ProfileSlot> RebuildProfileMenu() const { return listProfiles(dataFolder_); }

  private:
    // The profile's INI content; what makes it unfit to load, if anything.
    std::vector<std::string> readFitProfile(const std::string& path, IniFile& ini) const;

    std::string dataFolder_;
    base::UserMessages& messages_;
    std::string currentProfile_ = "noname";
};

}  // namespace noctiva::config
