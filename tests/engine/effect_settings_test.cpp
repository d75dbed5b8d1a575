/*
 * Tests the helpers that carry an EffectSettings value onto both decks. A deck gets an additional
 * effect only when it has a stream. The equaliser switch decides whether stored band gains are
 * heard. The compressor takes gain and threshold and keeps its timing. The last test checks the
 * conversions between effect controls and records: labels, clamping, normalising and random draws.
 */
#include "engine/effect_settings.hpp"

#include <cmath>

#include "deck_fixture.hpp"
#include "engine/effect_controls.hpp"

namespace noctiva::engine {
namespace {

using test::DeckFixture;

// Root mean square of the interleaved samples from index `from` to the end. The tests pass 4000,
// which skips the first 2000 stereo frames of each render, so only the steady part is measured.
// `from` must stay below the vector's size.
double Rms(const std::vector<float>& out, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < out.size(); ++i) {
        sum += out[i] * out[i];
    }
    return std::sqrt(sum / static_cast<double>(out.size() - from));
}

TEST_F(DeckFixture, AnEffectSwitchedOnWithoutAStreamIsInstalledAtTheNextTrack) {
    EffectSettings settings;
    settings.EchoOn = true;
    settings.EchoSettings = RecordOf(EchoControls{50, 20, 100, 100, false});
    // Neither deck has a stream yet, so the echo is installed on neither and stays only in
    // `settings`.
    ApplyAdditionalEffects(settings, *deck_, *deckB_);
    EXPECT_FALSE(deck_->EchoInstalled());
    EXPECT_FALSE(deckB_->EchoInstalled());

    deck_->PlayFile(Tone("a.wav", 1.0));
    // Now only the first deck has a stream, so only that deck receives the echo.
    ApplyAdditionalEffects(settings, *deck_, *deckB_);
    EXPECT_TRUE(deck_->EchoInstalled());
    EXPECT_FALSE(deckB_->EchoInstalled());
    // Installed after the compressor, with the settings' record.
    deckB_->PlayFile(Tone("b.wav", 1.0));
    ApplyAdditionalEffects(settings, *deck_, *deckB_);
    EXPECT_TRUE(deckB_->EchoInstalled());

    settings.EchoOn = false;
    ApplyAdditionalEffects(settings, *deck_, *deckB_);
    EXPECT_FALSE(deck_->EchoInstalled());
    EXPECT_FALSE(deckB_->EchoInstalled());
    // A new track starts without the additional effects until they are applied again.
    settings.GargleOn = true;
    ApplyAdditionalEffects(settings, *deck_, *deckB_);
    EXPECT_TRUE(deck_->GargleInstalled());
    // The new stream from PlayFile does not carry over the gargle installed on the previous one.
    deck_->PlayFile(Tone("c.wav", 1.0));
    EXPECT_FALSE(deck_->GargleInstalled());
}

TEST_F(DeckFixture, TheEqualizerSwitchDecidesWhetherBandsReachTheSound) {
    EffectSettings settings;
    // A 1 kHz tone through the 1 kHz band.
    deck_->PlayFile(Tone("a.wav", 3.0, 1000));
    // A 200 ms render is 8820 frames; the level of the rest after the first 2000 frames is the
    // unity reference.
    const double flat = Rms(Render(200), 4000);

    SetEqualizerSwitch(settings, false, *deck_, *deckB_);
    // With the switch down, the -10 dB gain is kept in `settings` but the sound stays within 1% of
    // flat.
    SetEqualizerBand(settings, 4, -10, *deck_, *deckB_);
    EXPECT_EQ(settings.EqGains[4], -10);
    EXPECT_NEAR(Rms(Render(200), 4000), flat, flat * 0.01);

    SetEqualizerSwitch(settings, true, *deck_, *deckB_);
    // This render is discarded, so the measurement starts after switching on has been rendered.
    Render(100);
    const double cut = Rms(Render(200), 4000);
    // A -10 dB band gives cut close to 0.316 × flat; 20·log10 of the ratio must land within 1 dB
    // of -10.
    EXPECT_NEAR(20 * std::log10(cut / flat), -10.0, 1.0);
    EXPECT_EQ(deck_->StoredEqGains()[4], -10);

    // Reset with the switch up leaves it up and plays flat.
    SetEqualizerSwitch(settings, false, *deck_, *deckB_);
    ResetEqualizer(settings, *deck_, *deckB_);
    EXPECT_FALSE(settings.EqualizerOn);
    EXPECT_EQ(settings.EqGains[4], 0);
    Render(100);
    EXPECT_NEAR(Rms(Render(200), 4000), flat, flat * 0.01);
    // Positive gains get a plus sign; zero and negative gains print as plain integers.
    EXPECT_EQ(EqualizerBandLabel(10), "+10");
    EXPECT_EQ(EqualizerBandLabel(-3), "-3");
    EXPECT_EQ(EqualizerBandLabel(0), "0");
}

TEST_F(DeckFixture, TheCompressorKeepsItsOwnTimingAndTakesGainAndThreshold) {
    EffectSettings settings;
    deck_->PlayFile(Tone("a.wav", 1.0));
    // These are the compressor parameters installed with the stream, read before the gain change
    // so its timing fields can be compared.
    const auto installed = context_->Audio().effectParameters(deck_->CompressorHandle());
    ASSERT_TRUE(installed);
    SetCompressorGain(settings, 6, *deck_, *deckB_);
    const auto after = context_->Audio().effectParameters(deck_->CompressorHandle());
    const auto& was = std::get<audio::CompressorRecord>(*installed);
    const auto& now = std::get<audio::CompressorRecord>(*after);
    EXPECT_EQ(now.fGain, 6.0f);
    EXPECT_EQ(now.fThreshold, -10.0f);
    EXPECT_EQ(now.fAttack, was.fAttack);
    EXPECT_EQ(now.fRatio, was.fRatio);
    EXPECT_EQ(deckB_->StoredCompressor().fGain, 6.0f);  // stored for its next stream
}

TEST(EffectControls, ResetRandomAndLoadingRules) {
    const ReverbControls reset = ReverbReset();
    const auto labels = ReverbLabels(reset);
    // The reset reverb labels its time as 1000.000 ms and its high-frequency ratio as 0.001.
    EXPECT_EQ(labels[2], "1000.000 ms");
    EXPECT_EQ(labels[3], "0.001");
    // Gargle controls of zero are clamped up to a 1 Hz rate.
    EXPECT_EQ(GargleLabel(Clamped(GargleControls{0, 0})), "1 Hz");

    // All-zero records come back normalised through the controls.
    const auto reverb = Normalized(audio::ReverbRecord{});
    EXPECT_FLOAT_EQ(reverb.fReverbTime, 0.001f);
    EXPECT_FLOAT_EQ(reverb.fHighFreqRTRatio, 0.001f);
    const auto flanger = Normalized(audio::FlangerRecord{});
    EXPECT_EQ(flanger.lWaveform, 0);
    EXPECT_EQ(Normalized(audio::GargleRecord{}).dwRateHz, 1u);
    // This record comes back with its right delay brought to 2000 and its pan delay set to -1.
    EXPECT_EQ(Normalized(audio::EchoRecord{0, 0, 0, 5000, 7}).fRightDelay, 2000.0f);
    EXPECT_EQ(Normalized(audio::EchoRecord{0, 0, 0, 5000, 7}).lPanDelay, -1);
    // The high-frequency ratio rounds to the nearest; the other fields cut toward zero.
    EXPECT_EQ(ControlsOf(audio::ReverbRecord{-3.9f, -0.5f, 2.5f, 0.0126f}).rvhf, 13);
    EXPECT_EQ(ControlsOf(audio::ReverbRecord{-3.9f, -0.5f, 2.5f, 0.0124f}).rvhf, 12);
    EXPECT_EQ(ControlsOf(audio::ReverbRecord{-3.9f, -0.5f, 2.5f, 0.0126f}).rvgain, -3);

    // Draws at their extremes stay inside the controls.
    const auto low = [](int) { return 0; };
    // `low` always draws 0 and `high` always draws n - 1, the two ends of a draw over n values.
    const auto high = [](int n) { return n - 1; };
    EXPECT_EQ(ReverbRandom(ReverbControls{-5, 0, 1, 1}, low).rvtime, 1);
    EXPECT_EQ(ReverbRandom(ReverbControls{-5, 0, 1, 1}, low).rvgain, -5);
    // Flanger feedback draws span -99 at the low end to 0 at the high end.
    EXPECT_EQ(FlangerRandom(low).flfeed, -99);
    EXPECT_EQ(FlangerRandom(high).flfeed, 0);
    // The highest echo draw gives a 2000 left delay and the swap switched on; the highest gargle
    // draw gives a rate of 1000.
    EXPECT_EQ(EchoRandom(high).ecleft, 2000);
    EXPECT_TRUE(EchoRandom(high).ecswap);
    EXPECT_EQ(GargleRandom(high).grate, 1000);
    EXPECT_EQ(FlangerReset().flphase, 1);
    EXPECT_EQ(RecordOf(FlangerReset()).lWaveform, 1);
}

}  // namespace
}  // namespace noctiva::engine
