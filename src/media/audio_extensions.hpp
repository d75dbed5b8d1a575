#pragma once

#include <array>
#include <string_view>

namespace noctiva::media {

// The playable extensions, in this order.
inline constexpr std::array<std::string_view, 5> AudioExtensions = {".mp3", ".wav", ".cda", ".wma",
                                                                    ".ogg"};

// True for one of AudioExtensions, letter case ignored (the extension given with its dot). The
// pseudo-file "line.in" is accepted by the callers separately.
bool IsAudioExtension(std::string_view ext);

}  // namespace noctiva::media
