#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/audio_types.hpp"
#include "audio/errors.hpp"

namespace noctiva::audio {

// Where a stream's samples come from (a file, a CD track). Read on one thread at a time: the
// stream's decoder thread, or the caller in offline and decode-only use.
class Source {
  public:
    virtual ~Source() = default;
    // The decoded format: source rate and channels, in the requested sample format.
    virtual StreamFormat format() const = 0;
    // Length in frames: an estimate until lengthIsExact().
    virtual std::int64_t lengthFrames() const = 0;
    virtual bool lengthIsExact() const = 0;
    // Decodes up to `frames` frames (interleaved, in format()) into out; returns the frames
    // written, 0 at the real end of the stream.
    virtual std::size_t read(std::byte* out, std::size_t frames) = 0;
    // Moves to frame `frame` exactly; false when the stream cannot get there.
    virtual bool seek(std::int64_t frame) = 0;
    // Why the stream ended early: Ok after its real end, otherwise the error that cut it (the
    // file became unreadable part-way through). Asked once read() has returned 0.
    virtual ErrorCode failure() const { return ErrorCode::Ok; }
};

}  // namespace noctiva::audio
