/*
 * Gives each engine test an offline audio context and two decks built on it, with a virtual clock
 * that tests move on as they render. Start builds the context before the decks, and TearDown
 * releases the decks before the context.
 */
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.hpp"
#include "engine/audio_context.hpp"
#include "engine/audio_engine.hpp"
#include "support/fixtures.hpp"

namespace noctiva::engine::test {

// Two decks on the offline device with a virtual clock that advances with what is rendered.
class DeckFixture : public ::testing::Test {
  protected:
    void SetUp() override { Start(config::OutputSettings{}); }

    void Start(const config::OutputSettings& settings) {
        // Releasing both decks before the context is replaced lets a test call Start again with
        // other settings, with no deck left on the old context.
        deckB_.reset();
        deck_.reset();
        context_ = std::make_unique<AudioContext>(
            settings, AudioContextOptions{audio::Backend::Offline, 30, 0}, clock_);
        deck_ = std::make_unique<TAudioEngine>(*context_);
        // Only the first deck initialises the device; the second deck is created after it on the
        // same context.
        deck_->InitDevice(1);
        deckB_ = std::make_unique<TAudioEngine>(*context_);
    }
    void TearDown() override {
        deckB_.reset();
        deck_.reset();
        context_.reset();
    }

    // Renders `ms` milliseconds and moves the clock on; returns the interleaved output.
    std::vector<float> Render(int ms) {
        // 441/10 frames per millisecond is 44.1 kHz: 100 ms gives 4410 frames, which is 8820
        // floats for two channels.
        const std::size_t frames = static_cast<std::size_t>(ms) * 441 / 10;
        std::vector<float> out(frames * 2);
        EXPECT_TRUE(context_->Audio().render(out.data(), frames));
        clock_.advanceMs(ms);
        return out;
    }

    std::string Tone(const std::string& name, double seconds, double freq = 440) {
        return noctiva::test::makeTone(dir_.file(name),
                                       noctiva::test::ToneSpec{freq, seconds, 0.5, 44100, 2, {}});
    }

    noctiva::test::TempDir dir_;
    base::VirtualClock clock_;
    std::unique_ptr<AudioContext> context_;
    std::unique_ptr<TAudioEngine> deck_;
    std::unique_ptr<TAudioEngine> deckB_;
};

}  // namespace noctiva::engine::test
