#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// What the loudness pass did: tracks measured and stored, tracks that could not be decoded
// whole, and whether it was stopped.
struct LoudnessPassResult {
    std::size_t measured = 0;
    std::size_t failed = 0;
    bool cancelled = false;
};

struct LoudnessPassOptions {
    // Measuring threads; 0 takes half the processors (at least one), so the machine stays
    // responsive: the pass decodes every file whole.
    unsigned threads = 0;
    // Called on the calling thread after each track with (done, total).
    std::function<void(std::size_t, std::size_t)> onProgress;
    // Set from any thread to stop; tracks not measured yet are measured by the next pass.
    const std::atomic<bool>* cancel = nullptr;
};

// A silent track has no integrated loudness; the library keeps it at the absolute gate, which
// no programme reaches, so it counts as measured.
inline constexpr double kSilenceLufs = -70.0;
inline constexpr double kSilencePeakDbtp = -120.0;

// Measures the integrated loudness and true peak of every stored track that has none yet and
// stores them. Runs after a scan's tag pass, as a pass of its own at low priority: decoding
// whole files takes far longer than reading tags, and the library is searchable meanwhile. A
// file changed since its record was read is left for the next scan. Throws StoreError when the
// store fails.
LoudnessPassResult measureLoudness(Store& store, const LoudnessPassOptions& options = {});

}  // namespace noctiva::companions::vault
