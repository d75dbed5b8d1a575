#pragma once

#include <cstdint>

namespace noctiva::media {

// "Unknown", "Mono", "Stereo" by channel count, as the file information shows them.
inline const char* channelName(unsigned channels) {
    switch (channels) {
        case 1:
            return "Mono";
        case 2:
            return "Stereo";
        default:
            return "Unknown";
    }
}

}  // namespace noctiva::media
