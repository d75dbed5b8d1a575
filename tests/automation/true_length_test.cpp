// Tracks whose headers under-state their length play to their real end, and the next start, the
// mix point and the fade point are placed from that end, not from the header's.
#include "audio/audio_system.hpp"
#include "playout_fixture.hpp"
#include "support/length_fixtures.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutFixture;
using test::Points;

// The length decoding reaches, in ms.
double DecodedMs(const std::string& path) {
    audio::AudioSystem system;
    const audio::ChannelId ch =
        system.openFile(path, audio::StreamFlags{audio::SampleFormat::Int16, true});
    EXPECT_NE(ch, 0u) << path;
    if (ch == 0) {
        return 0;
    }
    std::vector<std::byte> buf(65536);
    std::int64_t bytes = 0;
    for (std::int64_t got = 0; (got = system.readDecoded(ch, buf)) > 0;) {
        bytes += got;
    }
    return system.bytesToSeconds(ch, bytes) * 1000.0;
}

class TrueLength : public PlayoutFixture {
  protected:
    // `first` then a 1 s track at level 0.2; returns the first start in ms.
    double PlayThenLevel(const std::string& first) {
        Add(first);
        Add(Track("after.wav", 0.2f, 1.0));
        lists_.master().setHighlighted(0);
        Run(100);
        playout_->aPlay();
        return Ms(recorder_.Of(PlayoutEvent::Kind::Start).at(0).frame);
    }
    double StartOf(std::size_t n) const {
        return Ms(recorder_.Of(PlayoutEvent::Kind::Start).at(n).frame);
    }
    // Loudest sample of the left channel over [fromMs, toMs).
    float Peak(double fromMs, double toMs) const {
        float p = 0;
        for (auto i = static_cast<std::size_t>(fromMs * kRate / 1000.0);
             i < static_cast<std::size_t>(toMs * kRate / 1000.0) && 2 * i < out_.size(); ++i) {
            p = std::max(p, std::fabs(out_[2 * i]));
        }
        return p;
    }
};

TEST_F(TrueLength, AVbrMp3WithoutXingIsHeardToItsEndThenTheNextStartsOnTheCut) {
    const std::string mp3 = noctiva::test::makeVbrMp3WithoutXing(dir_.file("vbr.mp3"), 2, 4);
    const double real = DecodedMs(mp3);
    ASSERT_NEAR(real, 6000.0, 60.0);
    const double t0 = PlayThenLevel(mp3);
    Run(real + 1500);
    ASSERT_GE(recorder_.Of(PlayoutEvent::Kind::Start).size(), 2u);
    EXPECT_NEAR(StartOf(1) - t0, real - 50.0, 1.0);
    // The quiet tone of the last four seconds plays on to the cut.
    EXPECT_GT(Peak(t0 + real - 400, t0 + real - 60), 0.01f);
    EXPECT_NEAR(At(StartOf(1) + 100), 0.2f, 0.003f);
}

// A mix point further from the end than decoding runs ahead must still land on its sample: the
// real length is known when the track starts.
TEST_F(TrueLength, TheMixPointIsMeasuredFromTheRealEnd) {
    playout_->SetCrossfade(Points(1.0f, 0.0f));
    const std::string mp3 = noctiva::test::makeVbrMp3WithoutXing(dir_.file("vbr.mp3"), 2, 4);
    const double real = DecodedMs(mp3);
    const double t0 = PlayThenLevel(mp3);
    Run(real + 500);
    ASSERT_GE(recorder_.Of(PlayoutEvent::Kind::Start).size(), 2u);
    EXPECT_NEAR(StartOf(1) - t0, real - 1000.0, 1.0);
}

TEST_F(TrueLength, TheMixPointOfAFileWhoseHeaderUnderstatesItIsMeasuredFromTheRealEnd) {
    playout_->SetCrossfade(Points(1.0f, 0.0f));
    const std::string wma = noctiva::test::makeWmaClaimingLess(dir_.file("short.wma"), 3, 1.5);
    const double real = DecodedMs(wma);
    const double t0 = PlayThenLevel(wma);
    Run(real + 500);
    ASSERT_GE(recorder_.Of(PlayoutEvent::Kind::Start).size(), 2u);
    EXPECT_NEAR(StartOf(1) - t0, real - 1000.0, 1.0);
}

TEST_F(TrueLength, AChainedOggPlaysEveryChain) {
    const std::string ogg =
        noctiva::test::makeChainedOgg(dir_.file("chain.ogg"), {{1.5, 44100}, {1.5, 44100}});
    const double real = DecodedMs(ogg);
    const double t0 = PlayThenLevel(ogg);
    Run(real + 500);
    ASSERT_GE(recorder_.Of(PlayoutEvent::Kind::Start).size(), 2u);
    // The length counted from the pages may leave out the decoder's block at the join (3 ms).
    EXPECT_NEAR(StartOf(1) - t0, real - 50.0, 4.0);
    EXPECT_GT(Peak(t0 + 2500, t0 + real - 60), 0.01f);
}

// A file whose length only decoding can tell: its header says 1.5 s less than it holds.
TEST_F(TrueLength, WhereOnlyDecodingFindsTheEndTheDeckWaitsForIt) {
    const std::string wma = noctiva::test::makeWmaClaimingLess(dir_.file("short.wma"), 3, 1.5);
    const double real = DecodedMs(wma);
    ASSERT_GT(real, 2800.0);
    const double t0 = PlayThenLevel(wma);
    Run(real + 500);
    ASSERT_GE(recorder_.Of(PlayoutEvent::Kind::Start).size(), 2u);
    EXPECT_NEAR(StartOf(1) - t0, real - 50.0, 1.0);
    EXPECT_GT(Peak(t0 + real - 400, t0 + real - 60), 0.01f);
}

TEST_F(TrueLength, WhereOnlyDecodingFindsTheEndTheFadePointWaitsForIt) {
    playout_->SetCrossfade(Points(0.0f, 0.3f));
    const std::string wma = noctiva::test::makeWmaClaimingLess(dir_.file("short.wma"), 3, 1.5);
    const double real = DecodedMs(wma);
    const double t0 = PlayThenLevel(wma);
    Run(real + 500);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_FALSE(fades.empty());
    // Not at the header's end less 0.3 s, but 0.3 s before the end that decoding found.
    EXPECT_NEAR(Ms(fades[0].frame) - t0, real - 300.0, 1.0);
}

}  // namespace
}  // namespace noctiva::automation
