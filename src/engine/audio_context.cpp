/*
 * Owns the audio state every deck shares. The constructor fixes the output latency, the line input
 * is created on first use, and the levelling setting and loudness source are guarded by one mutex
 * so that the UI thread can set them while decks read them.
 */
#include "engine/audio_context.hpp"

namespace noctiva::engine {

AudioContext::AudioContext(const config::OutputSettings& settings,
                           const AudioContextOptions& options, const base::Clock& clock)
    : settings_(settings), options_(options), clock_(clock) {
    // A zero or negative option means "use the operator's setting", clamped; a positive value is
    // kept as given.
    if (options_.outputLatencyMs <= 0) {
        options_.outputLatencyMs = config::ClampOutputBufferMs(settings.OutputBufferMs);
    }
}

AudioContext::~AudioContext() {
    // The line input was built on audio_, so it is destroyed before the library is freed.
    lineIn_.reset();
    audio_.free();
}

TWsLineIn& AudioContext::LineIn() {
    if (!lineIn_) {
        lineIn_ = std::make_unique<TWsLineIn>(audio_, options_.captureWaitMs);
    }
    return *lineIn_;
}

void AudioContext::SetLevelling(const Levelling& levelling) {
    std::lock_guard guard(levellingLock_);
    levelling_ = levelling;
}

Levelling AudioContext::GetLevelling() const {
    std::lock_guard guard(levellingLock_);
    return levelling_;
}

void AudioContext::SetLoudnessSource(LoudnessSource* source) {
    std::lock_guard guard(levellingLock_);
    loudness_ = source;
}

double AudioContext::TrackGainDb(const std::string& path) {
    Levelling levelling;
    LoudnessSource* source = nullptr;
    {
        std::lock_guard guard(levellingLock_);
        levelling = levelling_;
        source = loudness_;
    }
    if (!levelling.enabled || source == nullptr) {
        return 0.0;
    }
    const auto measure = source->Lookup(path);
    // A track with no measurement plays at 0 dB, the same as with levelling off.
    return measure ? LevellingGainDb(*measure, levelling.target) : 0.0;
}

}  // namespace noctiva::engine
