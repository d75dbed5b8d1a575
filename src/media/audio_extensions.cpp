/*
 * Checks an extension by lowering it and comparing it with each entry of the playable list.
 */
#include "media/audio_extensions.hpp"

#include "base/text_paths.hpp"

namespace noctiva::media {

bool IsAudioExtension(std::string_view ext) {
    const std::string lower = base::asciiLower(ext);
    for (std::string_view known : AudioExtensions) {
        if (lower == known) {
            return true;
        }
    }
    return false;
}

}  // namespace noctiva::media
