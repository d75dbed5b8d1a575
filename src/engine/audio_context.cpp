#include "engine/audio_context.hpp"

namespace noctiva::engine {

AudioContext::AudioContext(const config::OutputSettings& settings,
                           const AudioContextOptions& options, const base::Clock& clock)
    : settings_(settings), options_(options), clock_(clock) {}

AudioContext::~AudioContext() {
    lineIn_.reset();
    audio_.free();
}

TWsLineIn& AudioContext::LineIn() {
    if (!lineIn_) {
        lineIn_ = std::make_unique<TWsLineIn>(audio_, options_.captureWaitMs);
    }
    return *lineIn_;
}

}  // namespace noctiva::engine
