#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/stereo_frame.hpp"

namespace noctiva::broadcast {

enum class Codec { Mp3, Vorbis, Opus };

// "mp3", "vorbis" or "opus" (as stored in system.ini and typed on the command line).
const char* codecName(Codec codec);
bool codecFromName(const std::string& name, Codec& codec);
// The file extension of the container the codec is written in: ".mp3" or ".ogg".
const char* codecExtension(Codec codec);

struct EncoderSettings {
    Codec codec = Codec::Mp3;
    int sampleRate = 44100;  // of the frames handed to encode()
    int bitrateKbps = 128;
    // Written into the stream's header (Ogg comments) when not empty.
    std::string artist;
    std::string title;
};

// The rate the codec actually runs at for input at `inputRate`: the input's own when the codec
// takes it, else the nearest it takes above (Opus runs at 48000 for 44100 input).
int encodedSampleRate(Codec codec, int inputRate);

// Encodes stereo float frames into an MP3 or Ogg (Vorbis, Opus) byte stream handed to a callback.
// The whole of what encode() is given comes out of the decoder again: the encoder's start-up
// delay is marked (gapless MP3 header when the output can seek, Ogg pre-skip and granule
// positions). Whatever a call to encode() produced has been handed to the callback when it
// returns, so the output then ends on a whole MP3 frame or Ogg page. Not thread-safe; one thread
// encodes.
class AudioEncoder {
  public:
    using Write = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    // Moves the write position as lseek() does (whence SEEK_SET, SEEK_CUR or SEEK_END); returns
    // the new position, or a negative number when it cannot.
    using Seek = std::function<std::int64_t(std::int64_t offset, int whence)>;

    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // A byte stream handed to `write` as it is produced. With `seek` the output is a file of
    // its own: an MP3 gets its tag block and, at finish(), its gapless header. Without, the
    // bytes can join anything before them (a listener, or the end of an earlier stream in the
    // same file): no tag block, no header to seek back to.
    static std::unique_ptr<AudioEncoder> toStream(Write write, const EncoderSettings& settings,
                                                  std::string& error, Seek seek = {});

    bool encode(const audio::StereoFrame* frames, std::size_t count);
    // Drains the encoder and writes the end of the container; the object is spent afterwards.
    bool finish();
    // Frames given to encode() so far.
    std::uint64_t framesIn() const;
    const std::string& error() const;

  private:
    struct State;
    explicit AudioEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace noctiva::broadcast
