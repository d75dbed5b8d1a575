/*
 * Turns a folder into playlist entries in two stages. FolderScan walks the tree depth first,
 * sorting each folder's names and remembering each folder's device and inode so a link cannot make
 * it loop, and collects the paths of audio files. ReadAhead then lets worker threads build entries
 * for those paths, each worker claiming the next index under one mutex and storing into that
 * index's slot, while the calling thread takes the slots in order, waiting on a condition variable
 * and calling the progress object, so the progress callbacks made here run on that thread. Both
 * stages check the cancel flag between steps.
 */
#include "playlists/add_dir.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "base/text_paths.hpp"
#include "media/audio_extensions.hpp"
#include "media/time_format.hpp"
#include "media/titles.hpp"

namespace noctiva::playlists {

namespace {

namespace fs = std::filesystem;

// A single character is kept, so "/" stays the root, while "music//" becomes "music".
std::string withoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && base::isSeparator(folder.back())) {
        folder.pop_back();
    }
    return folder;
}

class FolderScan {
  public:
    FolderScan(const std::atomic<bool>& cancel, AddDirProgress& progress)
        : cancel_(cancel), progress_(progress) {}

    void scan(const std::string& folder) {
        if (cancel_.load()) {
            return;
        }
        struct stat info {};
        // stat follows links, so a link to a folder is scanned and the device and inode recorded
        // are those of the real folder.
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            progress_.folderUnreadable(folder);
            return;
        }
        if (!visited_.emplace(info.st_dev, info.st_ino).second) {
            return;  // reached again through a link
        }
        progress_.scanningFolder(folder);

        struct Item {
            std::string key;
            std::string name;
            bool folder;
        };
        std::vector<Item> items;
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) {
            progress_.folderUnreadable(folder);
            return;
        }
        // increment with an error code reports a failed step instead of throwing; names gathered
        // before the failure are still sorted and added.
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) {
                progress_.folderUnreadable(folder);
                break;
            }
            if (cancel_.load()) {
                return;
            }
            std::string name = it->path().filename().string();
            std::error_code typeError;
            // A failed type query counts as not a folder, and the regular-file test then decides.
            const bool isFolder = it->is_directory(typeError);
            // Only regular files are audio: a pipe, socket or device named like one would block
            // the reading that follows for ever.
            if (!isFolder && (!media::IsAudioExtension(base::extensionOf(name)) ||
                              !it->is_regular_file(typeError))) {
                continue;
            }
            // The folded name gives a case-insensitive order; the raw name breaks ties, so "A.mp3"
            // and "a.mp3" always come in the same order.
            items.push_back({base::foldCase(name), std::move(name), isFolder});
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.key != b.key ? a.key < b.key : a.name < b.name;
        });
        // The root already ends in a separator, so its children do not get "//".
        const std::string prefix = folder == "/" ? folder : folder + "/";
        for (const Item& item : items) {
            if (cancel_.load()) {
                return;
            }
            if (item.folder) {
                // A subfolder is scanned at its place in the sorted order, before the siblings
                // that follow it.
                scan(prefix + item.name);
            } else {
                files_.push_back(prefix + item.name);
            }
        }
    }

    std::vector<std::string> take() { return std::move(files_); }

  private:
    const std::atomic<bool>& cancel_;
    AddDirProgress& progress_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::vector<std::string> files_;
};

// An entry for a file whose information could not be read at all: its file name and no
// duration, so the file is still added and visible.
PlaylistEntry fallbackEntry(const std::string& path) {
    PlaylistEntry entry;
    entry.DisplayName = media::FileTitle(path);
    entry.TimeText = media::FormatDuration(0);
    entry.FileName = path;
    return entry;
}

// Any std::exception from reading one file turns into a fallback entry, so one bad file neither
// stops the add nor escapes a worker thread.
PlaylistEntry readEntry(const std::string& path, TrackInfoSource& info) {
    try {
        return entryForFile(path, info);
    } catch (const std::exception&) {
        return fallbackEntry(path);
    }
}

// Example: for n = 5, i = 0 gives 0 and i = 4 gives 4*100/4 = 100; for n = 1 the divisor is 1 and
// the only entry gives 0.
int gaugeOf(std::size_t i, std::size_t n) {
    const std::size_t d = n > 1 ? n - 1 : 1;
    return static_cast<int>(i * 100 / d);
}

// Entries read ahead by the workers, handed over in order. Workers stay at most kAhead entries
// in front of the consumer, so a cancel wastes little work.
class ReadAhead {
  public:
    static constexpr std::size_t kAhead = 64;

    ReadAhead(const std::vector<std::string>& paths, TrackInfoSource& info,
              const std::atomic<bool>& cancel)
        : paths_(paths), info_(info), cancel_(cancel), results_(paths.size()) {}

    void work() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                // A worker may claim next_ only while it is below consumed_ + kAhead: with
                // consumed_ = 10, indices up to 73 can be read ahead; the other conditions wake it
                // so it can leave.
                spaceFree_.wait(lock, [&] {
                    return stop_ || cancel_.load() || next_ >= paths_.size() ||
                           next_ < consumed_ + kAhead;
                });
                if (stop_ || cancel_.load() || next_ >= paths_.size()) {
                    return;
                }
                // The index is claimed under the lock, so each path is read by exactly one worker.
                i = next_++;
            }
            // The read runs without the lock, so workers read in parallel and info_ is called from
            // several threads at once.
            PlaylistEntry entry = readEntry(paths_[i], info_);
            {
                std::lock_guard lock(mutex_);
                results_[i] = std::move(entry);
            }
            ready_.notify_all();
        }
    }

    // The entry at i once read; none when `cancel` was set before it was.
    std::optional<PlaylistEntry> take(std::size_t i, AddDirProgress& progress) {
        std::unique_lock lock(mutex_);
        while (!results_[i]) {
            if (cancel_.load()) {
                return std::nullopt;
            }
            // After each 50 ms without the entry, waiting() is called with the lock released, so
            // the window can handle events and set cancel while workers go on storing results.
            if (!ready_.wait_for(lock, std::chrono::milliseconds(50),
                                 [&] { return results_[i].has_value(); })) {
                lock.unlock();
                progress.waiting();
                lock.lock();
            }
        }
        std::optional<PlaylistEntry> entry = std::move(results_[i]);
        // The moved-from slot is cleared so it no longer holds an entry.
        results_[i].reset();
        // Advancing consumed_ and then notifying spaceFree_ lets a worker held at the read-ahead
        // limit claim its next index.
        consumed_ = i + 1;
        lock.unlock();
        spaceFree_.notify_all();
        return entry;
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so a worker between testing its predicate and blocking cannot
            // miss the notify.
            stop_ = true;
        }
        spaceFree_.notify_all();
    }

  private:
    // Held by reference: the paths must outlive this object, as they do in addFilesInOrder.
    const std::vector<std::string>& paths_;
    TrackInfoSource& info_;
    const std::atomic<bool>& cancel_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable spaceFree_;
    std::vector<std::optional<PlaylistEntry>> results_;
    std::size_t next_ = 0;
    std::size_t consumed_ = 0;
    bool stop_ = false;
};

}  // namespace

std::vector<std::string> scanAudioFolder(const std::string& folder, const std::atomic<bool>& cancel,
                                         AddDirProgress& progress) {
    FolderScan scan(cancel, progress);
    scan.scan(withoutTrailingSeparators(folder));
    return scan.take();
}

std::size_t addFilesInOrder(const std::vector<std::string>& paths, TrackInfoSource& info,
                            int workers, const std::atomic<bool>& cancel, AddDirProgress& progress,
                            const std::function<void(PlaylistEntry)>& add) {
    const std::size_t n = paths.size();
    std::size_t added = 0;
    // With no workers, each entry is read on the calling thread just before it is handed over.
    if (workers <= 0) {
        for (; added < n && !cancel.load(); ++added) {
            add(readEntry(paths[added], info));
            progress.progress(gaugeOf(added, n));
        }
        return added;
    }

    ReadAhead ahead(paths, info, cancel);
    std::vector<std::jthread> threads;
    // No more threads than paths; with no paths none start and the loop below adds nothing.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(workers), n);
    for (std::size_t t = 0; t < count; ++t) {
        threads.emplace_back([&ahead] { ahead.work(); });
    }
    // Whatever happens below, the workers are told to stop before they are joined.
    struct StopOnExit {
        ReadAhead& ahead;
        // Declared after `threads`, so destroyed first: stop() runs before the jthreads join,
        // otherwise a worker waiting for space would keep its join waiting for ever.
        ~StopOnExit() { ahead.stop(); }
    } stopOnExit{ahead};

    for (; added < n && !cancel.load(); ++added) {
        std::optional<PlaylistEntry> entry = ahead.take(added, progress);
        // No entry means cancel was set while the entry was awaited.
        if (!entry) {
            break;
        }
        add(std::move(*entry));
        // The gauge takes the index before the increment, so the last entry gives 100.
        progress.progress(gaugeOf(added, n));
    }
    return added;
}

}  // namespace noctiva::playlists
