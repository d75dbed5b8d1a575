#include "engine/line_in.hpp"

#include <cmath>

#include "deck_fixture.hpp"

namespace noctiva::engine {
namespace {

using test::DeckFixture;

// Feeds `frames` frames of a constant 16-bit value into the offline line input.
void Feed(AudioContext& context, std::size_t frames, std::int16_t value) {
    std::vector<std::int16_t> samples(frames * 2, value);
    ASSERT_TRUE(context.Audio().recordFeed(samples));
}

TEST_F(DeckFixture, LineInInAnyFolderAndLetterCaseOpensTheLineInput) {
    TWsLineIn& lineIn = context_->LineIn();
    ASSERT_TRUE(lineIn.IsSetUp());
    ASSERT_NE(lineIn.Stream(), 0u);
    EXPECT_EQ(lineIn.InUse(), 0);
    // The switched-on line input's own setting (its full level), not its index 0.
    EXPECT_EQ(lineIn.InputSetting(), 100);
    EXPECT_EQ(context_->Audio().recordInputSetting(0),
              (static_cast<std::int32_t>(audio::InputType::Line) << 24) | 100);
    EXPECT_EQ(context_->Audio().recordInputSetting(1), -1);

    deck_->PlayFile("C:\\Any\\Folder\\LINE.IN");
    EXPECT_TRUE(deck_->IsLineIn());
    EXPECT_EQ(deck_->LastError(), 0);
    EXPECT_EQ(deck_->GetState(), kStatePlay);
    EXPECT_EQ(lineIn.InUse(), 1);
    EXPECT_FALSE(deck_->EndTimerEnabled());
    EXPECT_EQ(deck_->GetLength(), 5999999);
    EXPECT_EQ(deck_->GetPosition(), 0);
    // No equaliser or compressor on the line input.
    EXPECT_EQ(deck_->EqualizerHandle(0), 0u);
    EXPECT_EQ(deck_->CompressorHandle(), 0u);

    // Audible at full volume at once; padded with silence when the recording runs dry.
    Feed(*context_, 2205, 16384);
    const auto out = Render(100);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 2000 + 1], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 3000], 0.0f);

    // Pause, Resume and SetPosition do nothing.
    deck_->Pause();
    deck_->SetPosition(5000);
    EXPECT_EQ(deck_->GetState(), kStatePlay);

    // Stop mutes the stream; the capture and the stream go on.
    deck_->Stop();
    EXPECT_EQ(lineIn.InUse(), 0);
    EXPECT_EQ(context_->Audio().state(lineIn.Stream()), audio::ChannelState::Playing);
    Feed(*context_, 2205, 16384);
    const auto muted = Render(50);
    // Muted after the few milliseconds of its declick ramp.
    EXPECT_EQ(*std::max_element(muted.begin() + 2 * 441, muted.end()), 0.0f);
}

TEST_F(DeckFixture, TwoDecksShareTheOneLineInput) {
    deck_->PlayFile("/x/line.in");
    deckB_->PlayFile("/y/Line.In");
    EXPECT_EQ(deck_->Channel(), deckB_->Channel());
    deckB_->Stop();
    EXPECT_EQ(context_->LineIn().InUse(), 0);  // stopping either mutes it for both
}

TEST_F(DeckFixture, WithoutPassThroughTheStreamPlaysSilence) {
    context_->LineIn().SetPassThrough(false);
    deck_->PlayFile("line.in");
    Feed(*context_, 2205, 16384);
    const auto out = Render(50);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

}  // namespace
}  // namespace noctiva::engine
