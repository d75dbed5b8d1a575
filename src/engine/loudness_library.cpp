/*
 * Keeps measured loudness per file in a cache keyed by path and file stamp, measuring unknown
 * files either at once on the caller's thread or on one low-priority worker fed through a queue.
 * lock_ guards the cache, the failed set, the queue and the flags; the measurement itself runs
 * without it, and the file's stamp is read again afterwards before a result is stored. saveLock_
 * spans a whole Save, so the worker's save after its queue empties and the owner's save never
 * interleave, and a failed write marks the cache dirty again.
 */
#include "engine/loudness_library.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace noctiva::engine {

namespace {

// Measuring decodes whole files: it yields to everything the air needs.
void lowerThisThreadsPriority() {
    // Failure is harmless: the thread then measures at normal priority.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

}  // namespace

LoudnessLibrary::LoudnessLibrary(std::string cacheFile, Mode mode)
    : cacheFile_(std::move(cacheFile)), mode_(mode) {
    if (mode_ == Mode::Background) {
        worker_ = std::thread([this] { workerLoop(); });
    }
}

LoudnessLibrary::~LoudnessLibrary() {
    {
        std::lock_guard guard(lock_);
        // Set under lock_ so the worker cannot test its wait predicate between this store and the
        // notify and miss the wake-up; quit_ also cancels a measurement in progress.
        quit_.store(true);
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::string LoudnessLibrary::Load() {
    std::lock_guard guard(lock_);
    dirty_ = false;
    return cache_.Load(cacheFile_);
}

std::string LoudnessLibrary::Save() {
    // The worker and the owner may both save: one write at a time, each of the newest entries.
    std::lock_guard saving(saveLock_);
    std::string content;
    {
        std::lock_guard guard(lock_);
        if (!dirty_) {
            return {};
        }
        content = cache_.Serialise();
        // Cleared before the write with lock_ released, so a result stored during the write sets
        // dirty_ again and is saved next time.
        dirty_ = false;
    }
    const base::WriteOutcome outcome = config::LoudnessCache::Write(cacheFile_, content);
    if (!outcome.ok()) {
        std::lock_guard guard(lock_);
        // Marked dirty again so the next Save retries the write.
        dirty_ = true;
        return std::string(base::writeStepName(outcome.failedStep)) + ": " +
               std::strerror(outcome.error);
    }
    return {};
}

bool LoudnessLibrary::wantedLocked(const std::string& path, const config::FileStamp& stamp) const {
    // The failed key includes the modification time, so a file changed after a failed measurement
    // is tried again.
    return !cache_.Find(path, stamp) && failed_.count({path, stamp.mtimeNs}) == 0;
}

std::optional<audio::LoudnessMeasure> LoudnessLibrary::Lookup(const std::string& path) {
    const auto stamp = config::stampOf(path);
    if (!stamp) {
        return std::nullopt;
    }
    {
        std::lock_guard guard(lock_);
        if (auto known = cache_.Find(path, *stamp)) {
            return known;
        }
        if (!wantedLocked(path, *stamp)) {
            return std::nullopt;
        }
    }
    // On-demand mode measures here, on the caller's thread, before answering.
    if (mode_ == Mode::OnDemand) {
        return measureAndStore(path, *stamp);
    }
    bool added = false;
    {
        std::lock_guard guard(lock_);
        added = enqueueLocked(path);
    }
    if (added) {
        wake_.notify_one();
    }
    return std::nullopt;
}

void LoudnessLibrary::Request(const std::vector<std::string>& paths) {
    if (mode_ != Mode::Background) {
        return;
    }
    // Lists are handed over whole on every change: each path is taken once per run, and the
    // file itself is looked at on the worker, never on the caller's thread.
    bool added = false;
    {
        std::lock_guard guard(lock_);
        for (const std::string& path : paths) {
            // requested_ never shrinks, so a path that comes again in later lists is queued at
            // most once per run from Request.
            if (requested_.insert(path).second) {
                added = enqueueLocked(path) || added;
            }
        }
    }
    if (added) {
        wake_.notify_one();
    }
}

bool LoudnessLibrary::enqueueLocked(const std::string& path) {
    if (!queued_.insert(path).second) {
        return false;
    }
    queue_.push_back(path);
    return true;
}

void LoudnessLibrary::WaitIdle() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [this] {
        // Also ends the wait when no worker thread exists, as in on-demand mode, where nothing
        // would ever notify idle_.
        return (queue_.empty() && !busy_) || worker_.get_id() == std::thread::id();
    });
}

std::size_t LoudnessLibrary::Pending() const {
    std::lock_guard guard(lock_);
    return queue_.size();
}

std::optional<audio::LoudnessMeasure> LoudnessLibrary::measureAndStore(
    const std::string& path, const config::FileStamp& stamp) {
    // Runs without lock_; lock_ is taken only after it returns.
    const audio::LoudnessResult result = audio::MeasureLoudness(path, &quit_);
    std::lock_guard guard(lock_);
    if (result.status == audio::MeasureStatus::Cancelled) {
        return std::nullopt;
    }
    // A file changed while it was measured belongs to neither version.
    if (config::stampOf(path) != stamp) {
        return std::nullopt;
    }
    if (result.status != audio::MeasureStatus::Ok) {
        failed_.insert({path, stamp.mtimeNs});
        return std::nullopt;
    }
    if (cache_.Store(path, stamp, result.measure)) {
        dirty_ = true;
    }
    return config::keptPrecision(result.measure);
}

void LoudnessLibrary::workerLoop() {
    lowerThisThreadsPriority();
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return quit_.load() || !queue_.empty(); });
        if (quit_.load()) {
            break;
        }
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        // Dropped from queued_ before the measurement, so a Lookup meanwhile can queue it again;
        // wantedLocked skips it once it is stored.
        queued_.erase(path);
        busy_ = true;
        // Released while the stamp is read and the file decoded, so Lookup and Request never wait
        // for a measurement.
        guard.unlock();
        if (const auto stamp = config::stampOf(path)) {
            bool wanted = false;
            {
                std::lock_guard check(lock_);
                wanted = wantedLocked(path, *stamp);
            }
            if (wanted) {
                measureAndStore(path, *stamp);
            }
        }
        // Pending takes lock_ itself, hence the call with the guard released; the cache is saved
        // only when nothing waits.
        if (Pending() == 0) {
            Save();
        }
        guard.lock();
        busy_ = false;
        if (queue_.empty()) {
            idle_.notify_all();
        }
    }
    // After quit, busy_ is cleared and waiters are woken to check their conditions again.
    busy_ = false;
    idle_.notify_all();
}

}  // namespace noctiva::engine
