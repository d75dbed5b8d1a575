/*
 * Holds deleters that let std::unique_ptr own FFmpeg's demuxer, decoder, packet, frame and
 * resampler objects, each through the matching FFmpeg close or free call. It also declares the
 * mapping from the player's sample formats to FFmpeg's.
 */
#pragma once

#include <memory>

#include "audio/audio_types.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace noctiva::audio::ff {

// Owners of FFmpeg objects.
struct FormatCloser {
    // These FFmpeg calls take the pointer's address and null it, which here touches only the
    // deleter's local copy.
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

AVSampleFormat toAvFormat(SampleFormat format);

}  // namespace noctiva::audio::ff
