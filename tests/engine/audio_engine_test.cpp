/*
 * Drives deck playback through DeckFixture. The fixture's Render pulls mixed output for a given
 * number of milliseconds, and CheckEnd turns stream progress into deck states. The tests cover
 * position, length, the state moves between play, pause, stop and end, end-of-track timing, files
 * that vanish or shrink during playback, WAV, WMA and CD sources, output format and buffer
 * settings, pan, volume, levels and spectrum. The last test runs a second thread that sets volume
 * and stops the deck while the main thread restarts playback.
 */
#include "engine/audio_engine.hpp"

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "base/atomic_file.hpp"
#include "deck_fixture.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::engine {
namespace {

using test::DeckFixture;

// Largest absolute sample value. An empty buffer gives 0.
float Peak(const std::vector<float>& out) {
    float p = 0;
    for (float v : out) {
        p = std::max(p, std::fabs(v));
    }
    return p;
}

TEST_F(DeckFixture, PlaysAFileAndReportsPositionLengthAndState) {
    const std::string file = Tone("a.wav", 2.0);
    deck_->PlayFile(file);
    EXPECT_EQ(deck_->LastError(), 0);
    EXPECT_EQ(deck_->GetState(), kStatePlay);
    EXPECT_STREQ(StateName(deck_->GetState()), "play");
    EXPECT_EQ(deck_->GetLength(), 2000);
    EXPECT_EQ(deck_->GetFileName(), file);
    // The tone peaks at 0.5. After rendering 250 ms the position reads exactly 250.
    EXPECT_NEAR(Peak(Render(250)), 0.5, 0.01);
    EXPECT_EQ(deck_->GetPosition(), 250);
    deck_->SetPosition(1500);
    EXPECT_EQ(deck_->GetPosition(), 1500);
    deck_->Pause();
    EXPECT_EQ(deck_->GetState(), kStatePause);
    // A paused deck outputs silence while the render clock keeps running.
    EXPECT_EQ(Peak(Render(100)), 0.0f);
    deck_->Resume();
    EXPECT_EQ(deck_->GetState(), kStatePlay);
    EXPECT_EQ(deck_->GetFileLength(file), 2000);
    // The length query for a file that cannot be opened returns -1.
    EXPECT_EQ(deck_->GetFileLength(dir_.file("missing.mp3")), -1);
}

TEST_F(DeckFixture, AfterStopLengthAndPositionAreZeroAndVolumeIsMinusOne) {
    deck_->PlayFile(Tone("a.wav", 1.0));
    Render(100);
    deck_->Stop();
    EXPECT_EQ(deck_->GetState(), kStateStop);
    EXPECT_EQ(deck_->GetLength(), 0);
    EXPECT_EQ(deck_->GetPosition(), 0);
    EXPECT_EQ(deck_->GetVolume(), -1);
    // Every operation on a deck without a stream is harmless.
    deck_->Pause();
    EXPECT_EQ(deck_->GetState(), kStateStop);
    deck_->Resume();
    EXPECT_EQ(deck_->GetState(), kStateStop);
    deck_->SetPosition(100);
    deck_->SetVolume(50);
}

TEST_F(DeckFixture, AFileThatCannotOpenLeavesTheDeckStoppedWithAnError) {
    deck_->PlayFile(dir_.file("missing.mp3"));
    EXPECT_EQ(deck_->GetState(), kStateStop);
    EXPECT_EQ(deck_->LastError(), static_cast<int>(audio::ErrorCode::FileNotFound));
    // Channel 0 means no stream was created.
    EXPECT_EQ(deck_->Channel(), 0u);
}

TEST_F(DeckFixture, EndIsReportedFiftyMillisecondsBeforeTheLength) {
    deck_->PlayFile(Tone("a.wav", 1.0));
    Render(940);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStatePlay);
    // For a 1000 ms file at 940 ms, 60 ms remain. End is reported 50 ms early, so 10 ms are left
    // before "end".
    EXPECT_EQ(deck_->MsUntilEnd(), 10);
    Render(10);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStateEnd);
    EXPECT_STREQ(StateName(kStateEnd), "end");
    // "end" stays while the file is there; Resume turns it into "stop".
    Render(200);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStateEnd);
    deck_->Resume();
    // Resume from "end" only moves the deck to stop; it does not restart the track.
    EXPECT_EQ(deck_->GetState(), kStateStop);
}

TEST_F(DeckFixture, AWavWrittenToAPipePlaysToItsLastSample) {
    // Size fields of 0xFFFFFFFF: the header cannot tell the length.
    const std::string file = Tone("piped.wav", 1.0);
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(file, bytes));
    const std::size_t data = bytes.find("data");
    // Offset 4 holds the RIFF size. The data chunk size follows the 4-byte "data" tag.
    bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
    bytes.replace(data + 4, 4, "\xFF\xFF\xFF\xFF");
    noctiva::test::writeFile(file, bytes);

    deck_->PlayFile(file);
    // The length still comes out as 1000 ms, so it is taken from the audio itself rather than from
    // the size fields.
    EXPECT_EQ(deck_->GetLength(), 1000);
    Render(500);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStatePlay);
    // By 940 ms the tone is still sounding, and 10 ms more reaches the 50 ms early end, as for a
    // normal file.
    EXPECT_GT(Peak(Render(440)), 0.4f);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStatePlay);
    Render(10);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStateEnd);
}

TEST_F(DeckFixture, ADeletedFileEndsItsTrackWithinATickAndReportsTheFailureOnce) {
    const std::string file = Tone("a.wav", 5.0);
    deck_->PlayFile(file);
    Render(50);
    deck_->CheckEnd();
    // TakeFailure is false while the file is still there.
    EXPECT_FALSE(deck_->TakeFailure());
    std::filesystem::remove(file);
    const std::uint64_t removedAt = context_->Audio().sampleClock();
    Render(50);
    deck_->CheckEnd();
    Render(50);
    deck_->CheckEnd();
    // "end", not "stop": the end-of-track handling moves on to the next entry.
    EXPECT_EQ(deck_->GetState(), kStateEnd);
    // The end frame must fall within a fixed number of frames after the sample clock at removal.
    EXPECT_LE(deck_->EndFrame(), removedAt + 2 * 4410 + 441);
    EXPECT_EQ(deck_->LastError(), static_cast<int>(audio::ErrorCode::FileNotFound));
    // The failure flag is cleared when taken, so only the first call sees it.
    EXPECT_TRUE(deck_->TakeFailure());
    EXPECT_FALSE(deck_->TakeFailure());
    // The stream is cut after its 4 ms fade: silence from then on.
    EXPECT_GT(Peak(Render(5)), 0.0f);
    EXPECT_LT(Peak(Render(50)), 1e-6f);
    // A paused deck whose file goes away stops, as before.
    const std::string other = Tone("b.wav", 5.0);
    deck_->PlayFile(other);
    Render(50);
    deck_->Pause();
    std::filesystem::remove(other);
    Render(150);
    deck_->CheckEnd();
    EXPECT_EQ(deck_->GetState(), kStateStop);
    // A paused deck reports no failure for its lost file.
    EXPECT_FALSE(deck_->TakeFailure());
}

TEST_F(DeckFixture, AFileCutShortWhilePlayingEndsAtItsNewEnd) {
    const std::string file = Tone("a.wav", 5.0);
    deck_->PlayFile(file);
    Render(100);
    deck_->CheckEnd();
    // Cut the file to a few hundred milliseconds under the playing stream.
    std::filesystem::resize_file(file, 44 + 44100 * 4 / 4);
    // The loop is capped at 20 renders, so a deck that never ends fails the test instead of
    // hanging.
    for (int i = 0; i < 20 && deck_->GetState() == kStatePlay; ++i) {
        Render(50);
        deck_->CheckEnd();
    }
    EXPECT_EQ(deck_->GetState(), kStateEnd);
    // The end frame lies inside the first second, before the original 5 s length.
    EXPECT_LT(deck_->EndFrame(), 44100u);
}

TEST_F(DeckFixture, ExtensionsAreComparedLowerCased) {
    // An upper-case WMA name goes the WMA way, an upper-case CDA name to the CD device.
    const std::string wma = noctiva::test::makeTone(
        dir_.file("SONG.WMA"),
        noctiva::test::ToneSpec{440, 1.0, 0.5, 44100, 2, {"-c:a", "wmav2", "-f", "asf"}});
    deck_->PlayFile(wma);
    EXPECT_EQ(deck_->LastError(), 0);
    EXPECT_EQ(deck_->GetState(), kStatePlay);

    // A one-track BIN/CUE image as the CD device.
    noctiva::test::writeFile(dir_.file("cd.bin"), std::string(75 * 2352, '\0'));
    noctiva::test::writeFile(dir_.file("cd.cue"),
                             "FILE \"cd.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    config::OutputSettings settings;
    settings.CDDevice = dir_.file("cd.cue");
    context_->SetSettings(settings);
    // The path does not exist. The upper-case .CDA extension alone sends playback to the
    // configured CD image.
    deckB_->PlayFile("/media/cdrom/Track01.CDA");
    EXPECT_EQ(deckB_->LastError(), 0);
    EXPECT_EQ(deckB_->GetLength(), 1000);
    // The track is there as long as its device is, whatever the path says.
    Render(200);
    deckB_->CheckEnd();
    EXPECT_EQ(deckB_->GetState(), kStatePlay);
}

TEST_F(DeckFixture, ResolutionChoosesTheSampleFormat) {
    const std::string file = Tone("a.wav", 0.5);
    struct Case {
        int resolution;
        int bytesPerFrame;
    } cases[] = {{8, 2}, {16, 4}, {24, 4}, {32, 8}, {0, 4}};
    for (const auto& c : cases) {
        config::OutputSettings settings;
        settings.Resolution = c.resolution;
        context_->SetSettings(settings);
        // Each PlayFile after SetSettings opens a new stream in the chosen format.
        deck_->PlayFile(file);
        EXPECT_EQ(context_->Audio().format(deck_->Channel())->bytesPerFrame(), c.bytesPerFrame)
            << c.resolution;
    }
}

TEST_F(DeckFixture, BufferLengthIsClamped) {
    deck_->SetBufferLength(100);
    // The buffer length is clamped to between 150 and 5000 ms.
    EXPECT_EQ(context_->Audio().bufferLengthMs(), 150);
    deck_->SetBufferLength(9000);
    EXPECT_EQ(context_->Audio().bufferLengthMs(), 5000);
    deck_->SetBufferLength(700);
    EXPECT_EQ(context_->Audio().bufferLengthMs(), 700);
}

TEST(OutputSetup, AnUnknownPriorityLeavesTheProcessAlone) {
    const int before = getpriority(PRIO_PROCESS, 0);
    // Unknown priority codes return the current priority without changing it.
    EXPECT_EQ(ApplyPriority(7), before);
    EXPECT_EQ(ApplyPriority(-1), before);
    // Code 1 sets the normal priority and returns the value 0.
    EXPECT_EQ(ApplyPriority(1), 0);  // normal
    EXPECT_EQ(SampleFormatOf(24), audio::SampleFormat::Int16);
}

TEST_F(DeckFixture, PanAndVolumeApplyToTheStream) {
    deck_->SetPan(-100);
    deck_->PlayFile(Tone("a.wav", 1.0));
    const auto out = Render(100);
    float left = 0, right = 0;
    // The output is read as interleaved pairs: even indexes are left and odd indexes are right.
    for (std::size_t i = 0; i < out.size(); i += 2) {
        left = std::max(left, std::fabs(out[i]));
        right = std::max(right, std::fabs(out[i + 1]));
    }
    // Pan -100 sends the full 0.5 peak left and nothing right.
    EXPECT_NEAR(left, 0.5, 0.01);
    EXPECT_EQ(right, 0.0f);
    EXPECT_EQ(deck_->GetPan(), -100);
    deck_->SetVolume(50);
    // A 20 ms render comes between SetVolume and the measured block.
    Render(20);
    EXPECT_EQ(deck_->GetVolume(), 50);
    // Volume 50 halves the 0.5 peak to 0.25.
    EXPECT_NEAR(Peak(Render(50)), 0.25, 0.01);
}

TEST_F(DeckFixture, LevelsAndSpectrumFollowThePlayingDeck) {
    // GetLevels returns right first, then left.
    auto [right, left] = deck_->GetLevels();
    EXPECT_EQ(right, 0);
    EXPECT_EQ(left, 0);
    std::array<float, 513> spectrum{};
    deck_->GetSpectrum(spectrum);
    EXPECT_EQ(*std::max_element(spectrum.begin(), spectrum.end()), 0.0f);

    // The tone frequency is 40 times 44100/1024, so it falls exactly in spectrum bin 40 of the 513
    // bins.
    deck_->PlayFile(Tone("a.wav", 1.0, 44100.0 / 1024 * 40));
    Render(100);
    std::tie(right, left) = deck_->GetLevels();
    EXPECT_EQ(left, 64);
    EXPECT_EQ(right, 64);
    deck_->GetSpectrum(spectrum);
    EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin(), 40);
    // The top bin stays empty for this tone.
    EXPECT_EQ(spectrum[512], 0.0f);
}

TEST_F(DeckFixture, TheFadeThreadAndTheUiThreadShareADeckSafely) {
    const std::string file = Tone("a.wav", 1.0);
    std::atomic<bool> done{false};
    std::thread fader([&] {
        int v = 0;
        while (!done) {
            deck_->SetVolume(v++ % 101);
            // Stops the deck on every 50th pass while it plays this file, so the main thread's
            // PlayFile races with Stop.
            if (deck_->GetState() == kStatePlay && deck_->GetFileName() == file && v % 50 == 0) {
                deck_->Stop();
            }
        }
    });
    for (int i = 0; i < 50; ++i) {
        deck_->PlayFile(file);
        Render(5);
        deck_->CheckEnd();
    }
    done = true;
    fader.join();
    // Whichever thread acted last, the deck must end in play or stop, never a broken or other
    // state.
    EXPECT_TRUE(deck_->GetState() == kStatePlay || deck_->GetState() == kStateStop);
}

}  // namespace
}  // namespace noctiva::engine
