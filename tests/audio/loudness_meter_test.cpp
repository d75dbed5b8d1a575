// Loudness and true peak measured from files, against signals whose loudness is known.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/loudness_meter.hpp"
#include "offline_helpers.hpp"
#include "support/fixtures.hpp"
#include "support/float_wav.hpp"

namespace noctiva::audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

using noctiva::test::writeFloatWav;

// `seconds` of a sine of peak `amplitude` on every channel.
std::vector<float> sine(double frequency, double amplitude, double seconds, int rate, int channels,
                        double phase = 0) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2 * kPi * frequency * static_cast<double>(i) / rate + phase));
        for (int c = 0; c < channels; ++c) {
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
        }
    }
    return out;
}

double dB(double amplitude) {
    return 20 * std::log10(amplitude);
}

// The loudness of a steady stereo signal at 48 kHz computed from the published K-weighting
// filter (its two biquads' coefficients for 48 kHz) and the channel sum: a reference that
// shares nothing with the meter under test. A steady signal passes both gates whole.
double referenceLoudness48k(const std::vector<float>& stereo) {
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double z1 = 0, z2 = 0;
        double run(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    double power = 0;
    for (std::size_t c = 0; c < 2; ++c) {
        Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                     0.73248077421585};
        Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
        double sum = 0;
        const std::size_t frames = stereo.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            const double y = highPass.run(shelf.run(stereo[2 * i + c]));
            sum += y * y;
        }
        power += sum / static_cast<double>(frames);
    }
    return -0.691 + 10 * std::log10(power);
}

class LoudnessMeterTest : public ::testing::Test {
  protected:
    LoudnessMeasure measure(const std::string& path) {
        const LoudnessResult result = MeasureLoudness(path);
        EXPECT_EQ(result.status, MeasureStatus::Ok) << path;
        return result.measure;
    }
    noctiva::test::TempDir dir_;
};

// A stereo sine near 1 kHz reads its peak level in dBFS as LUFS (K-weighting is 0 dB there
// and the -0.691 offset cancels what remains); its true peak is its peak.
TEST_F(LoudnessMeterTest, SineReadsItsLevel) {
    struct Case {
        double peakDbfs;
        int rate;
        int channels;
    };
    for (const Case c : {Case{-23.0, 48000, 2}, Case{-12.0, 44100, 2}, Case{-30.0, 44100, 2},
                         Case{-6.0, 22050, 2}}) {
        SCOPED_TRACE(c.peakDbfs);
        const double amplitude = std::pow(10.0, c.peakDbfs / 20);
        const std::string path = writeFloatWav(dir_.file("sine.wav"), c.rate, c.channels,
                                               sine(997, amplitude, 10, c.rate, c.channels));
        const LoudnessMeasure m = measure(path);
        EXPECT_NEAR(m.lufs, c.peakDbfs, 0.1);
        EXPECT_NEAR(m.truePeakDbtp, c.peakDbfs, 0.1);
    }
}

// A mono file plays on both speakers, and is measured so: as loud as the same sine in stereo.
TEST_F(LoudnessMeterTest, MonoIsMeasuredAsItPlays) {
    const std::string path =
        writeFloatWav(dir_.file("mono.wav"), 44100, 1, sine(997, 0.1, 10, 44100, 1));
    EXPECT_NEAR(measure(path).lufs, -20.0, 0.1);
}

// Stereo noise at two levels, measured against the reference computed from the published
// filter: the meter weights frequencies as the standard does, not just the power.
TEST_F(LoudnessMeterTest, NoiseReadsItsWeightedLoudness) {
    std::mt19937 random(7);
    for (const double sigma : {0.2, 0.02}) {
        SCOPED_TRACE(sigma);
        std::normal_distribution<double> noise(0.0, sigma);
        std::vector<float> samples(static_cast<std::size_t>(48000 * 10 * 2));
        for (float& s : samples) {
            s = static_cast<float>(std::clamp(noise(random), -1.0, 1.0));
        }
        const double expected = referenceLoudness48k(samples);
        const std::string path = writeFloatWav(dir_.file("noise.wav"), 48000, 2, samples);
        EXPECT_NEAR(measure(path).lufs, expected, 0.1);
    }
}

// Integrated loudness gates silence out: a tone followed by as long a silence reads as the
// tone alone, where a plain average would read 3 dB less.
TEST_F(LoudnessMeterTest, SilenceIsGatedOut) {
    std::vector<float> samples = sine(997, 0.1, 8, 44100, 2);
    samples.resize(samples.size() * 2, 0.0f);
    const std::string path = writeFloatWav(dir_.file("gap.wav"), 44100, 2, samples);
    EXPECT_NEAR(measure(path).lufs, -20.0, 0.1);

    const std::string silent =
        writeFloatWav(dir_.file("silent.wav"), 44100, 2, std::vector<float>(44100 * 2 * 3, 0.0f));
    const LoudnessMeasure none = measure(silent);
    EXPECT_TRUE(std::isinf(none.lufs) && none.lufs < 0);
    EXPECT_TRUE(std::isinf(none.truePeakDbtp) && none.truePeakDbtp < 0);
}

// A sine at a quarter of the rate, sampled 45 degrees off its crests: every sample is 3 dB
// below the wave's real peak, which the true peak finds between the samples.
TEST_F(LoudnessMeterTest, TruePeakFindsThePeakBetweenSamples) {
    const std::vector<float> samples = sine(11025, 0.5, 5, 44100, 2, kPi / 4);
    float samplePeak = 0;
    for (float s : samples) {
        samplePeak = std::max(samplePeak, std::fabs(s));
    }
    ASSERT_NEAR(dB(samplePeak), dB(0.5) - 3.01, 0.01);
    const std::string path = writeFloatWav(dir_.file("isp.wav"), 44100, 2, samples);
    EXPECT_NEAR(measure(path).truePeakDbtp, dB(0.5), 0.2);
}

// Whatever the player decodes is measured: a lossy file reads about as its source.
TEST_F(LoudnessMeterTest, LossyFileReadsAsItsSource) {
    const std::string mp3 = noctiva::test::makeTone(
        dir_.file("tone.mp3"),
        noctiva::test::ToneSpec{997, 10, 0.25, 44100, 2, {"-c:a", "libmp3lame", "-b:a", "192k"}});
    EXPECT_NEAR(measure(mp3).lufs, dB(0.25), 0.3);
}

TEST_F(LoudnessMeterTest, FailsOnWhatIsNoAudioAndStopsWhenCancelled) {
    EXPECT_EQ(MeasureLoudness(dir_.file("missing.wav")).error, ErrorCode::FileNotFound);
    noctiva::test::writeFile(dir_.file("text.mp3"), std::string(4000, 'x'));
    const LoudnessResult junk = MeasureLoudness(dir_.file("text.mp3"));
    EXPECT_EQ(junk.status, MeasureStatus::Failed);
    EXPECT_NE(junk.error, ErrorCode::Ok);

    const std::string path =
        writeFloatWav(dir_.file("long.wav"), 44100, 2, sine(997, 0.1, 5, 44100, 2));
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(MeasureLoudness(path, &cancel).status, MeasureStatus::Cancelled);
}

// The loudness correction is fixed when the stream starts: a change once it plays is ignored,
// so a track's level never jumps part-way through.
TEST(ChannelTrim, AppliesFromTheFirstFrameAndHoldsToTheEnd) {
    noctiva::test::TempDir dir;
    const std::string path =
        writeFloatWav(dir.file("dc.wav"), 44100, 2, std::vector<float>(44100 * 2, 0.25f));
    AudioSystem system;
    test::initOffline(system);
    const ChannelId channel = system.openFile(path, StreamFlags{SampleFormat::Float32, false});
    ASSERT_NE(channel, 0u);
    ASSERT_TRUE(system.setTrim(channel, 2.0f));
    ASSERT_TRUE(system.play(channel));
    const std::vector<float> first = test::renderFrames(system, 4410);
    EXPECT_NEAR(first[0], 0.5f, 1e-6);
    EXPECT_NEAR(test::peak(first, 0, 0, 4410), 0.5f, 1e-6);

    ASSERT_TRUE(system.setTrim(channel, 0.5f));
    const std::vector<float> later = test::renderFrames(system, 4410);
    EXPECT_NEAR(later[0], 0.5f, 1e-6);
    EXPECT_NEAR(test::peak(later, 0, 0, 4410), 0.5f, 1e-6);

    EXPECT_FALSE(system.setTrim(channel, std::nanf("")));
    EXPECT_FALSE(system.setTrim(channel, -1.0f));
}

}  // namespace
}  // namespace noctiva::audio
