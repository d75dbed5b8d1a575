// Speed of the stored formats: a 10,000-entry playlist written and read, a full profile saved
// and loaded (with its companion files), all through real files in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/data_folder.hpp"
#include "base/user_messages.hpp"
#include "config/profile_files.hpp"
#include "playlists/m3u_reader.hpp"
#include "playlists/m3u_writer.hpp"

namespace {

// Drops every message and answers no to every question, so a failure shows only in the return
// values the benchmarks check.
class SilentMessages : public noctiva::base::UserMessages {
  public:
    void showMessage(std::string_view, std::string_view, noctiva::base::MessageIcon) override {}
    bool askYesNo(std::string_view, std::string_view) override { return false; }
};

class Folder {
  public:
    // The path ends in "/", so callers append file names to it directly. It is named by process
    // id, so benchmarks run one after another reuse the same folder, each removing it when done.
    Folder() {
        path_ = (std::filesystem::temp_directory_path() /
                 ("noctiva-bench-" + std::to_string(::getpid())))
                    .string() +
                "/";
        noctiva::base::ensureDataFolder(path_);
    }
    ~Folder() {
        std::error_code ec;
        // Uses the error_code overload, so a failed removal cannot throw from the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Uses Cyrillic names and paths so that multi-byte UTF-8 goes through the writer and reader.
// TimeText runs from "03:10" to "03:59", and there are 100 files per folder.
std::vector<noctiva::playlists::PlaylistEntry> bigPlaylist() {
    std::vector<noctiva::playlists::PlaylistEntry> entries(10000);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto& e = entries[i];
        e.DisplayName = "Исполнитель " + std::to_string(i) + " - Песня номер " + std::to_string(i);
        e.TimeText = "03:" + std::to_string(10 + i % 50);
        e.FileName = "/home/radio/Музыка/Папка " + std::to_string(i / 100) + "/Трек " +
                     std::to_string(i) + ".mp3";
    }
    return entries;
}

void BM_WriteM3u10000(benchmark::State& state) {
    Folder folder;
    SilentMessages messages;
    const auto entries = bigPlaylist();
    const std::string path = folder.path() + "big.m3u";
    for (auto _ : state) {
        if (!noctiva::playlists::WriteM3u(path, entries, messages)) {
            state.SkipWithError("write failed");
        }
    }
}
BENCHMARK(BM_WriteM3u10000)->Unit(benchmark::kMillisecond);

void BM_ReadM3u10000(benchmark::State& state) {
    Folder folder;
    SilentMessages messages;
    const std::string path = folder.path() + "big.m3u";
    // Written once before timing. The write's result is not checked here; the count check in the
    // loop catches a file that did not come out whole.
    noctiva::playlists::WriteM3u(path, bigPlaylist(), messages);
    // Allocated once, sized to the reader's maximum. ReadM3u fills it and returns how many records
    // it read, which must be exactly 10,000.
    std::vector<noctiva::playlists::M3uRecord> buffer(noctiva::playlists::kM3uMaxEntries);
    for (auto _ : state) {
        const std::size_t count = noctiva::playlists::ReadM3u(path, buffer, messages);
        if (count != 10000) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_ReadM3u10000)->Unit(benchmark::kMillisecond);

// Fills fields the defaults leave empty: every jingle slot, five schedule rows from 10:00:00 to
// 14:00:00 on one date, and three history lines.
noctiva::config::ProfileState fullProfile(const std::string& folder) {
    noctiva::config::ProfileState state;
    state.settings = noctiva::config::defaultProfile(folder);
    state.settings.ExplorerPath = "/home/radio/Музыка";
    state.settings.Font.Name = "DejaVu Sans";
    for (std::size_t i = 0; i < state.settings.JinglePaths.size(); ++i) {
        state.settings.JinglePaths[i] = "/home/radio/Джинглы/" + std::to_string(i) + ".mp3";
    }
    for (int i = 0; i < 5; ++i) {
        state.schedule.push_back({"12.12.2026", "1" + std::to_string(i) + ":00:00",
                                  "/home/radio/Списки/" + std::to_string(i) + ".m3u"});
    }
    state.history.setFromLines({"/l/a.m3u", "/l/b.m3u", "/l/c.m3u"});
    return state;
}

void BM_SaveProfile(benchmark::State& state) {
    Folder folder;
    SilentMessages messages;
    noctiva::config::ProfileFiles files(folder.path(), messages);
    const auto profile = fullProfile(folder.path());
    // Twenty default-constructed entries stand in for the playlist a full save writes beside the
    // profile.
    const std::vector<noctiva::playlists::PlaylistEntry> playlist(20);
    const std::string path = files.defaultProfilePath();
    for (auto _ : state) {
        if (!files.SaveProfile(path, profile, playlist)) {
            state.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

void BM_LoadProfile(benchmark::State& state) {
    Folder folder;
    SilentMessages messages;
    noctiva::config::ProfileFiles files(folder.path(), messages);
    const std::string path = files.defaultProfilePath();
    // Saved once, untimed, so that each timed load finds the file; `existed` false means it was
    // not found.
    files.SaveProfile(path, fullProfile(folder.path()),
                      std::vector<noctiva::playlists::PlaylistEntry>(20));
    for (auto _ : state) {
        noctiva::config::ProfileState loaded;
        if (!files.LoadProfile(path, loaded).existed) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(loaded.settings.Options.Report);
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond);

// The profile file alone (one file written, flushed to disk and renamed into place), without the
// playlist, history and schedule that a full save writes too.
void BM_SaveProfileFileOnly(benchmark::State& state) {
    Folder folder;
    const auto profile = fullProfile(folder.path());
    const std::string path = folder.path() + "Profile/Default.prf";
    for (auto _ : state) {
        // A fresh IniFile each iteration, so no keys carry over between saves.
        noctiva::config::IniFile ini;
        noctiva::config::writeProfile(profile.settings, ini);
        if (!ini.save(path).ok()) {
            state.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_SaveProfileFileOnly)->Unit(benchmark::kMillisecond);

// The profile's own work without the disk: every key put into INI text and read back by name.
void BM_ProfileTextRoundTrip(benchmark::State& state) {
    const auto profile = fullProfile("/data/");
    for (auto _ : state) {
        noctiva::config::IniFile ini;
        noctiva::config::writeProfile(profile.settings, ini);
        const std::string text = ini.text();
        // Starts from the defaults, as a load does, and readProfile overwrites them from the
        // parsed text.
        noctiva::config::Profile loaded = noctiva::config::defaultProfile("/data/");
        noctiva::config::readProfile(noctiva::config::IniFile::parse(text), "/data/", loaded);
        benchmark::DoNotOptimize(loaded.Options.Report);
    }
}
BENCHMARK(BM_ProfileTextRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
