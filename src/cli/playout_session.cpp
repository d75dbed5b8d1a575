/*
 * Builds the playout core for the headless commands and reports what it does. The constructor
 * creates the audio context and lists. Prepare checks the arguments' files, creates the core,
 * opens the device, applies the profile and then the command line's overrides, loads the playlist
 * into Master and starts levelling. Start, the air predicates and playout() all dereference the
 * core, so they need a successful Prepare first. As the core's observer, the session follows the
 * silence detector through Silence and Start events, writes the now-playing files and prints one
 * JSON line per event to standard output.
 */
#include "cli/playout_session.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "automation/now_playing.hpp"
#include "automation/profile_apply.hpp"
#include "base/data_folder.hpp"
#include "cli/absolute_path.hpp"
#include "cli/event_json.hpp"
#include "config/output_settings.hpp"
#include "config/profile_files.hpp"
#include "engine/deck_state.hpp"

namespace noctiva::cli {

namespace {

// Empty when the file can be opened for reading, else why not.
std::string unreadable(const std::string& path) {
    // stat is called first so a folder or a special file gets its own reason. The open then tests
    // the actual permission to read.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return "it is a folder";
    }
    if (!S_ISREG(st.st_mode)) {
        return "it is not a regular file";
    }
    // Non-blocking: the name may have been replaced by a pipe since the check above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return {};
}

// A deck is silent when it is stopped or ended and its end frame is not ahead of the sample clock.
bool deckSilent(engine::TAudioEngine& deck, std::uint64_t now) {
    const std::int32_t state = deck.GetState();
    return (state == engine::kStateStop || state == engine::kStateEnd) && deck.EndFrame() <= now;
}

}  // namespace

config::OutputSettings PlayoutOutputSettings(const PlayoutCommandOptions& options,
                                             const char* command) {
    // The same default folder as the session's, so both read one system.ini.
    const std::string folder = options.home.empty() ? base::defaultDataFolder() : options.home;
    config::OutputSettings settings = config::ReadOutputSettings(config::systemIniPath(folder));
    // --rate is used without a range check here because ParsePlayoutOptions already limited it to
    // 8000 to 192000. A file value outside that range, such as 0, becomes 44100 with a note.
    if (options.rate) {
        settings.SampleRate = *options.rate;
    } else if (settings.SampleRate < 8000 || settings.SampleRate > 192000) {
        std::fprintf(stderr, "noctiva-cli %s: system.ini has SampleRate %d; using 44100\n", command,
                     static_cast<int>(settings.SampleRate));
        settings.SampleRate = 44100;
    }
    return settings;
}

// lists_ is given clipboard_, info_ and messages_, which are declared, and so constructed, before
// it. rate_ starts at the settings' rate and is replaced by the device's actual rate in Prepare.
PlayoutSession::PlayoutSession(const PlayoutCommandOptions& options,
                               const config::OutputSettings& output, const base::Clock& clock,
                               audio::Backend backend, automation::FadeTimer& fadeTimer)
    : options_(options),
      dataFolder_(options.home.empty() ? base::defaultDataFolder() : options.home),
      // No wait for the line input's first data at start-up: a render has no input, and
      // headless play starts its list at once.
      context_(output, engine::AudioContextOptions{.backend = backend, .captureWaitMs = 0}, clock),
      info_(output.CDDevice),
      lists_(clipboard_, info_, messages_),
      fadeTimer_(fadeTimer),
      rate_(output.SampleRate),
      backend_(backend) {
    // The writer exists only when a folder was given; Prepare checks that the folder exists.
    if (!options.nowPlaying.empty()) {
        nowPlaying_.emplace(options.nowPlaying);
    }
}

// The core is destroyed first, then the library is detached from the context before it is saved. A
// failed save is only reported.
PlayoutSession::~PlayoutSession() {
    playout_.reset();
    if (loudness_) {
        context_.SetLoudnessSource(nullptr);
        if (const std::string failed = loudness_->Save(); !failed.empty()) {
            std::fprintf(stderr, "loudness: cannot write '%s' (%s)\n",
                         config::loudnessCachePath(dataFolder_).c_str(), failed.c_str());
        }
    }
}

// --loudness switches levelling on with its target, overriding the profile. Without it, the
// levelling already set from the profile decides, and nothing happens when it is off.
void PlayoutSession::StartLevelling() {
    if (options_.loudnessTarget) {
        context_.SetLevelling(engine::Levelling{true, *options_.loudnessTarget});
    }
    if (!context_.GetLevelling().enabled) {
        return;
    }
    // A render measures each track before it starts, so the same input always gives the same
    // output; headless play cannot wait that long at a transition.
    const bool offline = backend_ == audio::Backend::Offline;
    loudness_ = std::make_unique<engine::LoudnessLibrary>(
        config::loudnessCachePath(dataFolder_), offline
                                                    ? engine::LoudnessLibrary::Mode::OnDemand
                                                    : engine::LoudnessLibrary::Mode::Background);
    // A damaged cache is reported and levelling goes on.
    if (const std::string damaged = loudness_->Load(); !damaged.empty()) {
        std::fprintf(stderr, "loudness: %s\n", damaged.c_str());
    }
    // The source is attached before the requests, so measurements land where the context reads
    // them.
    context_.SetLoudnessSource(loudness_.get());
    // Every Master entry's file is requested, in list order.
    std::vector<std::string> paths;
    for (const playlists::PlaylistEntry& entry : lists_.master().entries()) {
        paths.push_back(entry.FileName);
    }
    loudness_->Request(paths);
}

int PlayoutSession::Prepare(std::string& error) {
    // The argument checks, which give exit code 2, come before the data folder is created or the
    // device opened.
    if (const std::string why = unreadable(options_.playlist); !why.empty()) {
        error = "cannot read the playlist '" + options_.playlist + "': " + why;
        return 2;
    }
    if (!options_.profile.empty()) {
        if (const std::string why = unreadable(options_.profile); !why.empty()) {
            error = "cannot read the profile '" + options_.profile + "': " + why;
            return 2;
        }
    }
    if (nowPlaying_) {
        std::error_code ec;
        // The error_code overload turns a missing or unreadable path into "not a folder" instead
        // of an exception.
        if (!std::filesystem::is_directory(options_.nowPlaying, ec)) {
            error = "the now-playing folder '" + options_.nowPlaying + "' is not a folder";
            return 2;
        }
    }
    if (!base::ensureDataFolder(dataFolder_)) {
        error = "cannot create the data folder '" + dataFolder_ + "'";
        // A default folder that cannot be created is an environment failure (1); a --home that
        // cannot be created is a bad argument (2).
        return options_.home.empty() ? 1 : 2;
    }

    automation::PlayoutOptions core;
    core.dataFolder = dataFolder_;
    core.seed = options_.seed.value_or(0);
    playout_ =
        std::make_unique<automation::Playout>(context_, lists_, fadeTimer_, messages_, *this, core);
    playout_->InitDevice();
    if (!context_.Audio().isInitialised()) {
        error = "cannot open the output device";
        return 1;
    }
    // From here on, the event lines and the caller's timing use the rate the device actually
    // opened at.
    rate_ = context_.Audio().sampleRate();
    context_.Audio().setVolumeCurve(context_.Settings().Lg ? audio::VolumeCurve::Logarithmic
                                                           : audio::VolumeCurve::Linear);

    // Without a profile the core runs as a fresh installation would: the built-in defaults
    // (equaliser on and flat, compressor at 0 dB, report on).
    config::ProfileState state;
    // The defaults are filled in first, and a loaded profile is read over them.
    state.settings = config::defaultProfile(dataFolder_);
    if (!options_.profile.empty()) {
        config::ProfileFiles files(dataFolder_, messages_);
        if (!files.LoadProfile(options_.profile, state).existed) {
            error = "cannot read the profile '" + options_.profile + "'";
            return 2;
        }
    }
    // Clamped values and unreadable schedule rows are reported without failing; rows are shown
    // counting from 1.
    const automation::ApplyProfileResult applied =
        automation::ApplyProfile(state.settings, state.schedule, *playout_);
    for (const std::string& clamped : applied.clampedValues) {
        std::fprintf(stderr, "profile: %s\n", clamped.c_str());
    }
    for (const int row : applied.badScheduleRows) {
        std::fprintf(stderr, "schedule row %d: its date or time cannot be read; it will not fire\n",
                     row + 1);
    }

    // Starts from the mix table as the profile left it, so only the overridden fields change. For
    // example, "--fade music=0" sets Music.Fade to 0 and FadeOn to 0, and leaves the mix point
    // alone.
    config::CrossfadeSettings points{};
    points.Music = playout_->MixTable().entries[1];
    points.Advert = playout_->MixTable().entries[2];
    points.Jingle = playout_->MixTable().entries[3];
    for (const PointOverride& p : options_.points) {
        config::MixTableEntry& e = p.category == 1   ? points.Music
                                   : p.category == 2 ? points.Advert
                                                     : points.Jingle;
        (p.fade ? e.Fade : e.Mix) = p.seconds;
        (p.fade ? e.FadeOn : e.MixOn) = p.seconds > 0 ? 1 : 0;
    }
    playout_->SetCrossfade(points);
    playout_->SetRepeatList(options_.repeatList);
    playout_->SetShuffle(options_.shuffle);

    // Master is made current before the load, since the playlist goes into it.
    lists_.setCurrentList(playlists::ListId::Master);
    // Entries relative to the playlist come out absolute from an absolute playlist path.
    if (!lists_.LoadPlaylistIntoList(absolutePath(options_.playlist))) {
        error = "the playlist '" + options_.playlist + "' holds no entries";
        return 2;
    }
    // Levelling comes last because it requests measurements for Master's loaded entries.
    StartLevelling();
    return 0;
}

void PlayoutSession::Start() {
    // With the first entry highlighted, Play starts at the top of the list.
    lists_.master().setHighlighted(0);
    playout_->aPlay();
}

bool PlayoutSession::AirSilent() {
    // Both decks are compared with the same clock reading.
    const std::uint64_t now = context_.Audio().sampleClock();
    return !playout_->IsFading() && deckSilent(playout_->DeckA(), now) &&
           deckSilent(playout_->DeckB(), now);
}

// Each Silence event is examined once. If no Start followed it, the detector's last try started
// nothing, and it is counted out until the next Start. Otherwise the answer depends on the quiet
// action.
bool PlayoutSession::SilenceDetectorCanStart() {
    if (silenceFired_) {
        silenceFired_ = false;
        silenceFutile_ = !startSinceSilence_;
    }
    const automation::QuietSettings& quiet = playout_->Quiet;
    if (!quiet.QuietOn || silenceFutile_) {
        return false;
    }
    const int n = lists_.master().size();
    switch (quiet.QuietAction) {
        case 1: {
            // The entry after the one played last, as the detector's "next" takes it.
            const int last = playout_->LastPlayedIndex();
            // An index outside the list counts as "none played", so the next entry is 0. With 5
            // entries and last = 4, from + 1 = 5 is not below n, so only shuffle or repeat makes
            // it true.
            const int from = last >= 0 && last < n ? last : -1;
            return n > 0 && (playout_->btShuffle() || playout_->btRepeatList() || from + 1 < n);
        }
        case 2:
            return n > 0;
        case 3:
            return n > 0 || !quiet.QuietList.empty();
        default:
            return false;
    }
}

bool PlayoutSession::ScheduleCanStart() const {
    // True when the schedule is on and any row still has a due time.
    const automation::Schedule& table = playout_->TimeTable;
    if (!table.ScheduleOn) {
        return false;
    }
    for (const auto& due : table.DueTimes()) {
        if (due) {
            return true;
        }
    }
    return false;
}

// Every other condition is checked on each call too, so a pending end of track, jingle or schedule
// row keeps the loop running.
bool PlayoutSession::AirStoppedForGood() {
    // Evaluated every time so that the detector's last action is always taken into account.
    const bool silenceCanStart = SilenceDetectorCanStart();
    // An ended current deck with no mix pending still moves the list on at the next tick.
    const bool endPending =
        playout_->CurrentDeck().GetState() == engine::kStateEnd && !playout_->MixFlag();
    return lists_.master().highlighted() == -1 && AirSilent() && !endPending &&
           playout_->Jingles().empty() && !silenceCanStart && !ScheduleCanStart();
}

// Shuffle and repeat never exhaust the list. Quiet actions 2 and 3 can restart it after every
// silence.
bool PlayoutSession::MayRunForever() {
    const automation::QuietSettings& quiet = playout_->Quiet;
    return playout_->btShuffle() || playout_->btRepeatList() ||
           (quiet.QuietOn && (quiet.QuietAction == 2 || quiet.QuietAction == 3));
}

// Silence and Start events drive the silenceFired_, startSinceSilence_ and silenceFutile_ flags
// read by SilenceDetectorCanStart.
void PlayoutSession::playoutEvent(const automation::PlayoutEvent& event) {
    if (event.kind == automation::PlayoutEvent::Kind::Silence) {
        silenceFired_ = true;
        startSinceSilence_ = false;
    } else if (event.kind == automation::PlayoutEvent::Kind::Start) {
        startSinceSilence_ = true;
        silenceFutile_ = false;
    }
    if (event.kind == automation::PlayoutEvent::Kind::Start && nowPlaying_) {
        const base::LocalTime startedAt = base::toLocalTime(context_.Clock().wallNow());
        const std::string failure = nowPlaying_->Write(
            automation::NowPlayingAt(*playout_, lists_.master(), event, startedAt));
        if (!failure.empty()) {
            // The air goes on; whoever reads the files sees the last entry until the next start.
            std::fprintf(stderr, "now playing: %s\n", failure.c_str());
        }
    }
    // Each event is written and flushed at once, so a reader of standard output sees it without
    // waiting for a buffer to fill.
    const std::string line = EventJson(event, rate_) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void PlayoutSession::onAirChanged(const std::string& text) {
    // With no listener set, and play sets one only when the stream or logger is on, the text is
    // dropped.
    if (onAir_) {
        onAir_(text);
    }
}

}  // namespace noctiva::cli
