/*
 * Measures loudness for stored tracks that lack it. The calling thread collects their paths and
 * file stamps; a pool of low-priority workers claims indices through a shared atomic counter and
 * decodes each file. Results come back through a mutex-guarded queue to the calling thread, which
 * alone writes to the store. A shared stop flag ends the workers after cancellation, a store error
 * or completion.
 */
#include "companions/vault/loudness_pass.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/loudness_meter.hpp"
#include "companions/vault/text_words.hpp"

namespace noctiva::companions::vault {

namespace {

// The size and modification time the record held, compared with the file again before storing.
struct Pending {
    std::string path;
    FileStamp stamp;
};

struct Measured {
    std::size_t index = 0;
    std::optional<audio::LoudnessMeasure> measure;  // none: the file could not be decoded
};

bool cancelled(const LoudnessPassOptions& options) {
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

}  // namespace

LoudnessPassResult measureLoudness(Store& store, const LoudnessPassOptions& options) {
    std::vector<Pending> pending;
    store.forEachTrack([&pending](const TrackRecord& r) {
        // A track missing either value is measured again, so both are written together.
        if (!r.loudnessLufs || !r.truePeakDbtp) {
            pending.push_back({r.path, FileStamp{r.sizeBytes, r.mtimeNs}});
        }
    });
    LoudnessPassResult result;
    if (pending.empty()) {
        return result;
    }

    std::mutex lock;
    std::condition_variable ready;
    std::deque<Measured> done;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    const unsigned threads = options.threads != 0
                                 ? options.threads
                                 : std::max(1u, std::thread::hardware_concurrency() / 2);
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    // Never more workers than tracks: with 3 tracks and 8 threads, only 3 start.
    for (unsigned t = 0; t < std::min<std::size_t>(threads, pending.size()); ++t) {
        workers.emplace_back([&] {
            // Failure is harmless: the pass then runs at normal priority.
            (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
            for (;;) {
                // fetch_add hands each index to exactly one worker; once it passes the end, the
                // worker exits.
                const std::size_t i = next.fetch_add(1);
                if (i >= pending.size() || stop.load()) {
                    return;
                }
                Measured m{i, std::nullopt};
                // Passing &stop lets a long decode end early; a cancelled measure is not queued,
                // so it counts neither as failed nor as handled.
                const audio::LoudnessResult r = audio::MeasureLoudness(pending[i].path, &stop);
                if (r.status == audio::MeasureStatus::Cancelled) {
                    return;
                }
                if (r.status == audio::MeasureStatus::Ok) {
                    m.measure = r.measure;
                }
                {
                    std::lock_guard guard(lock);
                    done.push_back(m);
                }
                ready.notify_one();
            }
        });
    }

    // The store is used from this thread only; the workers only measure.
    std::size_t handled = 0;
    try {
        while (handled < pending.size()) {
            if (cancelled(options)) {
                result.cancelled = true;
                break;
            }
            std::deque<Measured> batch;
            {
                std::unique_lock guard(lock);
                // The 50 ms wake-up lets cancellation be noticed while no result arrives.
                ready.wait_for(guard, std::chrono::milliseconds(50), [&] { return !done.empty(); });
                // Swapping takes every queued result at once and releases the lock before the
                // store is written, so workers never wait on the store.
                batch.swap(done);
            }
            for (const Measured& m : batch) {
                ++handled;
                const Pending& p = pending[m.index];
                if (!m.measure) {
                    ++result.failed;
                } else if (fileStampOf(p.path) == p.stamp) {
                    // Non-finite values become the silence floor, and max raises quieter ones: -80
                    // LUFS is stored as -70.
                    const double lufs =
                        std::isfinite(m.measure->lufs) ? m.measure->lufs : kSilenceLufs;
                    const double peak = std::isfinite(m.measure->truePeakDbtp)
                                            ? m.measure->truePeakDbtp
                                            : kSilencePeakDbtp;
                    store.setLoudness(p.path, std::max(lufs, kSilenceLufs),
                                      std::max(peak, kSilencePeakDbtp));
                    ++result.measured;
                }
                if (options.onProgress) {
                    options.onProgress(handled, pending.size());
                }
            }
        }
    } catch (...) {
        // workers is declared after the state its threads use, so its jthreads join as the
        // exception leaves, before that state is destroyed.
        stop.store(true);
        throw;
    }
    stop.store(true);
    return result;
}

}  // namespace noctiva::companions::vault
