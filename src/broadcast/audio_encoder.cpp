/*
 * Turns interleaved stereo float frames into an MP3 or Ogg byte stream through FFmpeg and hands
 * the bytes to a caller's write callback. toStream builds a State whose open() sets up the
 * encoder, the container, a resampler, a sample FIFO and an I/O context that routes the muxer's
 * writes and seeks to the callbacks, then writes the header. Each encode() resamples the input in
 * chunks into the FIFO, sends whole codec frames to the encoder, writes the packets that come out
 * and flushes the I/O buffer. finish() drains the resampler and the encoder and writes the
 * trailer. The first error is kept in State::error, and every later call then fails.
 */
#include "broadcast/audio_encoder.hpp"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace noctiva::broadcast {

// Mp3, and any value outside the enum, falls through to "mp3", so every Codec value has a name.
const char* codecName(Codec codec) {
    switch (codec) {
        case Codec::Vorbis:
            return "vorbis";
        case Codec::Opus:
            return "opus";
        case Codec::Mp3:
            break;
    }
    return "mp3";
}

// The match is exact and case-sensitive; when nothing matches, `codec` is left as it was and false
// is returned.
bool codecFromName(const std::string& name, Codec& codec) {
    for (const Codec c : {Codec::Mp3, Codec::Vorbis, Codec::Opus}) {
        if (name == codecName(c)) {
            codec = c;
            return true;
        }
    }
    return false;
}

// Vorbis and Opus both go into Ogg, so only Mp3 gets an extension of its own.
const char* codecExtension(Codec codec) {
    return codec == Codec::Mp3 ? ".mp3" : ".ogg";
}

namespace {

std::string averror(int code) {
    // The zeroed buffer keeps the text terminated, whatever av_strerror writes.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// As in codecName, anything but Vorbis or Opus gets the MP3 encoder.
const char* encoderName(Codec codec) {
    switch (codec) {
        case Codec::Vorbis:
            return "libvorbis";
        case Codec::Opus:
            return "libopus";
        case Codec::Mp3:
            break;
    }
    return "libmp3lame";
}

// The input's rate when the codec takes it, else the lowest it takes above it, else its highest
// (Opus takes 48000 and below only).
int codecRate(const AVCodec* codec, int wanted) {
    // A codec that lists no rates is taken to accept any, so the input's rate stands.
    if (codec->supported_samplerates == nullptr) {
        return wanted;
    }
    // Worked example: with a list of 48000, 24000 and 16000 and 44100 wanted, nothing matches,
    // `above` becomes 48000 and is returned; with 96000 wanted, `above` stays 0 and `highest`,
    // 48000, is returned.
    int above = 0;
    int highest = 0;
    for (const int* r = codec->supported_samplerates; *r != 0; ++r) {
        if (*r == wanted) {
            return wanted;
        }
        if (*r > wanted && (above == 0 || *r < above)) {
            above = *r;
        }
        highest = std::max(highest, *r);
    }
    return above != 0 ? above : highest;
}

}  // namespace

// When the encoder is not built in, the input's rate is reported; toStream would then fail on the
// missing encoder.
int encodedSampleRate(Codec codec, int inputRate) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(codec));
    return encoder != nullptr ? codecRate(encoder, inputRate) : inputRate;
}

// Every FFmpeg object of one encoder and its progress. It is owned by the AudioEncoder, and the
// destructor frees whatever open() got as far as creating.
struct AudioEncoder::State {
    EncoderSettings settings;
    Write write;
    Seek seek;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    bool headerWritten = false;
    bool finished = false;
    // Counted in samples at the codec's rate, since the codec's time base is 1/sample_rate.
    std::int64_t nextPts = 0;
    // Counted before resampling, so at the input's rate.
    std::uint64_t framesIn = 0;
    std::string error;
    std::vector<std::uint8_t*> planes;

    ~State() {
        if (format != nullptr) {
            // Nothing more is written: what is still buffered belongs to a failed or spent
            // output.
            if (format->pb != nullptr) {
                // With AVFMT_FLAG_CUSTOM_IO the I/O context and its buffer are not freed by
                // avformat_free_context, so they go first; the buffer is taken from pb because
                // FFmpeg may have replaced the one allocated in open().
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
        avcodec_free_context(&codec);
        swr_free(&swr);
        if (fifo != nullptr) {
            av_audio_fifo_free(fifo);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    // Appends FFmpeg's text when a code is given, and returns false so a caller can write `return
    // fail(...)`.
    bool fail(const std::string& what, int code = 0) {
        error = code == 0 ? what : what + ": " + averror(code);
        return false;
    }

    bool open() {
        const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(settings.codec));
        if (encoder == nullptr) {
            return fail(std::string("the ") + encoderName(settings.codec) +
                        " encoder is not available");
        }
        const char* muxer = settings.codec == Codec::Mp3 ? "mp3" : "ogg";
        int rc = avformat_alloc_output_context2(&format, nullptr, muxer, nullptr);
        if (rc < 0 || format == nullptr) {
            return fail("cannot create the container", rc);
        }
        codec = avcodec_alloc_context3(encoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (codec == nullptr || packet == nullptr || frame == nullptr) {
            return fail("out of memory");
        }
        // The codec may run at another rate than the input; the resampler set up below bridges the
        // two.
        codec->sample_rate = codecRate(encoder, settings.sampleRate);
        codec->sample_fmt =
            encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&codec->ch_layout, 2);
        codec->bit_rate = static_cast<std::int64_t>(settings.bitrateKbps) * 1000;
        codec->time_base = AVRational{1, codec->sample_rate};
        // The flag has to be set before avcodec_open2, so the encoder puts its headers into
        // extradata for the muxer to write.
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if ((rc = avcodec_open2(codec, encoder, nullptr)) < 0) {
            return fail("cannot open the encoder", rc);
        }
        stream = avformat_new_stream(format, nullptr);
        if (stream == nullptr) {
            return fail("out of memory");
        }
        stream->time_base = codec->time_base;
        // This is copied after the codec is opened, so the stream gets the extradata and frame
        // size the encoder settled on.
        if ((rc = avcodec_parameters_from_context(stream->codecpar, codec)) < 0) {
            return fail("cannot set up the stream", rc);
        }
        // The metadata is set before the header is written, so it goes into that header.
        if (!settings.title.empty()) {
            av_dict_set(&stream->metadata, "title", settings.title.c_str(), 0);
            av_dict_set(&format->metadata, "title", settings.title.c_str(), 0);
        }
        if (!settings.artist.empty()) {
            av_dict_set(&stream->metadata, "artist", settings.artist.c_str(), 0);
            av_dict_set(&format->metadata, "artist", settings.artist.c_str(), 0);
        }

        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // From the caller's interleaved float stereo at the input rate to the codec's own format,
        // layout and rate.
        if ((rc = swr_alloc_set_opts2(&swr, &codec->ch_layout, codec->sample_fmt,
                                      codec->sample_rate, &stereo, AV_SAMPLE_FMT_FLT,
                                      settings.sampleRate, 0, nullptr)) < 0 ||
            (rc = swr_init(swr)) < 0) {
            return fail("cannot set up the conversion", rc);
        }
        // The FIFO holds two channels in the codec's sample format; 4096 is only its starting
        // size, since writes enlarge it.
        fifo = av_audio_fifo_alloc(codec->sample_fmt, 2, 4096);
        if (fifo == nullptr) {
            return fail("out of memory");
        }

        AVDictionary* options = nullptr;
        constexpr int kBuffer = 4096;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
        // `this` is the opaque pointer through which the static callbacks reach `write` and
        // `seek`; without a Seek, the context is created unseekable.
        format->pb = avio_alloc_context(buffer, kBuffer, 1, this, nullptr, &State::writeOutput,
                                        seek ? &State::seekOutput : nullptr);
        if (format->pb == nullptr) {
            av_free(buffer);
            return fail("out of memory");
        }
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (!seek) {
            // A listener joins at any moment, and a continuation follows an earlier stream: no
            // tag block in front, no header to seek back to.
            av_dict_set(&options, "id3v2_version", "0", 0);
            av_dict_set(&options, "write_xing", "0", 0);
        }
        if (settings.codec != Codec::Mp3) {
            // Short pages keep a listener's delay and a reconnect's loss small.
            av_dict_set(&options, "page_duration", "250000", 0);
        }
        // The header reads the options; the dictionary is freed whether or not all of them were
        // used.
        rc = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (rc < 0) {
            return fail("cannot write the header", rc);
        }
        headerWritten = true;
        // Flushing here makes the header reach the callback before toStream returns.
        return flushOutput();
    }

    static int writeOutput(void* opaque, std::uint8_t* data, int size) {
        auto* self = static_cast<State*>(opaque);
        // Returns the full size only when the callback takes every byte; a refusal becomes EIO,
        // which lands in pb->error and fails the next flushOutput() or packet write.
        return self->write(data, static_cast<std::size_t>(size)) ? size : AVERROR(EIO);
    }

    static std::int64_t seekOutput(void* opaque, std::int64_t offset, int whence) {
        // Size queries are refused; for any other seek the AVSEEK_FORCE bit is stripped, so the
        // callback sees a plain lseek-style whence.
        if ((whence & AVSEEK_SIZE) != 0) {
            return AVERROR(ENOSYS);
        }
        const std::int64_t at = static_cast<State*>(opaque)->seek(offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(EIO) : at;
    }

    // Hands what the container layer holds to the callback, so the output ends on a whole
    // frame or page.
    bool flushOutput() {
        avio_flush(format->pb);
        if (format->pb->error < 0) {
            return fail("writing failed", format->pb->error);
        }
        return true;
    }

    bool drainPackets() {
        for (;;) {
            int rc = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, and EOF comes after it has been drained;
            // either ends the loop without an error.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                return fail("encoding failed", rc);
            }
            // The muxer may have changed the stream's time base while writing the header, so
            // timestamps are converted from the codec's base.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) {
                return fail("writing failed", rc);
            }
        }
    }

    // Sends whole codec frames from the fifo (and the short last one when `flush`).
    bool sendFrames(bool flush) {
        // A frame_size of 0 means the encoder takes frames of any length, and 1024 is used then.
        // Worked example: with a frame_size of 1152 and 3000 samples queued, two frames go out and
        // 696 samples wait for the next call or for the flush.
        const int size = codec->frame_size > 0 ? codec->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= size || (flush && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo));
            av_frame_unref(frame);
            frame->nb_samples = n;
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
            // Each frame gets a fresh buffer, since av_frame_unref released the previous one,
            // which the encoder may still hold a reference to.
            int rc = av_frame_get_buffer(frame, 0);
            if (rc < 0) {
                return fail("out of memory", rc);
            }
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), n) != n) {
                return fail("conversion failed");
            }
            // The timestamps follow on from the last frame, so the stream has no gaps in time.
            frame->pts = nextPts;
            nextPts += n;
            if ((rc = avcodec_send_frame(codec, frame)) < 0) {
                return fail("encoding failed", rc);
            }
            if (!drainPackets()) {
                return false;
            }
        }
        return true;
    }

    bool convert(const float* input, int count) {
        // This is an upper bound for `count` input samples plus whatever the resampler still
        // holds. Worked example: 4096 frames going from 44100 to 48000 need room for about 4459
        // samples plus the resampler's delay.
        const int room = swr_get_out_samples(swr, count);
        if (room <= 0) {
            return true;
        }
        std::uint8_t** out = nullptr;
        int rc = av_samples_alloc_array_and_samples(&out, nullptr, 2, room, codec->sample_fmt, 0);
        if (rc < 0) {
            return fail("out of memory", rc);
        }
        const auto* in = reinterpret_cast<const std::uint8_t*>(input);
        // A null input with a count of 0 drains the resampler's buffered tail; finish() relies on
        // this.
        const int got = swr_convert(swr, out, room, input != nullptr ? &in : nullptr, count);
        bool ok = got >= 0;
        if (got > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(out), got) != got) {
            ok = false;
        }
        // out[0] is the one allocation behind every plane, so it is freed first and then the array
        // of pointers.
        av_freep(&out[0]);
        av_freep(&out);
        return ok || fail("conversion failed");
    }
};

AudioEncoder::AudioEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioEncoder::~AudioEncoder() = default;

// On failure the State is destroyed here, which frees whatever open() had allocated; only its
// message is kept.
std::unique_ptr<AudioEncoder> AudioEncoder::toStream(Write write, const EncoderSettings& settings,
                                                     std::string& error, Seek seek) {
    auto state = std::make_unique<State>();
    state->settings = settings;
    state->write = std::move(write);
    state->seek = std::move(seek);
    if (!state->open()) {
        error = state->error;
        return nullptr;
    }
    return std::unique_ptr<AudioEncoder>(new AudioEncoder(std::move(state)));
}

bool AudioEncoder::encode(const audio::StereoFrame* frames, std::size_t count) {
    State& s = *state_;
    // After finish() or after the first error, every call is refused without touching FFmpeg.
    if (s.finished || !s.error.empty()) {
        return false;
    }
    s.framesIn += count;
    // StereoFrame is two floats, which is FFmpeg's interleaved float stereo.
    const auto* samples = reinterpret_cast<const float*>(frames);
    constexpr std::size_t kChunk = 4096;
    // Worked example: 10000 frames go through as 4096, 4096 and 1808, which bounds the resampler's
    // temporary buffer.
    for (std::size_t done = 0; done < count; done += kChunk) {
        const auto n = static_cast<int>(std::min(kChunk, count - done));
        if (!s.convert(samples + 2 * done, n) || !s.sendFrames(false)) {
            return false;
        }
    }
    return s.flushOutput();
}

bool AudioEncoder::finish() {
    State& s = *state_;
    // A second call does no work and reports whether the first one succeeded.
    if (s.finished) {
        return s.error.empty();
    }
    // The flag is set before the work, so a failed finish is not run again and encode() stays
    // refused.
    s.finished = true;
    if (!s.error.empty()) {
        return false;
    }
    // The order matters: the resampler's tail first, then every queued sample including the short
    // last frame, then a null frame to drain the encoder, and only then the trailer.
    if (!s.convert(nullptr, 0) || !s.sendFrames(true)) {
        return false;
    }
    int rc = avcodec_send_frame(s.codec, nullptr);
    if (rc < 0) {
        return s.fail("encoding failed", rc);
    }
    if (!s.drainPackets()) {
        return false;
    }
    if ((rc = av_write_trailer(s.format)) < 0) {
        return s.fail("writing failed", rc);
    }
    return s.flushOutput();
}

std::uint64_t AudioEncoder::framesIn() const {
    return state_->framesIn;
}

const std::string& AudioEncoder::error() const {
    return state_->error;
}

}  // namespace noctiva::broadcast
