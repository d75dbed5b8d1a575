#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/audio_types.hpp"

namespace noctiva::audio {

// Converts 16-bit samples to a stream's sample format (8-bit is unsigned, as in WAV files).
void convertFromInt16(const std::int16_t* in, std::size_t samples, SampleFormat format,
                      std::byte* out);

}  // namespace noctiva::audio
