#pragma once

#include <string>
#include <string_view>

namespace noctiva::media {

// "artist - title" from trimmed parts; either alone when the other is empty; empty when both are.
std::string ComposeTitle(std::string_view artist, std::string_view title);

// The file name without folder and extension: song.mp3 gives song, "line.in" gives line, a name
// without a dot stays whole.
std::string FileTitle(std::string_view path);

}  // namespace noctiva::media
