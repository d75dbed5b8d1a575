#pragma once

#include <cstdint>
#include <string>

namespace noctiva::audio {
class AudioSystem;
}

namespace noctiva::media {

inline constexpr const char* kDefaultCdDevice = "/dev/cdrom";

// The duration of a file in milliseconds through a decode-only stream of the audio library (the
// stream is opened, measured and freed; nothing is decoded beyond what opening needs). A ".cda"
// path "TrackNN.cda" names track NN of `cdDevice`. 0 when it cannot be had.
std::uint32_t ProbeDuration(audio::AudioSystem& audio, const std::string& path,
                            const std::string& cdDevice = kDefaultCdDevice);

// The track number of a "TrackNN.cda" name (letter case ignored); 0 when it is not one.
int cdTrackNumber(const std::string& path);

}  // namespace noctiva::media
