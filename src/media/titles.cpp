/*
 * Builds display titles: the trimmed artist and title joined by " - ", either one alone, or a
 * path's file name cut at its last dot.
 */
#include "media/titles.hpp"

#include "base/text_paths.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

std::string ComposeTitle(std::string_view artist, std::string_view title) {
    artist = trimControls(artist);
    title = trimControls(title);
    if (artist.empty()) {
        return std::string(title);
    }
    if (title.empty()) {
        return std::string(artist);
    }
    return std::string(artist) + " - " + std::string(title);
}

std::string FileTitle(std::string_view path) {
    const std::string name = base::filePart(path);
    // rfind drops only the last extension, so "a.b.mp3" gives "a.b", while ".mp3" gives an empty
    // title.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace noctiva::media
