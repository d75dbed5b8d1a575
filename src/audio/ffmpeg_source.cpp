#include "audio/ffmpeg_source.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include "audio/channel_remix.hpp"
#include "audio/finite_samples.hpp"
#include "audio/mp3_length.hpp"
#include "audio/ogg_length.hpp"
#include "base/text_paths.hpp"

namespace noctiva::audio {

AVSampleFormat ff::toAvFormat(SampleFormat format) {
    switch (format) {
        case SampleFormat::Int8:
            return AV_SAMPLE_FMT_U8;
        case SampleFormat::Int16:
            return AV_SAMPLE_FMT_S16;
        case SampleFormat::Float32:
            return AV_SAMPLE_FMT_FLT;
    }
    return AV_SAMPLE_FMT_S16;
}

namespace {

ErrorCode fileError(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == EACCES ? ErrorCode::FileRead : ErrorCode::FileNotFound;
    }
    if (!S_ISREG(st.st_mode)) {
        return ErrorCode::FileRead;
    }
    if (st.st_size == 0) {
        return ErrorCode::UnknownFormat;
    }
    return ErrorCode::Ok;
}

bool isPcm(AVCodecID id) {
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

}  // namespace

std::unique_ptr<FfmpegSource> FfmpegSource::open(const std::string& path, SampleFormat format,
                                                 ErrorCode& error) {
    error = fileError(path);
    if (error != ErrorCode::Ok) {
        return nullptr;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = ErrorCode::FileRead;
        return nullptr;
    }
    // Damaged or unusual files are normal in a music library; the player reports through its
    // own error codes, not through FFmpeg's console log.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    std::unique_ptr<FfmpegSource> s(new FfmpegSource());
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }
    s->container_.reset(raw);
    // Where the header reading left off: for PCM containers, the first byte of the samples.
    const std::int64_t dataStart = raw->pb != nullptr ? avio_tell(raw->pb) : -1;
    // Most containers give the stream's rate, channels and codec in their headers; reading ahead
    // to find them (slow for WAV) is only needed when they do not.
    bool described = raw->nb_streams > 0;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVCodecParameters* p = raw->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO &&
            (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0 ||
             p->codec_id == AV_CODEC_ID_NONE)) {
            described = false;
        }
    }
    if (!described && avformat_find_stream_info(raw, nullptr) < 0) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    s->streamIndex_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (s->streamIndex_ == AVERROR_DECODER_NOT_FOUND) {
        error = ErrorCode::Codec;
        return nullptr;
    }
    if (s->streamIndex_ < 0 || decoder == nullptr) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }
    AVStream* stream = raw->streams[s->streamIndex_];
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != s->streamIndex_) {
            raw->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    s->codec_.reset(avcodec_alloc_context3(decoder));
    if (!s->codec_ || avcodec_parameters_to_context(s->codec_.get(), stream->codecpar) < 0 ||
        avcodec_open2(s->codec_.get(), decoder, nullptr) < 0) {
        error = ErrorCode::Codec;
        return nullptr;
    }
    s->packet_.reset(av_packet_alloc());
    s->frame_.reset(av_frame_alloc());
    s->timeBase_ = stream->time_base;
    // The stream's start time already counts the encoder delay that the decoder drops, so time
    // stamps measured from it index the samples as delivered.
    s->firstPts_ = stream->start_time;
    s->prerollFrames_ = isPcm(stream->codecpar->codec_id) ? 0 : 8192;

    const int rate = stream->codecpar->sample_rate;
    const int channels = stream->codecpar->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }
    // A mono start may turn stereo later (files joined end to end, a chained stream), and a
    // stream keeps the channel count it opened with; mono decoded to stereo sounds the same (the
    // converter puts it on both sides at full level), so a later stereo part keeps its sides.
    s->format_ = StreamFormat{rate, std::max(channels, 2), format};

    // Decode the first frame now: a file that only looks like audio fails to open.
    if (!s->decodeNext()) {
        error = ErrorCode::UnknownFormat;
        return nullptr;
    }

    // Where the container's own duration is only a guess (an MP3 without a frame count is sized
    // by its first frame's bit rate, a chained Ogg by its last chain) or rests on a header that
    // can be corrupt, the frame or page headers give the length that decoding will reach.
    const std::string_view container = raw->iformat->name;
    if (stream->codecpar->codec_id == AV_CODEC_ID_MP3 && container == "mp3") {
        if (auto counted = mp3DecodedLength(path)) {
            s->length_ = *counted;
            s->exact_ = true;
        }
    } else if (stream->codecpar->codec_id == AV_CODEC_ID_VORBIS && container == "ogg") {
        if (auto counted = oggVorbisLength(path)) {
            s->length_ = counted->frames;
            s->exact_ = counted->exact;
        }
    }
    if (s->length_ == 0 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        s->length_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    }
    if (s->length_ == 0 && raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
        s->length_ = av_rescale_q(raw->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
    }
    // WAV and WMA headers are often wrong (written to a pipe, cut, re-muxed); what the file
    // holds decides, before the first sample is heard, so the mix points land from the start.
    if (container == "wav" || container == "asf" || s->length_ == 0) {
        if (!s->measureLength(dataStart)) {
            error = ErrorCode::UnknownFormat;
            return nullptr;
        }
    }
    error = ErrorCode::Ok;
    return s;
}

bool FfmpegSource::measureLength(std::int64_t dataStart) {
    const AVStream* stream = container_->streams[streamIndex_];
    const AVCodecParameters* p = stream->codecpar;
    const std::int64_t fileSize = container_->pb != nullptr ? avio_size(container_->pb) : -1;
    if (isPcm(p->codec_id) && p->block_align > 0 && dataStart >= 0 && fileSize > dataStart) {
        // Fixed-size frames: what the file holds after the header, to the last whole frame. A
        // header that says less (chunks after the samples) is where decoding stops; one that says
        // more (a cut file) or nothing (size fields 0 or 0xFFFFFFFF) is not.
        const std::int64_t held = (fileSize - dataStart) / p->block_align;
        if (length_ == 0 || length_ > held) {
            length_ = held;
        }
        exact_ = true;
        return true;
    }
    // Otherwise read the packets to the end (no decoding) to find about where the samples end,
    // then decode the last seconds from there: packet times leave out the decoder's own delay
    // and rounding, which only decoding shows.
    std::int64_t end = AV_NOPTS_VALUE;
    while (av_read_frame(container_.get(), packet_.get()) >= 0) {
        if (packet_->stream_index == streamIndex_ && packet_->pts != AV_NOPTS_VALUE) {
            const std::int64_t packetEnd =
                packet_->pts + std::max<std::int64_t>(packet_->duration, 0);
            end = end == AV_NOPTS_VALUE ? packetEnd : std::max(end, packetEnd);
        }
        av_packet_unref(packet_.get());
    }
    std::int64_t estimate = length_;
    if (end != AV_NOPTS_VALUE) {
        estimate = av_rescale_q(end - (firstPts_ == AV_NOPTS_VALUE ? 0 : firstPts_), timeBase_,
                                AVRational{1, format_.sampleRate});
    }
    const std::int64_t tail = 2 * static_cast<std::int64_t>(format_.sampleRate);
    if (seek(std::max<std::int64_t>(0, estimate - tail))) {
        std::vector<std::byte> scratch(4096 * static_cast<std::size_t>(format_.bytesPerFrame()));
        while (!finished_) {
            read(scratch.data(), 4096);  // reaching the end makes the length exact
        }
    }
    // Whatever was decoded already is counted from the start again.
    return seekFromStart(0) && length_ > 0;
}

bool FfmpegSource::receiveFrame() {
    for (;;) {
        const int rc = avcodec_receive_frame(codec_.get(), frame_.get());
        if (rc == 0) {
            return true;
        }
        if (rc == AVERROR_EOF) {
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            return false;
        }
        if (demuxDone_) {
            return false;
        }
        const int got = av_read_frame(container_.get(), packet_.get());
        if (got < 0) {
            // A read error (a removed medium, a failing disk) ends the stream where it stands,
            // like its real end, but is remembered so the caller can tell the difference.
            const AVIOContext* pb = container_->pb;
            if (got == AVERROR(EIO) ||
                (pb != nullptr && pb->error < 0 && pb->error != AVERROR_EOF)) {
                failure_ = ErrorCode::FileRead;
            }
            demuxDone_ = true;
            avcodec_send_packet(codec_.get(), nullptr);  // drain what the decoder holds
            continue;
        }
        if (packet_->stream_index == streamIndex_) {
            // A damaged packet is skipped; the stream goes on with the next one.
            avcodec_send_packet(codec_.get(), packet_.get());
        }
        av_packet_unref(packet_.get());
    }
}

bool FfmpegSource::convertFrame() {
    AVFrame* f = frame_.get();
    const AVChannelLayout inLayout = effectiveLayout(f->ch_layout);
    const auto inFormat = static_cast<AVSampleFormat>(f->format);
    const int bytesPerFrame = format_.bytesPerFrame();
    std::size_t flushed = 0;
    // Joined files and chained streams change layout or rate part-way through: the converter
    // follows each change, so every part keeps its sides and its speed.
    if (!convert_ || av_channel_layout_compare(&inLayout, &convertLayout_) != 0 ||
        inFormat != convertFormat_ || f->sample_rate != convertRate_) {
        if (f->sample_rate <= 0 || inLayout.nb_channels <= 0) {
            return false;
        }
        if (convert_) {
            // What the old converter still holds (its resampler's tail) comes first.
            flushed = drainConverter(0);
        }
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, format_.channels);
        convert_ = makeConverter(inLayout, inFormat, f->sample_rate, outLayout,
                                 ff::toAvFormat(format_.format), format_.sampleRate);
        if (!convert_) {
            return false;
        }
        convertLayout_ = inLayout;
        convertFormat_ = inFormat;
        convertRate_ = f->sample_rate;
    }
    const int capacity = swr_get_out_samples(convert_.get(), f->nb_samples);
    pending_.resize(flushed + static_cast<std::size_t>(std::max(capacity, 0)) *
                                  static_cast<std::size_t>(bytesPerFrame));
    auto* out = reinterpret_cast<std::uint8_t*>(pending_.data() + flushed);
    const int got = swr_convert(convert_.get(), &out, capacity,
                                const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
    if (got < 0) {
        return false;
    }
    pending_.resize(flushed +
                    static_cast<std::size_t>(got) * static_cast<std::size_t>(bytesPerFrame));
    pendingPos_ = 0;
    return true;
}

std::size_t FfmpegSource::drainConverter(std::size_t at) {
    const auto bpf = static_cast<std::size_t>(format_.bytesPerFrame());
    const int capacity = swr_get_out_samples(convert_.get(), 0);
    if (capacity <= 0) {
        return at;
    }
    pending_.resize(at + static_cast<std::size_t>(capacity) * bpf);
    auto* out = reinterpret_cast<std::uint8_t*>(pending_.data() + at);
    const int got = swr_convert(convert_.get(), &out, capacity, nullptr, 0);
    const std::size_t end = at + static_cast<std::size_t>(std::max(got, 0)) * bpf;
    pending_.resize(end);
    return end;
}

bool FfmpegSource::cleanFrame() {
    AVFrame* f = frame_.get();
    const auto format = static_cast<AVSampleFormat>(f->format);
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    if (packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_DBL) {
        return true;  // integer samples are always numbers
    }
    // Before any converter: a resampler would spread one NaN over its whole filter length.
    if (av_frame_make_writable(f) < 0) {
        return false;
    }
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = f->ch_layout.nb_channels;
    const int planes = planar ? channels : 1;
    const auto perPlane =
        static_cast<std::size_t>(f->nb_samples) * static_cast<std::size_t>(planar ? 1 : channels);
    for (int p = 0; p < planes; ++p) {
        if (packed == AV_SAMPLE_FMT_FLT) {
            replaceNonFinite(reinterpret_cast<float*>(f->extended_data[p]), perPlane);
        } else {
            replaceNonFinite(reinterpret_cast<double*>(f->extended_data[p]), perPlane);
        }
    }
    return true;
}

std::int64_t FfmpegSource::frameStartSample() const {
    const std::int64_t pts = frame_->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE || firstPts_ == AV_NOPTS_VALUE) {
        return -1;
    }
    return av_rescale_q(pts - firstPts_, timeBase_, AVRational{1, format_.sampleRate});
}

bool FfmpegSource::decodeNext() {
    while (receiveFrame()) {
        if (frame_->nb_samples <= 0) {
            continue;
        }
        if (firstPts_ == AV_NOPTS_VALUE) {
            firstPts_ = frame_->best_effort_timestamp;
        }
        if (!cleanFrame() || !convertFrame()) {
            failure_ = ErrorCode::Codec;  // a frame that cannot be converted ends the stream
            return false;
        }
        return true;
    }
    // A part resampled here leaves its last samples in the resampler: they end the stream.
    if (convert_ && convertRate_ != format_.sampleRate) {
        pendingPos_ = 0;
        const std::size_t end = drainConverter(0);
        convert_.reset();
        return end > 0;
    }
    return false;
}

std::size_t FfmpegSource::read(std::byte* out, std::size_t frames) {
    const auto bpf = static_cast<std::size_t>(format_.bytesPerFrame());
    std::size_t done = 0;
    while (done < frames && !finished_) {
        if (pendingPos_ >= pending_.size()) {
            if (!decodeNext()) {
                finished_ = true;
                break;
            }
        }
        const std::size_t avail = (pending_.size() - pendingPos_) / bpf;
        const std::size_t n = std::min(avail, frames - done);
        std::memcpy(out + done * bpf, pending_.data() + pendingPos_, n * bpf);
        pendingPos_ += n * bpf;
        done += n;
    }
    position_ += static_cast<std::int64_t>(done);
    if (finished_) {
        // The real end: from now on the length is what was decoded.
        length_ = position_;
        exact_ = true;
    } else if (position_ > length_) {
        length_ = position_;
    }
    return done;
}

bool FfmpegSource::seekFromStart(std::int64_t frame) {
    if (av_seek_frame(container_.get(), streamIndex_, firstPts_ == AV_NOPTS_VALUE ? 0 : firstPts_,
                      AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(container_.get(), -1, 0, AVSEEK_FLAG_BYTE) < 0) {
        return false;
    }
    avcodec_flush_buffers(codec_.get());
    convert_.reset();  // no resampler history from before the seek
    failure_ = ErrorCode::Ok;
    demuxDone_ = false;
    finished_ = false;
    pending_.clear();
    pendingPos_ = 0;
    position_ = 0;
    // Decode and drop up to the frame.
    const auto bpf = static_cast<std::size_t>(format_.bytesPerFrame());
    while (position_ < frame) {
        if (!decodeNext()) {
            finished_ = true;
            return position_ == frame;
        }
        const auto avail = static_cast<std::int64_t>(pending_.size() / bpf);
        const std::int64_t drop = std::min(avail, frame - position_);
        pendingPos_ = static_cast<std::size_t>(drop) * bpf;
        position_ += drop;
    }
    return true;
}

bool FfmpegSource::seek(std::int64_t frame) {
    if (frame < 0 || (exact_ && frame > length_)) {
        return false;
    }
    const std::int64_t target = std::max<std::int64_t>(0, frame - prerollFrames_);
    if (firstPts_ == AV_NOPTS_VALUE || target == 0) {
        return seekFromStart(frame);
    }
    const std::int64_t ts =
        firstPts_ + av_rescale_q(target, AVRational{1, format_.sampleRate}, timeBase_);
    if (av_seek_frame(container_.get(), streamIndex_, ts, AVSEEK_FLAG_BACKWARD) < 0) {
        return seekFromStart(frame);
    }
    avcodec_flush_buffers(codec_.get());
    convert_.reset();  // no resampler history from before the seek
    failure_ = ErrorCode::Ok;
    demuxDone_ = false;
    finished_ = false;
    pending_.clear();
    pendingPos_ = 0;
    const auto bpf = static_cast<std::size_t>(format_.bytesPerFrame());
    for (;;) {
        if (!decodeNext()) {
            // Past the real end.
            finished_ = true;
            position_ = frame;
            return false;
        }
        const std::int64_t start = frameStartSample();
        if (start < 0 || start > frame) {
            // No usable time stamps, or the container landed after the target.
            return seekFromStart(frame);
        }
        const auto count = static_cast<std::int64_t>(pending_.size() / bpf);
        if (start + count > frame) {
            pendingPos_ = static_cast<std::size_t>(frame - start) * bpf;
            position_ = frame;
            return true;
        }
    }
}

}  // namespace noctiva::audio
