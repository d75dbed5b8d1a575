/*
 * Finds, saves and loads profile files along with their playlist, history and schedule files.
 * companionFiles derives those three paths from a profile path, and listProfiles builds the
 * profile menu from the data folder. ProfileFiles keeps the data folder, always ending in '/'
 * unless empty, and the current profile path. SaveProfile and LoadProfile set that path, and
 * historyFile names the history file after it. A save merges into the existing INI file so keys it
 * does not write survive, and a load checks the whole file for damage before any of it reaches the
 * caller's state.
 */
#include "config/profile_files.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/text_paths.hpp"
#include "config/ini_file.hpp"
#include "config/stored_lines_file.hpp"
#include "playlists/m3u_writer.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::config {

namespace {

// The extension is ASCII, so this count works both as characters in withoutLastChars and as bytes
// in listProfiles' name.substr test.
constexpr std::size_t kExtensionChars = 4;  // ".prf"

// Counts with playlists::charCount and cuts with firstChars rather than by bytes; a text no longer
// than `chars` gives an empty string. Example: "Night.prf" has 9 characters, so the first 5 are
// kept, "Night".
std::string withoutLastChars(std::string_view text, std::size_t chars) {
    const std::size_t count = playlists::charCount(text);
    return std::string(playlists::firstChars(text, count > chars ? count - chars : 0));
}

// The error_code overload never throws: an unreadable path or a folder counts as absent.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// The playlist and history sit beside the profile, but the schedule lives in the data folder and
// is named after the profile's file name. Example: "/d/Profile/Night.prf" with data folder "/d/"
// gives "/d/Presets/Schedule/Night.sdl".
ProfileCompanions companionFiles(std::string_view profilePath, std::string_view dataFolder) {
    ProfileCompanions files;
    files.playlist = base::withExtension(profilePath, ".m3u");
    files.history = base::withExtension(profilePath, ".hst");
    files.schedule = std::string(dataFolder) + "Presets/Schedule/" +
                     withoutLastChars(base::filePart(profilePath), kExtensionChars) + ".sdl";
    return files;
}

std::vector<ProfileSlot> listProfiles(std::string_view dataFolder) {
    const std::string folder = std::string(dataFolder) + "Profile/";
    std::vector<ProfileSlot> slots;
    std::error_code ec;
    // A missing folder or an iteration error ends the loop quietly, keeping the entries already
    // found; no folder gives an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // An entry whose type cannot be read is skipped as not a regular file; the extension test
        // ignores ASCII case, so "Night.PRF" is listed.
        if (name.size() < kExtensionChars || !it->is_regular_file(typeError) ||
            base::asciiLower(name.substr(name.size() - kExtensionChars)) != ".prf") {
            continue;
        }
        slots.push_back({folder + name, withoutLastChars(name, kExtensionChars)});
    }
    // Captions equal after case folding are ordered by their raw bytes, so the order never depends
    // on the directory's.
    std::sort(slots.begin(), slots.end(), [](const ProfileSlot& a, const ProfileSlot& b) {
        const std::string fa = base::foldCase(a.caption);
        const std::string fb = base::foldCase(b.caption);
        return fa != fb ? fa < fb : a.caption < b.caption;
    });
    // The cut comes after sorting, so the first kMaxProfileSlots names in order are the ones kept.
    if (slots.size() > kMaxProfileSlots) {
        slots.resize(kMaxProfileSlots);
    }
    return slots;
}

ProfileFiles::ProfileFiles(std::string dataFolder, base::UserMessages& messages)
    : dataFolder_(std::move(dataFolder)), messages_(messages) {
    // Every path is built by appending to dataFolder_, so the slash is added once here; an empty
    // folder stays empty and paths become relative.
    if (!dataFolder_.empty() && dataFolder_.back() != '/') {
        dataFolder_ += '/';
    }
}

std::string ProfileFiles::defaultProfilePath() const {
    return dataFolder_ + "Profile/Default.prf";
}

std::string ProfileFiles::historyFile() const {
    return base::withExtension(currentProfile_, ".hst");
}

bool ProfileFiles::SaveProfile(const std::string& path, const ProfileState& state,
                               std::span<const playlists::PlaylistEntry> playlist) {
    // Set before any write, so CurrentProfile and historyFile follow this path even when the save
    // fails.
    currentProfile_ = path;
    const ProfileCompanions files = companionFiles(path, dataFolder_);

    // An existing profile keeps keys this version does not know; one that is there but cannot
    // be read would lose them, so it is not replaced.
    IniFile ini;
    base::WriteOutcome outcome;
    std::error_code ec;
    // A profile that does not exist yet fails to load and is written from an empty INI; only a
    // present but unreadable one takes the EACCES outcome.
    if (!ini.load(path) && std::filesystem::exists(path, ec)) {
        outcome = {base::WriteStep::Create, EACCES};
    } else {
        writeProfile(state.settings, ini);
        outcome = ini.save(path);
    }
    bool ok = true;
    if (outcome.ok()) {
        // The schedule file is a step of writing the profile: it is written only when the
        // profile itself was.
        ok = SaveSchedule(files.schedule, state.schedule, messages_);
    } else {
        base::reportError(messages_, -1, path,
                          "TIniFile.Create (" + base::describeWriteFailure(outcome) + ")");
        ok = false;
    }
    // The call comes before `&& ok`, so the playlist is written even after a failure; the same
    // holds for the history below.
    ok = playlists::WriteM3u(files.playlist, playlist, messages_) && ok;
    // historyFile() already names the path set above.
    ok = state.history.SaveHistory(historyFile(), messages_) && ok;
    return ok;
}

// `ini` is filled only when the bytes were read and hold no NUL; the problems come back as text
// lines for the message.
std::vector<std::string> ProfileFiles::readFitProfile(const std::string& path, IniFile& ini) const {
    std::string bytes;
    if (!playlists::readStoredFile(path, bytes)) {
        return {"файл не читается (нет доступа или это не файл)"};
    }
    // No text file holds a NUL byte: this is something else written over the profile.
    if (bytes.find('\0') != std::string::npos) {
        return {"файл повреждён: это не текстовый файл"};
    }
    ini = IniFile::parse(bytes);
    return profileDamage(ini);
}

LoadProfileResult ProfileFiles::LoadProfile(const std::string& path, ProfileState& state) {
    LoadProfileResult result;
    const ProfileCompanions files = companionFiles(path, dataFolder_);
    IniFile ini;
    if (exists(path)) {
        // Every check runs before `state` or currentProfile_ is touched, so a rejected file
        // changes nothing.
        const std::vector<std::string> problems = readFitProfile(path, ini);
        if (!problems.empty()) {
            std::string text = "Профиль " + path + " не загружен:\r\n";
            for (const std::string& problem : problems) {
                text += problem + "\r\n";
            }
            text += "Текущие настройки не изменены.";
            messages_.showMessage(text, "Профиль", base::MessageIcon::Error);
            result.rejected = true;
            return result;
        }
        result.existed = true;
        currentProfile_ = path;
        readProfile(ini, dataFolder_, state.settings);
        // Its result is not needed: when the schedule file is absent, LoadSchedule leaves the rows
        // held as they were.
        LoadSchedule(files.schedule, state.schedule);
    }
    if (exists(files.playlist)) {
        result.playlistFile = files.playlist;
    }
    // The history follows the current profile, which is `path` only when that file existed;
    // otherwise the previous profile's history (or "noname") is read.
    state.history.LoadHistory(historyFile());
    return result;
}

}  // namespace noctiva::config
