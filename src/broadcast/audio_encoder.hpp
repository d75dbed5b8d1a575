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

// Encodes stereo float frames into an MP3 or Ogg (Vorbis, Opus) byte stream, to a file or to a
// callback. The whole of what encode() is given comes out of the decoder again: the encoder's
// start-up delay is marked in the file (gapless MP3 header, Ogg pre-skip and granule positions).
// Not thread-safe; one thread encodes.
class AudioEncoder {
  public:
    using Write = std::function<bool(const std::uint8_t* data, std::size_t size)>;

    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // A file at `path` (seekable: the MP3 gets its gapless header at finish()).
    static std::unique_ptr<AudioEncoder> toFile(const std::string& path,
                                                const EncoderSettings& settings,
                                                std::string& error);
    // A byte stream handed to `write` as it is produced (no seeking back, no ID3 header).
    static std::unique_ptr<AudioEncoder> toStream(Write write, const EncoderSettings& settings,
                                                  std::string& error);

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
