#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "playlists/playlist_entry.hpp"
#include "playlists/track_info.hpp"

namespace noctiva::playlists {

// What a folder add tells the window, always on the thread that runs the add. The window shows
// the texts and lets its events run in these calls, so it repaints and Esc can set the cancel
// flag.
class AddDirProgress {
  public:
    virtual ~AddDirProgress() = default;
    // The scan entered a folder (the folder label, with "ESC - отмена" beside it).
    virtual void scanningFolder(const std::string& /*folder*/) {}
    // A folder that could not be read; the scan goes on without it.
    virtual void folderUnreadable(const std::string& /*folder*/) {}
    // The scan is over and `files` files are to be added (the folder label gives way to the
    // gauge).
    virtual void addingStarted(std::size_t /*files*/) {}
    // After each added file: the gauge position 0..100.
    virtual void progress(int /*percent*/) {}
    // Called now and then while the next file is still being read.
    virtual void waiting() {}
    // The add is over (the gauge and "ESC - отмена" are hidden).
    virtual void finished() {}
};

// Threads that read file information during a folder add.
inline constexpr int kAddDirWorkers = 2;

// The supported audio files under `folder` (a trailing separator is ignored), depth first: the
// names of each folder are taken in sorted order (letter case folded, Cyrillic included), and a
// subfolder is scanned when it is met, before the rest of its parent. Each folder is scanned
// once, so a link back up the tree cannot loop. Stops when `cancel` is set and returns what it
// has collected so far.
std::vector<std::string> scanAudioFolder(const std::string& folder, const std::atomic<bool>& cancel,
                                         AddDirProgress& progress);

// Makes an entry for each path with entryForFile, reading on `workers` threads (on the calling
// thread when 0), and hands the entries to `add` in the order of `paths` on the calling thread.
// Stops before the next entry once `cancel` is set; the entries handed over stay. Returns the
// number handed over. Gauge: i*100 div (n-1), or div 1 when n is 1.
std::size_t addFilesInOrder(const std::vector<std::string>& paths, TrackInfoSource& info,
                            int workers, const std::atomic<bool>& cancel, AddDirProgress& progress,
                            const std::function<void(PlaylistEntry)>& add);

}  // namespace noctiva::playlists
