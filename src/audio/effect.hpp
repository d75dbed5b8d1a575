#pragma once

#include <cstddef>
#include <memory>

#include "audio/effect_records.hpp"

namespace noctiva::audio {

// One effect in a channel's path. It is created (and allocates all its memory) on a control
// thread; from then on the audio thread calls setParameters and process, which must not
// allocate, lock or touch files. A parameter change takes effect smoothly: an effect ramps or
// cross-fades its internal values so that a change while playing never clicks.
class Effect {
  public:
    virtual ~Effect() = default;
    virtual EffectType type() const = 0;
    // Takes a record of this effect's type (callers check the type first). Out-of-range values
    // are clamped to what the effect supports.
    virtual void setParameters(const EffectRecord& record) noexcept = 0;
    // Processes interleaved stereo frames in place.
    virtual void process(float* stereo, std::size_t frames) noexcept = 0;
    // Clears internal state (delay lines, envelopes), as after a seek.
    virtual void reset() noexcept = 0;
};

// Creates an effect of `type` for a stream mixed at `sampleRate`, set to defaultRecord(type).
std::unique_ptr<Effect> createEffect(EffectType type, int sampleRate);

}  // namespace noctiva::audio
