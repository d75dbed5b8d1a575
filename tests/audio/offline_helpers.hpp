#pragma once

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"

namespace noctiva::audio::test {

inline void initOffline(AudioSystem& system, int rate = 44100) {
    ASSERT_TRUE(system.init(DeviceSettings{Backend::Offline, 1, rate, 30}));
}

// Renders `frames` frames of the offline device into interleaved stereo.
inline std::vector<float> renderFrames(AudioSystem& system, std::size_t frames) {
    std::vector<float> out(frames * 2);
    EXPECT_TRUE(system.render(out.data(), frames));
    return out;
}

// Index of the first frame whose left or right sample exceeds `threshold`, or -1.
inline long firstAbove(const std::vector<float>& stereo, float threshold, std::size_t from = 0) {
    for (std::size_t i = from; i < stereo.size() / 2; ++i) {
        if (std::fabs(stereo[2 * i]) > threshold || std::fabs(stereo[2 * i + 1]) > threshold) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Peak of channel `side` (0 left, 1 right) over frames [from, to).
inline float peak(const std::vector<float>& stereo, int side, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < to && 2 * i + 1 < stereo.size(); ++i) {
        p = std::max(p, std::fabs(stereo[2 * i + static_cast<std::size_t>(side)]));
    }
    return p;
}

// Frequency estimated from upward zero crossings of the left channel over [from, to).
inline double zeroCrossingFrequency(const std::vector<float>& stereo, std::size_t from,
                                    std::size_t to, int rate) {
    long first = -1, last = -1, count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (first < 0) {
                first = static_cast<long>(i);
            }
            last = static_cast<long>(i);
            ++count;
        }
    }
    if (count < 2) {
        return 0;
    }
    return static_cast<double>(count - 1) * rate / static_cast<double>(last - first);
}

}  // namespace noctiva::audio::test
