#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "config/loudness_cache.hpp"
#include "engine/loudness_gain.hpp"

namespace noctiva::engine {

// The tracks' measured loudness, kept in a cache file in the data folder.
//
// Background mode (the player): tracks are measured on a worker thread of low priority, one at a
// time, when they are added to a list (Request) or opened by a deck before they were measured;
// Lookup answers from what is known and never waits. The cache is written when the queue
// runs empty.
// On-demand mode (offline render): Lookup measures an unknown track at once on the caller's
// thread, so a render comes out the same every time.
class LoudnessLibrary final : public LoudnessSource {
  public:
    enum class Mode { Background, OnDemand };

    LoudnessLibrary(std::string cacheFile, Mode mode);
    ~LoudnessLibrary() override;
    LoudnessLibrary(const LoudnessLibrary&) = delete;
    LoudnessLibrary& operator=(const LoudnessLibrary&) = delete;

    const std::string& CacheFile() const { return cacheFile_; }
    // Reads the cache file; returns what is wrong with it (it is then ignored), else "".
    std::string Load();
    // Writes the cache file if anything was measured since; returns the failed write's text
    // (for the file-error message), else "".
    std::string Save();

    std::optional<audio::LoudnessMeasure> Lookup(const std::string& path) override;
    // Queues the tracks not measured yet (files only: the line input and CD tracks are skipped
    // by the worker). Cheap enough to call with a whole list on every change of it.
    void Request(const std::vector<std::string>& paths);
    // Blocks until the queue is empty and the worker idle (tests, the end of a headless run).
    void WaitIdle();
    // Tracks waiting to be measured.
    std::size_t Pending() const;

  private:
    std::optional<audio::LoudnessMeasure> measureAndStore(const std::string& path,
                                                          const config::FileStamp& stamp);
    void workerLoop();
    // Under lock_: whether the track needs measuring.
    bool wantedLocked(const std::string& path, const config::FileStamp& stamp) const;
    // Under lock_: puts the track in the queue unless it waits there already.
    bool enqueueLocked(const std::string& path);

    const std::string cacheFile_;
    const Mode mode_;
    mutable std::mutex lock_;
    std::mutex saveLock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    config::LoudnessCache cache_;
    // Tracks that could not be measured (not audio, unreadable), so they are not tried again
    // and again in this run.
    std::set<std::pair<std::string, std::int64_t>> failed_;
    std::deque<std::string> queue_;
    std::set<std::string> queued_;
    std::unordered_set<std::string> requested_;  // every path Request was given
    bool busy_ = false;
    bool dirty_ = false;
    std::atomic<bool> quit_{false};
    std::thread worker_;
};

}  // namespace noctiva::engine
