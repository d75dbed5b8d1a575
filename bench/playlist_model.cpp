// Costs of the list model on a 10,000-row list: one insert, one deletion of the selection (with
// its undo snapshot), one undo, a block move of 100 selected rows, the renumbering with the count
// label that follows every command; the memory ten undo snapshots add; and a folder add of 2,000
// MP3 files in the page cache with one and with two reading threads.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "playlists/add_dir.hpp"
#include "playlists/playlist.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/track_info.hpp"
#include "timing.hpp"

namespace {

namespace fs = std::filesystem;
using namespace noctiva;
using namespace noctiva::playlists;
using noctiva::bench::Untimed;

// Every list built here has this many rows; the benchmarks work at index kRows / 2 (row 5,000) and
// kRows - 1 (the last row).
constexpr int kRows = 10000;
constexpr int kFolderFiles = 2000;

// Drops every message and answers every yes/no question with no, so PlaylistSet commands run
// through without a user.
class NoMessages : public base::UserMessages {
  public:
    void showMessage(std::string_view, std::string_view, base::MessageIcon) override {}
    bool askYesNo(std::string_view, std::string_view) override { return false; }
};

// Name, time and path all come from i, with i % 300 giving 300 artists: i = 1234 gives "Artist 34
// - Title of the song 1234" and "03:44" (10 + 1234 % 50 = 44).
PlaylistEntry rowEntry(int i) {
    PlaylistEntry e;
    e.DisplayName =
        "Artist " + std::to_string(i % 300) + " - Title of the song " + std::to_string(i);
    e.TimeText = "03:" + std::to_string(10 + i % 50);
    e.FileName = "/home/station/Music/Artist " + std::to_string(i % 300) + "/Album/" +
                 std::to_string(i) + " Title of the song.mp3";
    return e;
}

void fillList(Playlist& list, int rows) {
    // The batch lives to the end of the function, so all appends and the single renumber run while
    // it is open.
    Playlist::UpdateBatch batch(list);
    for (int i = 0; i < rows; ++i) {
        list.appendRow(rowEntry(i));
    }
    list.renumber();
}

// A list of kRows rows, the last one highlighted.
struct FilledList {
    // Members are built in declaration order, so the clipboard exists before the list that is
    // given it.
    RowClipboard clipboard;
    Playlist list{clipboard};
    FilledList() {
        fillList(list, kRows);
        list.setHighlighted(kRows - 1);
    }
};

// The master list of a whole set, with kRows rows.
struct FilledSet {
    RowClipboard clipboard;
    NoMessages messages;
    MediaTrackInfo info;
    // Clipboard, info and messages are declared above the set, so they are built before it is
    // given them.
    PlaylistSet set{clipboard, info, messages};
    FilledSet() { fillList(set.master(), kRows); }
};

// Only the insert is timed; the untimed deletion of the same row brings the list back to kRows, so
// each iteration inserts into a 10,000-row list.
void BM_InsertRow(benchmark::State& state) {
    FilledList filled;
    Playlist& list = filled.list;
    const PlaylistEntry entry = rowEntry(-1);
    for (auto _ : state) {
        list.insertRow(kRows / 2, entry);
        Untimed(state, [&] { list.deleteRow(kRows / 2); });
    }
    state.SetLabel("10,000 rows, in the middle");
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMicrosecond);

void BM_DeleteSelectedWithSnapshot(benchmark::State& state) {
    FilledList filled;
    Playlist& list = filled.list;
    // The selection and the undo are untimed; the undo puts the deleted row back, so each timed
    // deletion starts from the full list.
    for (auto _ : state) {
        Untimed(state, [&] { list.selectOnly(kRows / 2); });
        list.deleteSelected();
        Untimed(state, [&] { list.undo(); });
    }
    state.SetLabel("10,000 rows, one selected");
}
BENCHMARK(BM_DeleteSelectedWithSnapshot)->Unit(benchmark::kMicrosecond);

void BM_Undo(benchmark::State& state) {
    FilledList filled;
    Playlist& list = filled.list;
    for (auto _ : state) {
        Untimed(state, [&] {
            list.selectOnly(kRows / 2);
            list.deleteSelected();
        });
        // The deletion is untimed, so only the undo of a single-row deletion on the full list is
        // timed.
        list.undo();
    }
    state.SetLabel("10,000 rows");
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMicrosecond);

void BM_BlockMove100Rows(benchmark::State& state) {
    FilledList filled;
    Playlist& list = filled.list;
    list.setHighlighted(4000);
    // 100 rows with gaps of two between them, moved back and forth by 3,000 rows.
    for (int k = 0; k < 100; ++k) {
        // Selects rows 1000, 1003, …, 1297 (k = 0 to 99).
        list.setSelected(1000 + 3 * k, true);
    }
    int target = 4000;
    for (auto _ : state) {
        // The target alternates 4000, 1000, 4000, …, so each move sends the block back the other
        // way; a false return stops the run.
        if (!list.moveSelectedBlock(target)) {
            state.SkipWithError("the move was refused");
            break;
        }
        target = target == 4000 ? 1000 : 4000;
    }
    state.SetLabel("10,000 rows, 100 selected");
}
BENCHMARK(BM_BlockMove100Rows)->Unit(benchmark::kMicrosecond);

void BM_RenumberWithCountLabel(benchmark::State& state) {
    FilledSet filled;
    PlaylistSet& set = filled.set;
    for (auto _ : state) {
        set.RenumberList();
    }
    // Shows the count text left by the last renumbering.
    state.SetLabel(set.lastCountText());
}
BENCHMARK(BM_RenumberWithCountLabel)->Unit(benchmark::kMicrosecond);

// "Удалить" as the operator gives it: snapshot, deletion, renumbering and the count label.
void BM_DeleteCommand(benchmark::State& state) {
    FilledSet filled;
    PlaylistSet& set = filled.set;
    // Highlights the last row, as FilledList does.
    set.master().setHighlighted(kRows - 1);
    for (auto _ : state) {
        Untimed(state, [&] { set.master().selectOnly(kRows / 2); });
        set.editDelete();
        Untimed(state, [&] { set.master().undo(); });
    }
    state.SetLabel("10,000 rows");
}
BENCHMARK(BM_DeleteCommand)->Unit(benchmark::kMicrosecond);

void BM_FindNoMatch(benchmark::State& state) {
    FilledSet filled;
    PlaylistSet& set = filled.set;
    for (auto _ : state) {
        // The rows are ASCII only, so this Cyrillic word matches none and every row is searched.
        benchmark::DoNotOptimize(set.findNext("Кино"));
    }
    state.SetLabel("10,000 rows searched");
}
BENCHMARK(BM_FindNoMatch)->Unit(benchmark::kMillisecond);

std::size_t heapInUse() {
    // glibc's count of heap bytes currently allocated; the benchmark takes differences of it.
    return mallinfo2().uordblks;
}

// Heap the list takes, and what ten snapshots (ten deletions of one row each) add to it.
void BM_TenSnapshotsMemory(benchmark::State& state) {
    double listBytes = 0;
    double snapshotBytes = 0;
    for (auto _ : state) {
        RowClipboard clipboard;
        // Read after the clipboard is built, so only the list and its rows count as list_bytes.
        const std::size_t empty = heapInUse();
        auto list = std::make_unique<Playlist>(clipboard);
        fillList(*list, kRows);
        const std::size_t filled = heapInUse();
        for (int i = 0; i < 10; ++i) {
            // Selects rows 0, 100, …, 900; each deletion removes one row and should leave a
            // snapshot.
            list->selectOnly(i * 100);
            list->deleteSelected();
        }
        const std::size_t withSnapshots = heapInUse();
        listBytes = static_cast<double>(filled - empty);
        snapshotBytes = static_cast<double>(withSnapshots - filled);
        benchmark::DoNotOptimize(list->snapshotCount());
    }
    state.counters["list_bytes"] = listBytes;
    state.counters["ten_snapshots_bytes"] = snapshotBytes;
    // Snapshot heap as a multiple of the list's own heap: 20 MB of snapshots over a 2 MB list
    // gives 10.
    state.counters["snapshots_per_list"] = snapshotBytes / listBytes;
}
BENCHMARK(BM_TenSnapshotsMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2,000 MP3 files of 20 s at 128 kbit/s with ID3v1 tags, in 20 folders of 100, read once so they
// sit in the page cache; removed at exit.
class MusicFolder {
  public:
    // If encoding fails, ok_ stays false and BM_AddDir2000Mp3 skips.
    MusicFolder() {
        root_ = (fs::temp_directory_path() / ("noctiva-bench-plist-" + std::to_string(getpid())))
                    .string();
        fs::create_directories(root_);
        const std::string master = root_ + "/master.mp3";
        const std::string audio = noctiva::bench::EncodeSineMp3(master, 20);
        if (audio.empty()) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return;
        }
        // The master sits in root_, outside the Music folder that is added; only the tagged copies
        // are left.
        fs::remove(master);
        folder_ = root_ + "/Music";
        for (int i = 0; i < kFolderFiles; ++i) {
            // i / 100 gives 20 album folders of 100 files each: file 1234 goes to "Album 12".
            const std::string sub = folder_ + "/Album " + std::to_string(i / 100);
            fs::create_directories(sub);
            const std::string tag = noctiva::bench::NumberedId3v1Tag(i);
            const std::string path = sub + "/" + std::to_string(i) + ".mp3";
            std::ofstream(path, std::ios::binary) << audio << tag;
            // Reading each copy once puts it in the page cache before any timing.
            benchmark::DoNotOptimize(noctiva::bench::ReadAll(path).size());
        }
        ok_ = true;
    }
    ~MusicFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    bool ok() const { return ok_; }
    const std::string& folder() const { return folder_; }

  private:
    std::string root_;
    std::string folder_;
    bool ok_ = false;
};

const MusicFolder& musicFolder() {
    // Built on first use, once per process; its destructor removes the whole tree at exit.
    static MusicFolder folder;
    return folder;
}

void BM_AddDir2000Mp3(benchmark::State& state) {
    if (!musicFolder().ok()) {
        state.SkipWithError("no fixture files");
        return;
    }
    // Argument 0, 1 or 2 reading threads; 0 reads on the calling thread.
    const int workers = static_cast<int>(state.range(0));
    NoMessages messages;
    MediaTrackInfo info;
    AddDirProgress progress;
    std::size_t added = 0;
    for (auto _ : state) {
        // A new clipboard and set each iteration, so every add starts from an empty master list.
        RowClipboard clipboard;
        PlaylistSet set(clipboard, info, messages);
        set.setAddDirWorkers(workers);
        std::atomic<bool> cancel{false};
        added = set.AddDir(musicFolder().folder(), cancel, progress);
        // 2,000 rows must come back, and the first row's time must be the 20-second length, which
        // shows the durations were read.
        if (added != kFolderFiles || set.master().fields(0).TimeText != "00:20") {
            state.SkipWithError("the folder add went wrong");
            break;
        }
    }
    // Each iteration adds 2,000 files, so two iterations count 4,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(added));
    state.SetLabel(workers == 0 ? "on the calling thread"
                                : std::to_string(workers) + " reading thread(s)");
}
BENCHMARK(BM_AddDir2000Mp3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
