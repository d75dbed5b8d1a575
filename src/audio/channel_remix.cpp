#include "audio/channel_remix.hpp"

#include <array>
#include <numbers>

namespace noctiva::audio {

AVChannelLayout effectiveLayout(const AVChannelLayout& layout) {
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && layout.nb_channels > 0) {
        return layout;  // a native layout owns no memory, so a plain copy is a full one
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, layout.nb_channels > 0 ? layout.nb_channels : 2);
    return out;
}

ff::SwrPtr makeConverter(const AVChannelLayout& inLayout, AVSampleFormat inFormat, int inRate,
                         const AVChannelLayout& outLayout, AVSampleFormat outFormat, int outRate) {
    // FFmpeg 5.1 takes the layouts by non-const pointer; it only reads them.
    AVChannelLayout from = inLayout;
    AVChannelLayout to = outLayout;
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &to, outFormat, outRate, &from, inFormat, inRate, 0, nullptr) <
        0) {
        return nullptr;
    }
    ff::SwrPtr swr(raw);
    const int in = inLayout.nb_channels;
    const int out = outLayout.nb_channels;
    if (in == 1 && out == 2) {
        const std::array<double, 2> matrix{1.0, 1.0};
        if (swr_set_matrix(raw, matrix.data(), 1) < 0) {
            return nullptr;
        }
    } else if (in == 2 && out == 1) {
        const std::array<double, 2> matrix{0.5, 0.5};
        if (swr_set_matrix(raw, matrix.data(), 2) < 0) {
            return nullptr;
        }
    } else if (in > 2 && in > out) {
        // FFmpeg leaves the LFE channel out of a down-mix and, for float output, does not scale
        // the sum: a loud 7.1 file would lose its bass and clip.
        if (av_opt_set_double(raw, "lfe_mix_level", 1.0 / std::numbers::sqrt2, 0) < 0 ||
            av_opt_set_double(raw, "rematrix_maxval", 1.0, 0) < 0) {
            return nullptr;
        }
    }
    if (swr_init(raw) < 0) {
        return nullptr;
    }
    return swr;
}

}  // namespace noctiva::audio
