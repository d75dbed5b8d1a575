/*
 * Builds an offline playout test bench. Recorder keeps what the core reports, and WriteLevelWav
 * writes constant-level 16-bit stereo WAV files so the rendered output shows each track's gain.
 * PlayoutRig wires a virtual clock, an offline audio context, the playlists and a driver around
 * one Playout core, and PlayoutFixture turns that rig into a gtest fixture. Make must run before
 * Run, because the driver only ticks the core attached to it. Run appends interleaved stereo
 * samples to out_, which At and FirstChange read by frame.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/offline_driver.hpp"
#include "automation/playout.hpp"
#include "base/clock.hpp"
#include "engine/audio_context.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/row_clipboard.hpp"
#include "playlists/track_info.hpp"
#include "support/fixtures.hpp"

namespace noctiva::automation::test {

// Records what the core tells the window and the operator.
struct Recorder : PlayoutObserver, base::UserMessages {
    std::vector<PlayoutEvent> events;
    std::vector<std::string> messages;
    std::vector<std::string> reports;
    std::string onAir;
    void onAirChanged(const std::string& text) override { onAir = text; }
    void reportWritten(const std::string& line) override { reports.push_back(line); }
    void playoutEvent(const PlayoutEvent& event) override { events.push_back(event); }
    void showMessage(std::string_view text, std::string_view caption, base::MessageIcon) override {
        messages.push_back(std::string(caption) + ": " + std::string(text));
    }
    // Always answers no, so any question the core asks the operator is declined.
    bool askYesNo(std::string_view, std::string_view) override { return false; }

    // Returns copies of the recorded events of one kind, in the order they arrived.
    std::vector<PlayoutEvent> Of(PlayoutEvent::Kind kind) const {
        std::vector<PlayoutEvent> out;
        for (const auto& e : events) {
            if (e.kind == kind) {
                out.push_back(e);
            }
        }
        return out;
    }
};

// A constant-level WAV ("DC"), so the output shows each track's gain exactly: before a start one
// track's level, during an overlap the sum. An optional ID3v1 tag carries a comment.
inline std::string WriteLevelWav(const std::string& path, float level, double seconds,
                                 const std::string& comment = "", int rate = 44100) {
    // Truncates toward zero: 0.5 s at 44100 Hz gives 22050 frames.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string b;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    b += "RIFF";
    // The RIFF size is 36 header bytes plus the data, at 4 bytes per frame (two 16-bit channels).
    // The ID3v1 tag appended later is counted in neither this size nor the data size.
    u32(36 + frames * 4);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    b += "data";
    u32(frames * 4);
    // Scales the level to 16-bit and rounds it: 0.1 becomes 3277. The same sample goes to both
    // channels, so frames * 2 samples are written.
    const auto v = static_cast<std::int16_t>(std::lround(level * 32767));
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        u16(static_cast<std::uint16_t>(v));
    }
    if (!comment.empty()) {
        // A 128-byte ID3v1 block: "TAG", then the title at offset 3, then the comment at offset
        // 97, cut to 30 bytes. The last byte is set to 255.
        std::string tag(128, '\0');
        tag.replace(0, 3, "TAG");
        tag.replace(3, 5, "Title");
        tag.replace(97, std::min<std::size_t>(comment.size(), 30), comment.substr(0, 30));
        tag[127] = static_cast<char>(255);
        b += tag;
    }
    noctiva::test::writeFile(path, b);
    return path;
}

// One player on the offline device: the playout core, its lists, the virtual clock and the
// driver that renders and ticks. A test can hold several to compare runs.
struct PlayoutRig {
    static constexpr int kRate = 44100;

    // The start time seeds the virtual clock, so report file names and schedule rows in the tests
    // follow from it.
    explicit PlayoutRig(const base::LocalTime& start = base::LocalTime{2026, 12, 12, 10, 0, 0, 0,
                                                                       0},
                        const config::OutputSettings& output = config::OutputSettings{})
        : clock_(base::fromLocalTime(start)),
          context_(output, engine::AudioContextOptions{audio::Backend::Offline, 30, 0}, clock_),
          info_(dir_.file("nocd")),
          lists_(clipboard_, info_, recorder_),
          driver_(context_, clock_, fadeTimer_) {}

    // The device is initialised before the driver attaches. The fixed seed makes runs repeatable,
    // and the trailing slash lets the core append file names directly to dataFolder.
    void Make() {
        PlayoutOptions options;
        options.dataFolder = dir_.path() + "/";
        options.seed = 1234;
        playout_ =
            std::make_unique<Playout>(context_, lists_, fadeTimer_, recorder_, recorder_, options);
        playout_->InitDevice();
        playout_->ID_A = "advert";
        playout_->ID_J = "jingle";
        driver_.Attach(*playout_);
    }

    std::string Track(const std::string& name, float level, double seconds,
                      const std::string& comment = "") {
        return WriteLevelWav(dir_.file(name), level, seconds, comment);
    }
    void Add(const std::string& path) {
        // Renumbers the list after each addition.
        lists_.AddFile(path);
        lists_.RenumberList();
    }

    // Renders `ms` and keeps the output.
    void Run(double ms) {
        // Converts ms to frames: 1700 ms gives 74970 frames. Each callback hands over n frames,
        // which is 2n interleaved floats.
        driver_.RunFor(
            static_cast<std::uint64_t>(ms * kRate / 1000.0),
            [&](const float* s, std::size_t n) { out_.insert(out_.end(), s, s + 2 * n); });
    }
    // Reads the left channel of the frame at `ms`: 100 ms is frame 4410, which is index 8820.
    float At(double ms) const { return out_[2 * static_cast<std::size_t>(ms * kRate / 1000.0)]; }
    // The first frame (in ms) from `fromMs` on where the level leaves `level` by more than `tol`.
    double FirstChange(double fromMs, float level, float tol = 0.003f) const {
        for (std::size_t i = static_cast<std::size_t>(fromMs * kRate / 1000.0); i < out_.size() / 2;
             ++i) {
            if (std::fabs(out_[2 * i] - level) > tol) {
                return static_cast<double>(i) * 1000.0 / kRate;
            }
        }
        // Returns -1 when the level never leaves the band.
        return -1;
    }
    static double Ms(std::uint64_t frame) { return static_cast<double>(frame) * 1000.0 / kRate; }

    // Members are built in declaration order and destroyed in reverse. clock_ must come before
    // context_, and dir_, clipboard_, info_ and recorder_ before lists_. playout_ comes last, so
    // it is destroyed before everything it refers to.
    noctiva::test::TempDir dir_;
    base::VirtualClock clock_;
    engine::AudioContext context_;
    Recorder recorder_;
    playlists::RowClipboard clipboard_;
    playlists::MediaTrackInfo info_;
    playlists::PlaylistSet lists_;
    VirtualFadeTimer fadeTimer_;
    OfflineDriver driver_;
    std::unique_ptr<Playout> playout_;
    std::vector<float> out_;
};

class PlayoutFixture : public ::testing::Test, public PlayoutRig {
  protected:
    using PlayoutRig::PlayoutRig;
    using PlayoutRig::Run;
    void SetUp() override { Make(); }
    // Drops the core while the lists, context and recorder it uses are still alive.
    void TearDown() override { playout_.reset(); }
};

// Gives music, adverts and jingles the same points. Each switch is on only for a positive value,
// so Points(0, 0.5) leaves MixOn at 0 and sets FadeOn to 1.
inline config::CrossfadeSettings Points(float mix, float fade) {
    config::CrossfadeSettings s{};
    for (auto* e : {&s.Music, &s.Advert, &s.Jingle}) {
        e->Mix = mix;
        e->Fade = fade;
        e->MixOn = mix > 0 ? 1 : 0;
        e->FadeOn = fade > 0 ? 1 : 0;
    }
    return s;
}

}  // namespace noctiva::automation::test
