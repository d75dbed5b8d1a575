#pragma once

#include <memory>
#include <string>

#include "audio/errors.hpp"
#include "audio/source.hpp"

namespace noctiva::audio {

// Opens track `track` (1-based) of a CD device or a CUE/BIN image (libcdio opens an image as a
// drive), read through libcdio-paranoia; 44100 Hz stereo in the requested sample format.
std::unique_ptr<Source> openCdSource(const std::string& device, int track, SampleFormat format,
                                     ErrorCode& error);

}  // namespace noctiva::audio
