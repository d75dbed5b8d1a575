#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "support/fixtures.hpp"

namespace noctiva::broadcast::test {

// Decodes any audio file with ffmpeg into interleaved stereo floats at `rate`.
inline std::vector<float> decodeFile(const std::string& path, int rate = 44100) {
    noctiva::test::TempDir tmp;
    const std::string wav = tmp.file("decoded.wav");
    EXPECT_EQ(noctiva::test::runProgram({"ffmpeg", "-v", "error", "-y", "-i", path, "-ac", "2",
                                         "-ar", std::to_string(rate), "-c:a", "pcm_f32le", wav}),
              0)
        << path;
    noctiva::test::WavData data;
    EXPECT_TRUE(noctiva::test::readWav(wav, data)) << path;
    return data.samples;
}

// A user stream on the offline device that plays `tone` Hz while `frequency` says so: the test
// changes the frequency between renders.
struct ToneStream {
    double frequency = 440;
    double phase = 0;
    int rate = 44100;

    audio::ChannelId open(audio::AudioSystem& system) {
        rate = system.sampleRate();
        const audio::ChannelId id =
            system.openUserStream(rate, 2, [this](float* out, std::size_t frames) {
                for (std::size_t i = 0; i < frames; ++i) {
                    const auto v = static_cast<float>(0.4 * std::sin(phase));
                    out[2 * i] = v;
                    out[2 * i + 1] = v;
                    phase += 2 * M_PI * frequency / rate;
                }
                return frames;
            });
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(system.play(id));
        return id;
    }
};

// Largest difference between `a` and `b` over their common length.
inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b,
                           std::size_t from = 0) {
    float worst = 0;
    for (std::size_t i = from; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    return worst;
}

}  // namespace noctiva::broadcast::test
