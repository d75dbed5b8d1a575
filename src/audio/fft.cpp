/*
 * Sets up one FFmpeg real-to-complex transform of 1024 points and a Hann window when constructed,
 * then on each call folds stereo to mono, windows it, transforms it and turns the lower 512 bins
 * into normalised magnitudes. If the transform cannot be set up, every call yields zeros.
 */
#include "audio/fft.hpp"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/tx.h>
}

namespace noctiva::audio {

Fft1024::Fft1024() {
    const float scale = 1.0f;
    av_tx_fn fn = nullptr;
    // On failure transform_ stays null, which magnitudes checks before touching the arrays.
    if (av_tx_init(&context_, &fn, AV_TX_FLOAT_RDFT, 0, kSize, &scale, 0) == 0) {
        transform_ = fn;
    }
    for (int i = 0; i < kSize; ++i) {
        window_[static_cast<std::size_t>(i)] =
            0.5f - 0.5f * static_cast<float>(std::cos(2.0 * std::numbers::pi * i / kSize));
    }
}

Fft1024::~Fft1024() {
    av_tx_uninit(&context_);
}

void Fft1024::magnitudes(std::span<const StereoFrame, kSize> frames,
                         std::span<float, kSize / 2> out) {
    if (transform_ == nullptr) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    for (std::size_t i = 0; i < kSize; ++i) {
        input_[i] = 0.5f * (frames[i].left + frames[i].right) * window_[i];
    }
    // Output is complex pairs, hence the stride of two floats; 513 pairs fill the kSize + 2
    // floats.
    transform_(context_, output_.data(), input_.data(), sizeof(float) * 2);
    // The Hann window sums to N/2; a sine of amplitude A gives |X| = A * N/4 at its bin.
    const float norm = 4.0f / kSize;
    // With N = 1024 the norm is 1/256, so a full-scale sine's 256 reads 1.0.
    for (std::size_t k = 0; k < kSize / 2; ++k) {
        const float re = output_[2 * k];
        // The DC bin of a real input has no imaginary part, so it is taken as zero.
        const float im = k == 0 ? 0.0f : output_[2 * k + 1];
        out[k] = std::sqrt(re * re + im * im) * norm;
    }
}

}  // namespace noctiva::audio
