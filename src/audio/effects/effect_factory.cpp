/*
 * Maps an EffectType to a new effect built for the given sample rate, after clamping the rate to
 * 8000..384000 Hz.
 */
#include <algorithm>

#include "audio/effect.hpp"
#include "audio/effects/compressor.hpp"
#include "audio/effects/echo.hpp"
#include "audio/effects/flanger.hpp"
#include "audio/effects/gargle.hpp"
#include "audio/effects/param_eq.hpp"
#include "audio/effects/reverb.hpp"

namespace noctiva::audio {

std::unique_ptr<Effect> createEffect(EffectType type, int sampleRate) {
    // Rates outside what any device offers would only size the buffers absurdly.
    sampleRate = std::clamp(sampleRate, 8000, 384000);
    // Each effect sizes its delay lines and ramp lengths from this clamped rate.
    switch (type) {
        case EffectType::ParamEq:
            return std::make_unique<fx::ParamEq>(sampleRate);
        case EffectType::Compressor:
            return std::make_unique<fx::Compressor>(sampleRate);
        case EffectType::Reverb:
            return std::make_unique<fx::Reverb>(sampleRate);
        case EffectType::Flanger:
            return std::make_unique<fx::Flanger>(sampleRate);
        case EffectType::Echo:
            return std::make_unique<fx::Echo>(sampleRate);
        case EffectType::Gargle:
            return std::make_unique<fx::Gargle>(sampleRate);
    }
    // Reached only for an EffectType value that none of the cases names; the caller then gets
    // nullptr.
    return nullptr;
}

}  // namespace noctiva::audio
