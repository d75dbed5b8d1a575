#pragma once

#include <array>
#include <string_view>

namespace noctiva::media {

// The playable extensions, in this order: the five the player always knew, then the formats
// stations receive music and adverts in today.
inline constexpr std::array<std::string_view, 10> AudioExtensions = {
    ".mp3", ".wav", ".cda", ".wma", ".ogg", ".flac", ".opus", ".m4a", ".aac", ".oga"};

// True for one of AudioExtensions, letter case ignored (the extension given with its dot). The
// pseudo-file "line.in" is accepted by the callers separately.
bool IsAudioExtension(std::string_view ext);

}  // namespace noctiva::media
