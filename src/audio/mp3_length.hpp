#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace noctiva::audio {

// The number of samples an MP3 file decodes to, counted at the rate of its first frame (later
// frames at another rate are counted as they sound after conversion to it).
//
// A Xing/Info header's frame count is used, less the LAME tag's encoder delay and padding, when
// it agrees with the file's size at the bit rates the stream can have. Otherwise (no such
// header, or a count that a corrupt or stale header got wrong) the frame headers are walked one
// by one, which reads the file but decodes nothing. None when no MPEG audio frame is found.
std::optional<std::int64_t> mp3DecodedLength(const std::string& path);

}  // namespace noctiva::audio
