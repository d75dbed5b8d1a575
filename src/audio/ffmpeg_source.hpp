#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/errors.hpp"
#include "audio/ffmpeg_handles.hpp"
#include "audio/source.hpp"

namespace noctiva::audio {

// A file decoded through FFmpeg (MP3, WAV, Ogg Vorbis, WMA, FLAC, Opus, ...), delivered in the
// requested sample format at the file's own rate and channel count.
class FfmpegSource final : public Source {
  public:
    // Opens the file and decodes its first frame, so a file that is not audio fails here.
    static std::unique_ptr<FfmpegSource> open(const std::string& path, SampleFormat format,
                                              ErrorCode& error);

    StreamFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override { return length_; }
    bool lengthIsExact() const override { return exact_; }
    std::size_t read(std::byte* out, std::size_t frames) override;
    bool seek(std::int64_t frame) override;
    ErrorCode failure() const override { return failure_; }

  private:
    FfmpegSource() = default;
    // Decodes the next frame into pending_; false at the end of the stream.
    bool decodeNext();
    bool receiveFrame();
    // Replaces non-finite float samples of the decoded frame with silence.
    bool cleanFrame();
    bool convertFrame();
    // Flushes what the converter holds into pending_ from byte `at` on; returns the new end.
    std::size_t drainConverter(std::size_t at);
    std::int64_t frameStartSample() const;
    bool seekFromStart(std::int64_t frame);
    // Finds the length from what the file holds (its size for PCM, its packets otherwise), where
    // the header gives none or cannot be trusted; false if none was found or the stream cannot be
    // started again afterwards.
    bool measureLength(std::int64_t dataStart);

    ff::FormatPtr container_;
    ff::CodecPtr codec_;
    ff::PacketPtr packet_;
    ff::FramePtr frame_;
    ff::SwrPtr convert_;
    // What convert_ was made for; a frame that differs gets a new converter.
    AVChannelLayout convertLayout_{};
    AVSampleFormat convertFormat_ = AV_SAMPLE_FMT_NONE;
    int convertRate_ = 0;
    int streamIndex_ = -1;
    AVRational timeBase_{1, 1};
    std::int64_t firstPts_ = AV_NOPTS_VALUE;
    int prerollFrames_ = 0;

    StreamFormat format_;
    std::int64_t length_ = 0;
    bool exact_ = false;

    std::vector<std::byte> pending_;
    std::size_t pendingPos_ = 0;  // bytes of pending_ already delivered
    std::int64_t position_ = 0;   // next sample index to deliver
    bool demuxDone_ = false;
    ErrorCode failure_ = ErrorCode::Ok;
    bool finished_ = false;
};

}  // namespace noctiva::audio
