/*
 * Walks the given folders for library files, compares each file's stamp with the stored one, and
 * brings the store up to date. `walk` gathers found files and passed-over paths; `scanFolders`
 * splits the found files into unchanged and to-read, and removes stored files no walk saw. The
 * files to read go into a `ReadQueue`: reader threads take paths by an atomic index and put
 * outcomes back under a mutex. Only the scanning thread collects outcomes, stores them in batches
 * and calls the callbacks. `JoinAll` stops and joins the readers on every way out, a store
 * exception included.
 */
#include "companions/vault/scanner.hpp"

#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "companions/vault/text_words.hpp"
#include "companions/vault/track_reader.hpp"

namespace noctiva::companions::vault {

namespace {

namespace fs = std::filesystem;

// A library file the walk found, with the stamp read then; it is read again only when this stamp
// differs from the stored one.
struct FoundFile {
    std::string path;
    FileStamp stamp;
};

// A file or folder the walk had to pass over, and why.
struct PassedOver {
    std::string path;
    std::string why;
};

// The library files under a folder; unreadable subfolders are passed over. Links to folders
// are not followed, so a link back up the tree cannot loop. The system opens nothing by a path
// of PATH_MAX bytes or more: such files, and folders whose files would have such paths, are
// told in `passedOver` rather than lost without a word.
void walk(const std::string& folder, std::vector<FoundFile>& out,
          std::unordered_set<std::string>& seen, std::vector<PassedOver>& passedOver) {
    // Shared by the iterator's constructor and increments: the loop ends at the first error,
    // keeping whatever was found before it.
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        // Its value is ignored: a failed type query counts as false, and the entry ends up passed
        // over as neither folder nor file.
        std::error_code typeError;
        std::string path = entry.path().string();
        // Any file inside has a path of at least the folder, "/" and one byte, that is size + 2
        // bytes. The cheap length test comes first, so the type is only asked of long paths.
        if (path.size() + 2 > PATH_MAX && entry.is_directory(typeError)) {
            // Stops the iterator from descending into this folder on its next increment.
            it.disable_recursion_pending();
            passedOver.push_back({std::move(path),
                                  "the folder's path is too long (the system opens no file by a "
                                  "path of 4096 bytes or more): the files in it are not read"});
            continue;
        }
        // Folders are entered by the iterator itself; only files are collected.
        if (entry.is_directory(typeError)) {
            continue;
        }
        // Only library files are reported; other over-long paths are passed over silently, as the
        // later test would drop them anyway.
        if (path.size() >= PATH_MAX) {
            if (isLibraryFile(path)) {
                passedOver.push_back({std::move(path),
                                      "the path is too long (the system opens no file by a path "
                                      "of 4096 bytes or more)"});
            }
            continue;
        }
        // Pipes, sockets and devices end here; a link to a regular file passes, since this check
        // follows links.
        if (!entry.is_regular_file(typeError)) {
            continue;
        }
        // `seen` spans all folders, so a file reached through overlapping folders such as "/music"
        // and "/music/rock" is counted once.
        if (!isLibraryFile(path) || seen.count(path) != 0) {
            continue;
        }
        // A file whose stamp cannot be read is left out and not marked seen, so any stored record
        // of it counts as gone.
        if (const auto stamp = fileStampOf(path)) {
            seen.insert(path);
            out.push_back({std::move(path), *stamp});
        }
    }
}

// What the readers hand the storing thread.
struct ReadOutcome {
    // `why` is filled by the reader and used only when `record` is empty.
    std::string path;
    std::optional<TrackRecord> record;
    std::string why;
};

// The files to read, shared by the reading threads, and their results on the way back.
class ReadQueue {
  public:
    explicit ReadQueue(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    // `fetch_add` gives every call its own index, so each path goes to exactly one reader without
    // a lock. With 3 paths and 2 readers, the calls get 0, 1, 2, then 3 and 4, which end both
    // readers.
    std::optional<std::string> take(const std::atomic<bool>* cancel) {
        if (stop_.load() || (cancel != nullptr && cancel->load())) {
            return std::nullopt;
        }
        const std::size_t i = next_.fetch_add(1);
        if (i >= paths_.size()) {
            return std::nullopt;
        }
        return paths_[i];
    }
    // The waiting thread is woken after the lock is released, so it does not block on the mutex.
    void put(ReadOutcome outcome) {
        {
            std::lock_guard guard(mutex_);
            done_.push_back(std::move(outcome));
        }
        ready_.notify_one();
    }
    // Readers take nothing more (the storing side has failed).
    void stop() { stop_ = true; }
    // Counted under the same mutex as `done_`, so `collect` sees results and finished readers
    // together. A reader calls this only after its last `put`.
    void readerFinished() {
        {
            std::lock_guard guard(mutex_);
            ++finishedReaders_;
        }
        ready_.notify_one();
    }
    // Waits for results (up to `wait`); false once every reader has finished and all is taken.
    bool collect(std::vector<ReadOutcome>& into, unsigned readers, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        // The timeout hands control back at least every `wait`, so progress can be reported while
        // no result arrives.
        ready_.wait_for(lock, wait, [&] { return !done_.empty() || finishedReaders_ == readers; });
        while (!done_.empty()) {
            into.push_back(std::move(done_.front()));
            done_.pop_front();
        }
        // It is false only when every reader has finished and this call drained nothing. A call
        // that drains the last results still returns true, and the next call then ends the loop.
        return !(finishedReaders_ == readers && into.empty());
    }

  private:
    std::vector<std::string> paths_;
    // Index of the next path to hand out; it may grow past the end, but such calls only compare
    // it.
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ReadOutcome> done_;
    // Guarded by `mutex_`, unlike the atomics above.
    unsigned finishedReaders_ = 0;
};

}  // namespace

// When the current folder cannot be read, the path is kept as given. Example: "music/./rock/" from
// /home/u becomes "/home/u/music/rock/" and then loses the slash. The loop keeps a lone "/" for
// the root.
std::string libraryFolder(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::absolute(fs::path(folder), error);
    if (error) {
        path = fs::path(folder);
    }
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

ScanResult scanFolders(Store& store, const std::vector<std::string>& folders,
                       const ScanOptions& options) {
    ScanResult result;
    std::vector<FoundFile> found;
    std::unordered_set<std::string> seen;
    // Holds only stamps from reachable folders, so records of unreachable folders are neither
    // compared nor treated as gone.
    std::unordered_map<std::string, FileStamp> stored;
    std::vector<PassedOver> passedOver;
    for (const std::string& folder : folders) {
        std::error_code error;
        // A path that is not a folder, or cannot be queried, is listed as unreachable, and its
        // records are not merged below.
        if (!fs::is_directory(folder, error)) {
            result.unreachable.push_back(folder);
            continue;
        }
        const std::size_t before = found.size();
        walk(folder, found, seen, passedOver);
        // A folder that lists as empty but holds records may be a mount point whose volume is
        // away: keep its records rather than drop a whole library.
        auto stamps = store.stampsUnder(folder);
        // All three must hold: nothing was found here, the store has records under it, and the
        // folder lists as empty.
        if (found.size() == before && !stamps.empty() && fs::is_empty(folder, error)) {
            result.unreachable.push_back(folder);
            // Marking its paths seen keeps them from counting as gone when an enclosing folder in
            // the list also holds them.
            for (const auto& [path, stamp] : stamps) {
                seen.insert(path);
            }
            continue;
        }
        // Keys already present stay in `stamps`, so overlapping folders add each path once.
        stored.merge(stamps);
    }
    result.counts.found = found.size();
    // Passed-over paths count as skipped before any reading starts.
    for (const PassedOver& file : passedOver) {
        ++result.counts.skipped;
        if (options.onSkipped) {
            options.onSkipped(file.path, file.why);
        }
    }

    std::vector<std::string> toRead;
    for (const FoundFile& file : found) {
        const auto it = stored.find(file.path);
        // A file with no stored record or a different stamp is read.
        if (it != stored.end() && it->second == file.stamp) {
            ++result.counts.unchanged;
        } else {
            toRead.push_back(file.path);
        }
    }
    std::vector<std::string> gone;
    // Stored paths that no walk saw, such as a file deleted since the last scan.
    for (const auto& [path, stamp] : stored) {
        if (seen.count(path) == 0) {
            gone.push_back(path);
        }
    }
    // Gives `remove` a fixed order, as `unordered_map` iteration order is unspecified.
    std::sort(gone.begin(), gone.end());
    if (!gone.empty()) {
        store.remove(gone);
        result.counts.removed = gone.size();
    }

    ScanProgress progress;
    progress.toRead = toRead.size();
    auto lastReport = std::chrono::steady_clock::now();
    // Throttled to one report per 50 ms unless `always`; the counts are copied at the moment of
    // the report.
    const auto report = [&](bool always) {
        if (!options.onProgress) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (always || now - lastReport >= std::chrono::milliseconds(50)) {
            lastReport = now;
            progress.counts = result.counts;
            options.onProgress(progress);
        }
    };
    // The first report already carries `toRead` and the skipped, unchanged and removed counts.
    report(true);

    if (!toRead.empty()) {
        // `hardware_concurrency` may return 0, hence the floor of one.
        unsigned readers = options.threads != 0 ? options.threads
                                                : std::max(1u, std::thread::hardware_concurrency());
        // There are never more readers than files: 3 files on 8 processors give 3 threads.
        readers = static_cast<unsigned>(std::min<std::size_t>(readers, toRead.size()));
        const std::size_t total = toRead.size();
        ReadQueue queue(std::move(toRead));
        std::vector<std::jthread> threads;
        threads.reserve(readers);
        for (unsigned t = 0; t < readers; ++t) {
            // Each reader owns its own `TrackReader` and touches only the queue, never the store
            // or the result.
            threads.emplace_back([&queue, &options] {
                TrackReader reader;
                while (auto path = queue.take(options.cancel)) {
                    ReadOutcome outcome;
                    outcome.record = reader.read(*path, outcome.why);
                    outcome.path = std::move(*path);
                    queue.put(std::move(outcome));
                }
                queue.readerFinished();
            });
        }
        // The readers end on their own once the queue is empty or the scan is cancelled; when
        // the store fails they are stopped and joined before the exception leaves.
        struct JoinAll {
            ReadQueue& queue;
            std::vector<std::jthread>& threads;
            ~JoinAll() {
                // Stopping first means each reader finishes at most the file in hand before `join`
                // returns; after a normal end, all readers are already done.
                queue.stop();
                for (auto& t : threads) {
                    t.join();
                }
            }
        } joinAll{queue, threads};

        std::vector<TrackRecord> batch;
        std::vector<std::string> dropped;
        // Records are stored before dropped paths are removed; both lists are cleared only after
        // their store call returns.
        const auto flush = [&] {
            if (!batch.empty()) {
                store.upsert(batch);
                batch.clear();
            }
            if (!dropped.empty()) {
                store.remove(dropped);
                dropped.clear();
            }
        };
        std::vector<ReadOutcome> outcomes;
        // Ends only when every reader has finished and all outcomes are drained; this also holds
        // after a cancel.
        while (queue.collect(outcomes, readers, std::chrono::milliseconds(50))) {
            for (ReadOutcome& outcome : outcomes) {
                ++progress.done;
                if (outcome.record) {
                    batch.push_back(std::move(*outcome.record));
                    ++result.counts.read;
                } else {
                    ++result.counts.skipped;
                    // Only a file with a stored record has anything to drop; a new file that fails
                    // to read leaves the store as it was.
                    if (stored.count(outcome.path) != 0) {
                        dropped.push_back(outcome.path);
                    }
                    if (options.onSkipped) {
                        options.onSkipped(outcome.path, outcome.why);
                    }
                }
                // Only the batch size triggers a flush, so `dropped` waits for the next flush. A
                // `batchSize` of 0 flushes after every outcome.
                if (batch.size() >= options.batchSize) {
                    flush();
                }
            }
            outcomes.clear();
            report(false);
        }
        flush();
        // Example: 10 files to read and a cancel after 6 gives done 6 < 10, so the scan counts as
        // cancelled.
        result.cancelled = progress.done < total;
    }
    // This final report is sent even when nothing was read.
    report(true);
    return result;
}

}  // namespace noctiva::companions::vault
