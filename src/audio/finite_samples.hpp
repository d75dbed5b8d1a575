#pragma once

#include <cmath>
#include <cstddef>

namespace noctiva::audio {

// A damaged file or a faulty user procedure can carry NaN or infinite samples. One of them
// poisons every effect it reaches (a compressor's envelope, an equaliser's state) and the mix,
// so each is replaced by silence before anything else sees it. Allocation-free and cheap enough
// for the audio thread.
template <typename Sample>
inline void replaceNonFinite(Sample* samples, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = Sample{0};
        }
    }
}

// The last guard of the output: a sample that is not a number becomes silence, anything else
// is held to full scale.
inline float clampToFullScale(float sample) noexcept {
    if (std::isnan(sample)) {
        return 0.0f;
    }
    return sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
}

}  // namespace noctiva::audio
