#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_types.hpp"
#include "automation/fade_timer.hpp"
#include "automation/now_playing.hpp"
#include "automation/playout.hpp"
#include "base/clock.hpp"
#include "base/user_messages.hpp"
#include "cli/console_messages.hpp"
#include "cli/playout_options.hpp"
#include "engine/audio_context.hpp"
#include "engine/loudness_library.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/row_clipboard.hpp"
#include "playlists/track_info.hpp"

namespace noctiva::cli {

// The output settings of the data folder's "system.ini", the rate replaced by --rate; an
// unusable rate in the file falls back to 44100 with a note on standard error.
config::OutputSettings PlayoutOutputSettings(const PlayoutCommandOptions& options,
                                             const char* command);

// The playout core as render and play assemble it: the audio context on the given backend and
// clock, the lists, the core with the profile and the command line's settings applied, and the
// event lines on standard output.
class PlayoutSession final : public automation::PlayoutObserver {
  public:
    PlayoutSession(const PlayoutCommandOptions& options, const config::OutputSettings& output,
                   const base::Clock& clock, audio::Backend backend,
                   automation::FadeTimer& fadeTimer);
    ~PlayoutSession() override;
    PlayoutSession(const PlayoutSession&) = delete;
    PlayoutSession& operator=(const PlayoutSession&) = delete;

    // Opens the device, applies the profile and the options and loads the playlist into Master.
    // Returns 0, or the exit code with `error` saying what went wrong: 2 for a bad argument
    // (an unreadable playlist or profile), 1 when the device or the data folder fails.
    int Prepare(std::string& error);
    // Highlights Master's first entry and runs Play.
    void Start();

    // Nothing is on air and nothing can put anything on air again: both decks stopped or ended
    // with their cut behind the sample clock and no end of track waiting to be handled, no fade
    // and no jingle, and neither the silence detector nor a pending schedule row can start an
    // entry. (Master's highlight is normally gone by then; after the last entry's auto-fade it
    // stays, yet nothing more plays.)
    bool AirStoppedForGood();
    // Both decks stopped or ended with their cut behind the sample clock, no fade running.
    bool AirSilent();
    // A render without a frame limit may never end with these settings.
    bool MayRunForever();

    automation::Playout& playout() { return *playout_; }
    engine::AudioContext& context() { return context_; }
    int SampleRate() const { return rate_; }

    void playoutEvent(const automation::PlayoutEvent& event) override;
    void onAirChanged(const std::string& text) override;
    // Told the on-air text (artist CR LF title, or the file name) at each change.
    void SetOnAirListener(std::function<void(const std::string&)> listener) {
        onAir_ = std::move(listener);
    }
    const std::string& DataFolder() const { return dataFolder_; }

  private:
    bool SilenceDetectorCanStart();
    // With levelling on (the profile's or --loudness): the measurements, from the data folder's
    // cache, measured at once offline and in the background when playing.
    void StartLevelling();
    bool ScheduleCanStart() const;

    PlayoutCommandOptions options_;
    std::string dataFolder_;
    ConsoleMessages messages_;
    engine::AudioContext context_;
    playlists::RowClipboard clipboard_;
    playlists::MediaTrackInfo info_;
    playlists::PlaylistSet lists_;
    automation::FadeTimer& fadeTimer_;
    std::unique_ptr<automation::Playout> playout_;
    int rate_;
    std::optional<automation::NowPlayingWriter> nowPlaying_;
    audio::Backend backend_;
    std::unique_ptr<engine::LoudnessLibrary> loudness_;

    // The silence detector's last action started nothing (every entry failed or the list ran
    // out); with nothing else changed, it would start nothing again.
    bool silenceFired_ = false;
    bool startSinceSilence_ = false;
    bool silenceFutile_ = false;
    std::function<void(const std::string&)> onAir_;
};

}  // namespace noctiva::cli
