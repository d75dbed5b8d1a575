#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace noctiva::audio {

// The exact sample count of an MP3 file whose first frame carries a Xing/Info header with a
// frame count and a LAME tag with encoder delay and padding: frames * samples per frame - delay
// - padding. None when the file has no such information.
std::optional<std::int64_t> mp3GaplessLength(const std::string& path);

}  // namespace noctiva::audio
