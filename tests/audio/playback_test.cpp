/*
 * Checks that the offline AudioSystem plays files and user streams correctly: level, frequency,
 * resampling, byte positions, seeking, pause, volume and pan laws, gain ramps, scheduled starts
 * and stops, sample formats, the level meter, the spectrum and recorded line input. Each test
 * renders a fixed number of frames from the offline device with renderFrames. It then measures the
 * interleaved stereo result with the helpers peak, firstAbove and zeroCrossingFrequency. The
 * Playback fixture sets up the device at 44100 Hz before each test and writes its tones as
 * numbered files in a temporary directory.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "offline_helpers.hpp"
#include "support/fixtures.hpp"

namespace noctiva::audio {
namespace {

using noctiva::test::makeTone;
using noctiva::test::TempDir;
using noctiva::test::ToneSpec;
using test::firstAbove;
using test::initOffline;
using test::peak;
using test::renderFrames;

// Holds one offline AudioSystem per test, plus a temporary directory and a counter for naming tone
// files.
class Playback : public ::testing::Test {
  protected:
    void SetUp() override { initOffline(system_); }
    std::string tone(double freq, double seconds, double amplitude = 0.5, int rate = 44100,
                     int channels = 2) {
        // counter_ names the files tone0.wav, tone1.wav and so on in call order; the
        // scheduled-start test reopens tone0.wav by name, so it relies on this numbering.
        return makeTone(dir_.file("tone" + std::to_string(counter_++) + ".wav"),
                        ToneSpec{freq, seconds, amplitude, rate, channels, {}});
    }
    // Int16 is the default, so a stereo frame is 4 bytes, which the position tests assume; a
    // failed open returns 0 and reports the error name without stopping the test.
    ChannelId open(const std::string& path, SampleFormat format = SampleFormat::Int16) {
        const ChannelId ch = system_.openFile(path, StreamFlags{format, false});
        EXPECT_NE(ch, 0u) << errorName(system_.lastError());
        return ch;
    }

    TempDir dir_;
    AudioSystem system_;
    int counter_ = 0;
};

TEST_F(Playback, AToneFilePlaysAtItsLevelAndFrequency) {
    const ChannelId ch = open(tone(1000, 1.0, 0.5));
    ASSERT_TRUE(system_.play(ch));
    const auto out = renderFrames(system_, 44100);
    EXPECT_NEAR(peak(out, 0, 1000, 40000), 0.5, 0.01);
    EXPECT_NEAR(peak(out, 1, 1000, 40000), 0.5, 0.01);
    // A 1000 Hz tone gives about 907 upward crossings in 40000 frames; the estimate divides the
    // crossings by the span between the first and last one.
    EXPECT_NEAR(test::zeroCrossingFrequency(out, 0, 40000, 44100), 1000.0, 1.0);
}

TEST_F(Playback, AFileAtAnotherRateIsResampledToTheDevice) {
    // The 22050 Hz mono file has to reach the 44100 Hz device at the same pitch; measuring starts
    // at frame 2000, leaving out the opening frames.
    const ChannelId ch = open(tone(1000, 1.0, 0.5, 22050, 1));
    ASSERT_TRUE(system_.play(ch));
    const auto out = renderFrames(system_, 44100);
    EXPECT_NEAR(test::zeroCrossingFrequency(out, 2000, 40000, 44100), 1000.0, 1.0);
    // A mono file plays at full level on both sides.
    EXPECT_NEAR(peak(out, 0, 2000, 40000), 0.5, 0.02);
    EXPECT_NEAR(peak(out, 1, 2000, 40000), 0.5, 0.02);
}

TEST_F(Playback, AUserStreamAtAnotherRateIsInterpolated) {
    // The line input records at 44.1 kHz whatever the output rate; here a 22.05 kHz sine.
    double phase = 0;
    // The callback fills interleaved stereo and returns how many frames it wrote; the phase steps
    // 2π·1000/22050 per source frame, so the stream is 1000 Hz at its own rate.
    const ChannelId ch = system_.openUserStream(22050, 2, [&phase](float* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            const auto v = static_cast<float>(0.5 * std::sin(phase));
            out[2 * i] = v;
            out[2 * i + 1] = v;
            phase += 2 * std::numbers::pi * 1000 / 22050;
        }
        return frames;
    });
    ASSERT_NE(ch, 0u);
    ASSERT_TRUE(system_.play(ch));
    const auto out = renderFrames(system_, 44100);
    EXPECT_NEAR(test::zeroCrossingFrequency(out, 100, 44000, 44100), 1000.0, 1.0);
    EXPECT_NEAR(peak(out, 0, 100, 44000), 0.5, 0.01);
}

TEST_F(Playback, PositionsAdvanceExactlyAndSeekLands) {
    const ChannelId ch = open(tone(440, 2.0));
    ASSERT_TRUE(system_.play(ch));
    renderFrames(system_, 4410);
    // Positions are counted in bytes of the file's format: 4410 frames × 4 = 17640.
    EXPECT_EQ(system_.position(ch), 4410 * 4);
    renderFrames(system_, 1);
    EXPECT_EQ(system_.position(ch), 4411 * 4);
    // 1.5 s × 44100 = 66150 frames, and the position that results is exactly that frame in bytes.
    ASSERT_TRUE(system_.setPosition(ch, system_.secondsToBytes(ch, 1.5)));
    EXPECT_EQ(system_.position(ch), 66150 * 4);
    renderFrames(system_, 100);
    EXPECT_EQ(system_.position(ch), 66250 * 4);
    // Ten seconds lies past the end of a 2-second file, so the seek fails and sets
    // ErrorCode::Position.
    EXPECT_FALSE(system_.setPosition(ch, 10 * 44100 * 4));
    EXPECT_EQ(system_.lastError(), ErrorCode::Position);
}

TEST_F(Playback, PauseHoldsThePositionAndResumeGoesOn) {
    const ChannelId ch = open(tone(440, 2.0));
    ASSERT_TRUE(system_.play(ch));
    renderFrames(system_, 1000);
    ASSERT_TRUE(system_.pause(ch));
    EXPECT_EQ(system_.state(ch), ChannelState::Paused);
    // A paused channel adds exact zeros and its position stays at 1000 frames; after resume it
    // goes on from there, so 500 more frames give 1500.
    const auto silent = renderFrames(system_, 2000);
    EXPECT_EQ(firstAbove(silent, 0.0f), -1);
    EXPECT_EQ(system_.position(ch), 1000 * 4);
    ASSERT_TRUE(system_.resume(ch));
    renderFrames(system_, 500);
    EXPECT_EQ(system_.position(ch), 1500 * 4);
}

TEST_F(Playback, VolumeAndPanLaws) {
    struct Case {
        int volume;
        int pan;
        VolumeCurve curve;
        float left;
        float right;
    } cases[] = {
        {100, 0, VolumeCurve::Linear, 0.5f, 0.5f},
        {50, 0, VolumeCurve::Linear, 0.25f, 0.25f},
        {0, 0, VolumeCurve::Linear, 0.0f, 0.0f},
        {100, -100, VolumeCurve::Linear, 0.5f, 0.0f},
        {100, 100, VolumeCurve::Linear, 0.0f, 0.5f},
        {100, 50, VolumeCurve::Linear, 0.25f, 0.5f},
        {50, 0, VolumeCurve::Logarithmic, 0.5f * 0.031623f, 0.5f * 0.031623f},  // -30 dB
    };
    const std::string path = tone(1000, 1.0, 0.5);
    // Each case opens a fresh channel on the same file and frees it afterwards, so one channel
    // sounds at a time; peaks are taken over the second 100 ms (frames 4410–8820).
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.volume << " " << c.pan);
        system_.setVolumeCurve(c.curve);
        const ChannelId ch = open(path);
        ASSERT_TRUE(system_.setAttributes(ch, kKeepFrequency, c.volume, c.pan));
        ASSERT_TRUE(system_.play(ch));
        const auto out = renderFrames(system_, 8820);
        EXPECT_NEAR(peak(out, 0, 4410, 8820), c.left, 0.005);
        EXPECT_NEAR(peak(out, 1, 4410, 8820), c.right, 0.005);
        const auto attrs = system_.attributes(ch);
        ASSERT_TRUE(attrs);
        EXPECT_EQ(attrs->volume, c.volume);
        EXPECT_EQ(attrs->pan, c.pan);
        system_.freeChannel(ch);
    }
    system_.setVolumeCurve(VolumeCurve::Linear);
}

TEST_F(Playback, AVolumeChangeWhilePlayingIsRampedWithoutAStep) {
    // A constant signal from a user stream shows the gain directly.
    const ChannelId dc = system_.openUserStream(44100, 2, [](float* out, std::size_t frames) {
        std::fill(out, out + frames * 2, 0.5f);
        return frames;
    });
    ASSERT_NE(dc, 0u);
    ASSERT_TRUE(system_.play(dc));
    renderFrames(system_, 1000);
    // Volume 0 is set while the constant 0.5 plays; a ramp of about 220 frames (5 ms) gives steps
    // near 0.0023, under the 0.005 limit, and ends at 0 by frame 999.
    ASSERT_TRUE(system_.setAttributes(dc, kKeepFrequency, 0, kKeepPan));
    const auto out = renderFrames(system_, 1000);
    float biggestStep = 0;
    for (std::size_t i = 1; i < 1000; ++i) {
        biggestStep = std::max(biggestStep, std::fabs(out[2 * i] - out[2 * (i - 1)]));
    }
    EXPECT_LT(biggestStep, 0.5f / 100);  // spread over 5 ms, not one jump of 0.5
    EXPECT_FLOAT_EQ(out[2 * 999], 0.0f);
}

TEST_F(Playback, AScheduledRampHoldsWhileThePlaybackIsPaused) {
    const ChannelId dc = system_.openUserStream(44100, 2, [](float* out, std::size_t frames) {
        std::fill(out, out + frames * 2, 0.5f);
        return frames;
    });
    ASSERT_TRUE(system_.play(dc));
    renderFrames(system_, 1000);
    // A ramp to silence over 1000 frames, starting 500 frames from now.
    ASSERT_TRUE(system_.rampVolume(dc, 0, system_.sampleClock() + 500, 1000));
    auto out = renderFrames(system_, 1000);
    EXPECT_FLOAT_EQ(out[2 * 499], 0.5f);
    EXPECT_NEAR(out[2 * 999], 0.25f, 0.002f);  // half-way down
    ASSERT_TRUE(system_.pause(dc));
    renderFrames(system_, 5000);
    ASSERT_TRUE(system_.resume(dc));
    // The 5000 paused frames do not advance the ramp; its last 500 frames play after resume, so
    // frame 600 is already silent.
    out = renderFrames(system_, 1000);
    EXPECT_NEAR(out[0], 0.25f, 0.002f);  // the ramp goes on from where it was
    EXPECT_FLOAT_EQ(out[2 * 600], 0.0f);
}

TEST_F(Playback, AStopAtAFrameEndsTheChannelThereWithoutAClick) {
    const ChannelId ch = open(tone(1000, 2.0, 0.5));
    ASSERT_TRUE(system_.play(ch));
    const std::uint64_t at = system_.sampleClock() + 10000;
    // The stop frame is on the device clock, 10000 frames after the present one; after it every
    // rendered sample is exactly zero.
    ASSERT_TRUE(system_.stopAt(ch, at));
    const auto out = renderFrames(system_, 12000);
    EXPECT_EQ(system_.state(ch), ChannelState::Stopped);
    EXPECT_EQ(system_.endFrame(ch), at);
    EXPECT_EQ(firstAbove(out, 0.0f, 10000), -1);
    EXPECT_GT(peak(out, 0, 9000, 9900), 0.45f);
    // The last 2 ms fade: no sample-to-sample jump bigger than the tone's own steepest slope.
    float biggest = 0;
    for (std::size_t i = 9900; i < 10001; ++i) {
        biggest = std::max(biggest, std::fabs(out[2 * i] - out[2 * (i - 1)]));
    }
    // The steepest slope of a sine per sample is amplitude·2π·f/rate = 0.5·2π·1000/44100 ≈ 0.071;
    // the fade must not step by more than that plus 0.01.
    EXPECT_LT(biggest, 0.5f * 2 * 3.1416f * 1000 / 44100 + 0.01f);
    // 10000 frames were mixed before the stop, at 4 bytes per frame.
    EXPECT_EQ(system_.mixedPosition(ch), 10000 * 4);
}

TEST_F(Playback, SampleFormatsQuantise) {
    // A quiet tone: at 8 bits it lands on a coarse grid, at 16 bits a fine one, float is exact.
    const std::string path = tone(1000, 0.5, 0.3);
    struct Case {
        SampleFormat format;
        float step;
    } cases[] = {{SampleFormat::Int8, 1.0f / 128}, {SampleFormat::Int16, 1.0f / 32768}};
    for (const auto& c : cases) {
        const ChannelId ch = open(path, c.format);
        ASSERT_TRUE(system_.play(ch));
        const auto out = renderFrames(system_, 4000);
        int offGrid = 0;
        for (std::size_t i = 1000; i < 4000; ++i) {
            // A sample counts as off the grid when it lies more than 1e-3 steps from a whole
            // number of steps.
            const float units = out[2 * i] / c.step;
            offGrid += std::fabs(units - std::round(units)) > 1e-3f;
        }
        EXPECT_EQ(offGrid, 0);
        system_.freeChannel(ch);
    }
    const ChannelId f = open(path, SampleFormat::Float32);
    EXPECT_EQ(system_.format(f)->bytesPerFrame(), 8);
    // 0.5 s at 44100 Hz is 22050 frames of 8 bytes (two 4-byte floats).
    EXPECT_EQ(system_.length(f), 22050 * 8);
}

TEST_F(Playback, TwoChannelsMixAndAScheduledStartLandsOnItsFrame) {
    const ChannelId a = open(tone(1000, 1.0, 0.25));
    const ChannelId b = open(tone(1000, 1.0, 0.25));
    ASSERT_TRUE(system_.play(a));
    const std::uint64_t at = system_.sampleClock() + 12345;
    // b starts 12345 frames after the present clock; startFrame reports the frame it was given.
    ASSERT_TRUE(system_.playAt(b, at));
    EXPECT_EQ(system_.startFrame(b), at);
    const auto out = renderFrames(system_, 30000);
    // Before the start one tone at 0.25.
    EXPECT_NEAR(peak(out, 0, 2000, 12345), 0.25, 0.005);
    const std::size_t f = 12345;
    // b's contribution is out minus a's (a plays alone in a second system rendering the same).
    AudioSystem alone;
    initOffline(alone);
    // tone0.wav is a's file because it was the fixture's first tone; default flags open it the
    // same way as open() does, so the two renders can be compared sample for sample.
    const ChannelId a2 = alone.openFile(dir_.file("tone0.wav"), StreamFlags{});
    ASSERT_TRUE(alone.play(a2));
    const auto aOnly = renderFrames(alone, 30000);
    for (std::size_t i = 0; i < f; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], aOnly[2 * i]) << i;
    }
    // b's first sample, at frame f, is sin(0) = 0, so frame f+1 is the first where b shows.
    const float bFirst = out[2 * (f + 1)] - aOnly[2 * (f + 1)];
    EXPECT_GT(std::fabs(bFirst), 0.005f);  // b's second sample sin(2π·1000/44100)·0.25 ≈ 0.035
    EXPECT_NEAR(bFirst, 0.25f * std::sin(2 * std::numbers::pi * 1000 / 44100), 2e-4);
}

TEST_F(Playback, LevelsAndSpectrumOfAFullScaleTone) {
    // 44100 / 1024 * 93 = 4005.2 Hz: the centre of bin 93.
    const double freq = 44100.0 / 1024 * 93;
    const ChannelId ch = system_.openFile(
        makeTone(dir_.file("full.wav"), ToneSpec{freq, 1.0, 1.0, 44100, 2, {"-c:a", "pcm_f32le"}}),
        StreamFlags{SampleFormat::Float32, false});
    ASSERT_NE(ch, 0u);
    ASSERT_TRUE(system_.play(ch));
    renderFrames(system_, 8000);
    const std::int32_t level = system_.level(ch);
    // The level packs one channel into the low 16 bits and the other into the high 16; a
    // full-scale tone reads 128 on each.
    EXPECT_EQ(level & 0xFFFF, 128);
    EXPECT_EQ(level >> 16, 128);
    std::array<float, 512> spectrum{};
    // fft1024 fills 512 bins; a tone on a bin centre puts about 1.0 in bin 93 and almost nothing
    // in bin 80.
    ASSERT_TRUE(system_.fft1024(ch, spectrum));
    const auto peakBin = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ(peakBin, 93);
    EXPECT_NEAR(spectrum[93], 1.0f, 0.01f);
    EXPECT_LT(spectrum[80], 0.01f);
    system_.stopChannel(ch);
    // A stopped channel reads level 0, and channel id 0 reads -1.
    EXPECT_EQ(system_.level(ch), 0);
    EXPECT_EQ(system_.level(0), -1);
}

TEST(Levels, TheLevelCoversTwentyMillisecondsAtHighDeviceRates) {
    for (const int rate : {96000, 192000}) {
        SCOPED_TRACE(rate);
        TempDir dir;
        // 100 ms of tone, then silence.
        const std::string path = dir.file("burst.wav");
        // ffmpeg's aevalsrc writes two channels, split by '|': a 0.5 sine for the first 0.1 s,
        // then zeros to 0.5 s; the commas in the expressions are escaped.
        ASSERT_EQ(noctiva::test::runProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f",
                                             "lavfi", "-i",
                                             "aevalsrc=if(lt(t\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0)|"
                                             "if(lt(t\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0):s=" +
                                                 std::to_string(rate) + ":d=0.5",
                                             path}),
                  0);
        AudioSystem system;
        initOffline(system, rate);
        const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Float32, false});
        ASSERT_NE(ch, 0u);
        ASSERT_TRUE(system.play(ch));
        // 12 ms after the tone ended: still inside the last 20 ms.
        renderFrames(system, static_cast<std::size_t>(rate) * 112 / 1000);
        const std::int32_t level = system.level(ch);
        // A 0.5 tone reads 64, half of the full-scale 128, even 12 ms after it ended.
        EXPECT_EQ(level & 0xFFFF, 64);
        EXPECT_EQ(level >> 16, 64);
        // 25 ms after it: gone from the window.
        renderFrames(system, static_cast<std::size_t>(rate) * 13 / 1000);
        EXPECT_EQ(system.level(ch), 0);
    }
}

TEST_F(Playback, UserStreamAndRecordedLineInput) {
    ASSERT_TRUE(system_.recordInit());
    const auto inputs = system_.recordInputs();
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs[0].type, InputType::Line);
    ASSERT_TRUE(system_.setInputEnabled(0, true));
    ASSERT_TRUE(system_.recordStart(44100));
    // 8192/32768 = 0.25; 2000 samples make 1000 stereo frames, and recordAvailable counts them as
    // 4000 bytes.
    std::vector<std::int16_t> captured(2000, 8192);  // 1000 frames at 0.25
    ASSERT_TRUE(system_.recordFeed(captured));
    EXPECT_EQ(system_.recordAvailable(), 4000);

    // A pass-through that pads with silence when the recording runs dry.
    AudioSystem* sys = &system_;
    // Reads at most the buffer's 4096 samples; recordRead returns bytes, halved to get samples;
    // the rest is filled with zeros, and returning every frame keeps the stream playing.
    const ChannelId line = system_.openUserStream(44100, 2, [sys](float* out, std::size_t frames) {
        std::array<std::int16_t, 4096> buf{};
        const std::size_t want = std::min(frames * 2, buf.size());
        const std::int64_t got =
            sys->recordRead(std::as_writable_bytes(std::span(buf.data(), want)));
        const std::size_t samples = got > 0 ? static_cast<std::size_t>(got) / 2 : 0;
        for (std::size_t i = 0; i < frames * 2; ++i) {
            out[i] = i < samples ? buf[i] / 32768.0f : 0.0f;
        }
        return frames;
    });
    ASSERT_NE(line, 0u);
    ASSERT_TRUE(system_.play(line));
    const auto out = renderFrames(system_, 1500);
    // Frame 500 falls inside the 1000 recorded frames; frame 1200 falls after them, in the
    // padding.
    EXPECT_FLOAT_EQ(out[2 * 500], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 1200], 0.0f);
    EXPECT_EQ(system_.state(line), ChannelState::Playing);  // never ends
}

}  // namespace
}  // namespace noctiva::audio
