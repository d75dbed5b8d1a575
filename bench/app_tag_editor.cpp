// The tag editor tab refreshing for a selected MP3: its ID3v1 tag, its MPEG header and the
// description line, as each selection change with the tab shown costs. Target: at most 1 ms.
// Runs on the offscreen platform (set QT_QPA_PLATFORM to measure on a real display).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "app/tag_editor_tab.hpp"
#include "bench_files.hpp"
#include "playlists/playlist.hpp"
#include "playlists/row_clipboard.hpp"
#include "qt_main.hpp"

namespace {

class SilentMessages final : public noctiva::base::UserMessages {
  public:
    void showMessage(std::string_view, std::string_view, noctiva::base::MessageIcon) override {}
    bool askYesNo(std::string_view, std::string_view) override { return false; }
};

// Durations are not read by a refresh.
class NoInfo final : public noctiva::playlists::TrackInfoSource {
  public:
    noctiva::playlists::TrackTag readTag(const std::string&) override { return {}; }
    std::uint32_t probeDurationMs(const std::string&) override { return 0; }
};

void BM_TagEditorRefreshMp3(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/song.mp3";
    // Three minutes of 128 kbit/s audio with an ID3v1 tag at its end.
    if (noctiva::bench::EncodeSineMp3(path, 180).empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << noctiva::bench::NumberedId3v1Tag(7);
    }
    noctiva::playlists::RowClipboard clipboard;
    noctiva::playlists::Playlist list(clipboard);
    noctiva::playlists::PlaylistEntry entry;
    entry.FileName = path;
    list.appendRow(entry);
    list.selectOnly(0);
    SilentMessages messages;
    NoInfo info;
    noctiva::app::TagEditorTab tab(nullptr);
    tab.resize(200, 400);
    tab.bind(messages, info, [&list]() -> noctiva::playlists::Playlist& { return list; });
    tab.fillGenres();
    for (auto _ : state) {
        tab.refresh();
    }
}
BENCHMARK(BM_TagEditorRefreshMp3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return noctiva::bench::RunWidgetBenchmarks(argc, argv);
}
