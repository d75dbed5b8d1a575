/*
 * Exercises ProfileFiles, which saves and loads a profile: the .prf ini file plus its companions.
 * The playlist and history sit beside the profile, and the schedule goes under Presets/Schedule. A
 * save writes each file and reports every failure as its own message, and the schedule is written
 * only when the profile file itself was written. A load either applies the whole profile and makes
 * it the current one, or, for a missing or damaged file, leaves the state and the current profile
 * untouched. listProfiles builds the menu from the Profile folder.
 */
#include "config/profile_files.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/data_folder.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::config {
namespace {

namespace fs = std::filesystem;

// EXPECT rather than ASSERT lets a failed read mark the test failed and still return, handing back
// an empty string to compare.
std::string readAll(const std::string& path) {
    std::string content;
    EXPECT_TRUE(base::readWholeFile(path, content)) << path;
    return content;
}

class ProfileFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = dir.path() + "/";
        ASSERT_TRUE(base::ensureDataFolder(folder));
    }
    // Fills options, reverb and timetable settings, one schedule row and two history entries,
    // which the checks compare after a load or a refused load.
    ProfileState sampleState() const {
        ProfileState state;
        state.settings = defaultProfile(folder);
        state.settings.Options.ID_A = "вечер";
        state.settings.Reverb.Settings.fReverbTime = 900.f;
        state.settings.TimeTable.UseDate = true;
        state.schedule = {{"12.12.2026", "18:00:00", "/lists/news.m3u"}};
        state.history.setFromLines({"/lists/a.m3u", "/lists/b.m3u"});
        return state;
    }

    test::TempDir dir;
    std::string folder;
    test::RecordingMessages messages;
    // One entry whose length 05:55 must be written as 355 seconds in #EXTINF.
    const std::vector<playlists::PlaylistEntry> playlist = {
        {"1", "", "Queen - Bohemian Rhapsody", "05:55", "/music/q.mp3", 0}};
};

TEST_F(ProfileFilesTest, CompanionFilesAreNamedAfterTheProfile) {
    // The playlist and history share the profile's folder and stem, while the schedule takes the
    // stem into the data folder's Presets/Schedule.
    const ProfileCompanions files = companionFiles("/d/Profile/Evening.prf", "/d/");
    EXPECT_EQ(files.playlist, "/d/Profile/Evening.m3u");
    EXPECT_EQ(files.history, "/d/Profile/Evening.hst");
    EXPECT_EQ(files.schedule, "/d/Presets/Schedule/Evening.sdl");
    EXPECT_EQ(companionFiles("/d/Profile/Вечер.prf", "/d/").schedule,
              "/d/Presets/Schedule/Вечер.sdl");
}

TEST_F(ProfileFilesTest, SaveWritesEveryFileAndLoadRestoresThem) {
    ProfileFiles files(folder, messages);
    // Before any load or save, the current profile is the literal noname.
    EXPECT_EQ(files.CurrentProfile(), "noname");
    const std::string path = folder + "Profile/Evening.prf";
    ASSERT_TRUE(files.SaveProfile(path, sampleState(), playlist));
    EXPECT_EQ(files.CurrentProfile(), path);
    EXPECT_TRUE(messages.texts.empty());
    // #EXTINF:355 is 5 * 60 + 55 seconds from 05:55, followed by the title, and the track path
    // comes on the next line.
    EXPECT_EQ(readAll(folder + "Profile/Evening.m3u"),
              "#EXTM3U\r\n#EXTINF:355,Queen - Bohemian Rhapsody\r\n/music/q.mp3\r\n");
    EXPECT_EQ(readAll(folder + "Profile/Evening.hst"), "/lists/a.m3u\r\n/lists/b.m3u\r\n");
    // The schedule file holds one line each for the date, the time and the playlist path of the
    // row.
    EXPECT_EQ(readAll(folder + "Presets/Schedule/Evening.sdl"),
              "12.12.2026\r\n18:00:00\r\n/lists/news.m3u\r\n");

    // A fresh ProfileFiles shares nothing with the one that saved, so these values can only come
    // from the files.
    ProfileFiles other(folder, messages);
    ProfileState loaded;
    loaded.settings = defaultProfile(folder);
    const LoadProfileResult result = other.LoadProfile(path, loaded);
    EXPECT_TRUE(result.existed);
    // The load reports which playlist file to open and does not put the playlist into the state.
    EXPECT_EQ(result.playlistFile, folder + "Profile/Evening.m3u");
    EXPECT_EQ(other.CurrentProfile(), path);
    EXPECT_EQ(loaded.settings.Options.ID_A, "вечер");
    EXPECT_EQ(loaded.settings.Reverb.Settings.fReverbTime, 900.f);
    EXPECT_TRUE(loaded.settings.TimeTable.UseDate);
    ASSERT_EQ(loaded.schedule.size(), 1u);
    EXPECT_EQ(loaded.schedule[0].PlaylistPath, "/lists/news.m3u");
    EXPECT_EQ(loaded.history.entries(), (std::vector<std::string>{"/lists/a.m3u", "/lists/b.m3u"}));

    // Closing writes the default profile with the evening's settings.
    ASSERT_TRUE(other.SaveProfile(other.defaultProfilePath(), loaded, playlist));
    ProfileState reloaded;
    ProfileFiles third(folder, messages);
    third.LoadProfile(folder + "Profile/Default.prf", reloaded);
    EXPECT_EQ(reloaded.settings.Options.ID_A, "вечер");
}

TEST_F(ProfileFilesTest, AMissingProfileAppliesNothing) {
    ProfileFiles files(folder, messages);
    ProfileState state = sampleState();
    // A missing file gives existed false and an empty playlistFile; the sample values and the
    // noname current profile remain.
    const LoadProfileResult result = files.LoadProfile(folder + "Profile/None.prf", state);
    EXPECT_FALSE(result.existed);
    EXPECT_TRUE(result.playlistFile.empty());
    EXPECT_EQ(files.CurrentProfile(), "noname");
    EXPECT_EQ(state.settings.Options.ID_A, "вечер");
    EXPECT_EQ(state.schedule.size(), 1u);
    EXPECT_EQ(state.history.entries().size(), 2u);
    EXPECT_TRUE(messages.texts.empty());
}

// A damaged profile is refused with a message naming it; the state, the current profile and the
// companion files named after it are not touched.
TEST_F(ProfileFilesTest, ADamagedProfileIsRefusedAndChangesNothing) {
    const std::string good = folder + "Profile/Good.prf";
    ProfileFiles files(folder, messages);
    ASSERT_TRUE(files.SaveProfile(good, sampleState(), playlist));
    std::string saved = readAll(good);
    const std::string bad = folder + "Profile/Bad.prf";
    // Three damaged contents: the saved profile cut 30 characters after the start of [Reverb],
    // bytes that are no text, and an Equalizer Settings value that is not hex.
    for (const std::string& content :
         {saved.substr(0, saved.find("[Reverb]") + 30),
          std::string("\0\0\x7F"
                      "ELF",
                      6),
          std::string("[Options]\r\nID_A=x\r\n[Equalizer]\r\nSettings=ZZ\r\n")}) {
        test::writeFile(bad, content);
        // Companion files for Bad exist, so a load that went on past the refusal would replace the
        // two-entry history.
        test::writeFile(folder + "Profile/Bad.m3u", "/music/other.mp3\r\n");
        test::writeFile(folder + "Profile/Bad.hst", "/lists/other.m3u\r\n");
        messages.texts.clear();
        ProfileState state = sampleState();
        const LoadProfileResult result = files.LoadProfile(bad, state);
        EXPECT_TRUE(result.rejected);
        EXPECT_FALSE(result.existed);
        EXPECT_TRUE(result.playlistFile.empty());
        // The current profile stays Good.prf, the last one saved, and does not become the refused
        // file.
        EXPECT_EQ(files.CurrentProfile(), good);
        EXPECT_EQ(state.settings.Options.ID_A, "вечер");
        EXPECT_EQ(state.settings.Reverb.Settings.fReverbTime, 900.f);
        EXPECT_EQ(state.history.entries().size(), 2u);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find(bad), std::string::npos);
        // The one message carries the bad path and the fixed sentence the test searches for.
        EXPECT_NE(messages.texts[0].find("Текущие настройки не изменены."), std::string::npos);
    }
    // The good one still loads.
    messages.texts.clear();
    ProfileState state;
    // state is default-constructed here, so only existed is checked, and the absence of messages
    // shows the good file read cleanly.
    EXPECT_TRUE(files.LoadProfile(good, state).existed);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ProfileFilesTest, MenuListsProfilesSortedWithoutRegardToCase) {
    for (const char* name :
         {"b.prf", "A.prf", "Вечер.prf", "c.PRF", "notes.txt", "x.prf.tmp-4242"}) {
        test::writeFile(folder + "Profile/" + name, "[Options]\r\n");
    }
    fs::create_directory(folder + "Profile/dir.prf");
    const auto slots = listProfiles(folder);
    std::vector<std::string> captions;
    for (const auto& slot : slots) {
        captions.push_back(slot.caption);
    }
    // Captions drop the extension and sort without regard to case, so A, b and c come before the
    // Cyrillic name.
    EXPECT_EQ(captions, (std::vector<std::string>{"A", "b", "c", "Вечер"}));
    EXPECT_EQ(slots[0].path, folder + "Profile/A.prf");

    for (int i = 0; i < 60; ++i) {
        test::writeFile(folder + "Profile/p" + std::to_string(100 + i) + ".prf", "");
    }
    // With 64 profiles present, the list is cut to kMaxProfileSlots.
    EXPECT_EQ(listProfiles(folder).size(), kMaxProfileSlots);
    fs::remove_all(folder + "Profile");
    // With no Profile folder the menu is simply empty.
    EXPECT_TRUE(listProfiles(folder).empty());
}

TEST_F(ProfileFilesTest, WriteIntoAMissingFolderReportsEachFileAndLeavesNothing) {
    ProfileFiles files(folder, messages);
    const std::string path = folder + "Gone/Evening.prf";
    EXPECT_FALSE(files.SaveProfile(path, sampleState(), playlist));
    ASSERT_EQ(messages.texts.size(), 3u);  // the profile, its playlist, its history
    // The three errors take different forms: the profile and history pass -1 with the step and
    // system text inside, while the playlist passes ENOENT with only its step name.
    EXPECT_EQ(
        messages.texts[0],
        base::formatFileError(-1, path, "TIniFile.Create (create: No such file or directory)"));
    EXPECT_EQ(messages.texts[1],
              base::formatFileError(ENOENT, folder + "Gone/Evening.m3u", "SaveToFile:Rewrite"));
    EXPECT_EQ(messages.texts[2],
              base::formatFileError(-1, folder + "Gone/Evening.hst",
                                    "History.SaveToFile (create: No such file or directory)"));
    // The first message carries this caption.
    EXPECT_EQ(messages.captions[0], "Player: Error");
    // The save does not create the missing folder.
    EXPECT_FALSE(fs::exists(folder + "Gone"));
    // The schedule is a step of the profile write that failed, so it is not written either.
    EXPECT_FALSE(fs::exists(folder + "Presets/Schedule/Evening.sdl"));
}

// A read-only profile is refused with the profile's error and left as it is; its schedule is
// skipped with it, while the playlist and history are still written (no write bit: refused even
// for root).
TEST_F(ProfileFilesTest, AReadOnlyProfileIsLeftAsItIs) {
    ProfileFiles files(folder, messages);
    const std::string path = folder + "Profile/Fixed.prf";
    const std::string original = "[Options]\r\nID_A=fixed\r\n";
    test::writeFile(path, original);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The profile's refusal is the only message, so the playlist and history writes succeed
    // without adding any.
    EXPECT_FALSE(files.SaveProfile(path, sampleState(), playlist));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0],
              base::formatFileError(-1, path, "TIniFile.Create (the file is read-only)"));
    EXPECT_EQ(readAll(path), original);
    EXPECT_FALSE(fs::exists(folder + "Presets/Schedule/Fixed.sdl"));
    EXPECT_TRUE(fs::exists(folder + "Profile/Fixed.m3u"));
    EXPECT_TRUE(fs::exists(folder + "Profile/Fixed.hst"));
}

TEST_F(ProfileFilesTest, AFullDiskKeepsTheOldProfile) {
    ProfileFiles files(folder, messages);
    const std::string path = folder + "Profile/Default.prf";
    ASSERT_TRUE(files.SaveProfile(path, sampleState(), playlist));
    const std::string before = readAll(path);

    ProfileState changed = sampleState();
    changed.settings.Options.ID_A = "другое";
    {
        // The disk fills up while the new profile is written.
        auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        files.SaveProfile(path, changed, playlist);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        // The old size limit and signal handler are restored before any check, so later writes are
        // not cut short.
        std::signal(SIGXFSZ, previousHandler);
    }
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts[0],
              base::formatFileError(-1, path, "TIniFile.Create (write: File too large)"));
    // The profile still holds the bytes of the earlier save.
    EXPECT_EQ(readAll(path), before);
    // No entry whose name starts with a dot may remain in the folder after the failed save.
    for (const auto& entry : fs::directory_iterator(folder + "Profile")) {
        // No temporary file is left beside it.
        EXPECT_NE(entry.path().filename().string()[0], '.');
    }
}

TEST_F(ProfileFilesTest, ACrashBeforeTheRenameLeavesTheOldProfileInUse) {
    ProfileFiles files(folder, messages);
    const std::string path = folder + "Profile/Default.prf";
    ASSERT_TRUE(files.SaveProfile(path, sampleState(), playlist));
    // What a crash between writing the temporary file and renaming it leaves behind: the old
    // file and a half-written temporary file beside it.
    const std::string leftover = path + ".tmp-" + std::to_string(::getpid() + 1);
    // The leftover holds a cut profile with another ID_A, so reading it by mistake would show in
    // the check below.
    test::writeFile(leftover, "[Options]\r\nID_A=half");

    ProfileState loaded;
    files.LoadProfile(path, loaded);
    // The load reads the complete profile and not the leftover.
    EXPECT_EQ(loaded.settings.Options.ID_A, "вечер");
    // The leftover's name ends in .tmp- and a number, so it does not become a slot in the menu.
    ASSERT_EQ(listProfiles(folder).size(), 1u);
    EXPECT_EQ(listProfiles(folder)[0].caption, "Default");

    // The next save goes through as usual.
    loaded.settings.Options.ID_A = "утро";
    // The save must succeed even with the leftover still lying beside the profile.
    ASSERT_TRUE(files.SaveProfile(path, loaded, playlist));
    ProfileState again;
    files.LoadProfile(path, again);
    EXPECT_EQ(again.settings.Options.ID_A, "утро");
}

}  // namespace
}  // namespace noctiva::config
