/*
 * One stereo sample pair in float, left then right.
 */
#pragma once

namespace noctiva::audio {

struct StereoFrame {
    float left = 0;
    float right = 0;
};

}  // namespace noctiva::audio
