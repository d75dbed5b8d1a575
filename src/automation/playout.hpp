#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "automation/fade_timer.hpp"
#include "automation/jingle_player.hpp"
#include "automation/playout_types.hpp"
#include "automation/schedule.hpp"
#include "automation/silence_detector.hpp"
#include "base/clock.hpp"
#include "base/user_messages.hpp"
#include "config/mix_table.hpp"
#include "engine/audio_context.hpp"
#include "engine/audio_engine.hpp"
#include "engine/effect_settings.hpp"
#include "playlists/playlist_set.hpp"

namespace noctiva::automation {

struct PlayoutOptions {
    std::string dataFolder;  // ends in "/"
    // Points that fall within this many milliseconds are acted on now and placed on the sample
    // clock exactly; the main tick's period. In real time the output latency and a start margin
    // are added (Playout::LookaheadMs).
    int lookaheadMs = 50;
    std::uint32_t seed = 0;  // 0: from the clock
};

// The playout core: the two decks and everything that decides what goes on air and when. It owns
// the state the main window shows and the operator's switches; the window turns buttons into
// calls and shows what the observer and the queries tell it.
//
// Threads: everything runs on the thread that calls tick() (the UI thread), except FadeStep,
// which the fade timer runs on its own thread under fadeLock_.
class Playout : public playlists::PlaylistSetObserver {
  public:
    Playout(engine::AudioContext& context, playlists::PlaylistSet& lists, FadeTimer& fadeTimer,
            base::UserMessages& messages, PlayoutObserver& observer, const PlayoutOptions& options);
    ~Playout() override;
    Playout(const Playout&) = delete;
    Playout& operator=(const Playout&) = delete;

    // Initialises the device on the current deck (with the line input).
    void InitDevice();

    // The audio shared by the decks (loudness levelling is set there).
    engine::AudioContext& Context() { return context_; }
    const engine::AudioContext& Context() const { return context_; }

    // The 50 ms main tick (also runs the schedule and the jingle players).
    void tick();

    // Transport. The operator's commands take back a transition armed ahead before they act.
    void aPlay() {
        Disarm();
        PlayTrack(0);
    }
    void aNextTrack() {
        Disarm();
        PlayTrack(+1);
    }
    void aPrevTrack() {
        Disarm();
        PlayTrack(-1);
    }
    void aPause();
    void aStop();
    void PlayTrack(int step);
    std::int32_t NextIndex(int step);
    void LVMasterDblClick(int row);
    // The ±5 s buttons (tag -1 or +1).
    void SeekBy(int tag);
    // The position bar released at `position` 0..1000.
    void SeekToBar(std::int32_t position);
    void PositionBarHeld(bool held) { PositionBarFollows = !held; }
    void SetMasterVolume(std::int32_t volume);
    void ToggleTimeShowType() { TimeShowType = 1 - TimeShowType; }
    // A hot key (upper-cased, Cyrillic too); true when it was handled and is consumed. Digits
    // fire jingles and are not consumed.
    bool HotKey(char32_t key);

    // Switches: within a group at most one is down.
    void SetRepeat(bool down);
    void SetBreak(bool down);
    void SetShuffle(bool down);
    void SetRepeatList(bool down);
    bool btRepeat() const { return repeat_; }
    bool btBreak() const { return break_; }
    bool btShuffle() const { return shuffle_; }
    bool btRepeatList() const { return repeatList_; }

    // Settings.
    // The cross-fade tab: entries 1..3; a point of 0.0 is off whatever its switch says.
    void SetCrossfade(const config::CrossfadeSettings& settings);
    const config::MixTable& MixTable() const { return mixTable_; }
    std::string ID_A = "реклама";
    std::string ID_J = "джингл";
    bool Report = true;
    bool AutoupdateTag = false;
    bool CenterList = false;
    bool brOneTrack = true;
    std::int32_t TimeShowType = 0;
    QuietSettings Quiet;
    engine::EffectSettings Effects;
    Schedule TimeTable;
    std::array<std::string, 10> JingleSlots;
    std::int32_t JinglVolume = 100;

    // Effects, as the equaliser tab and the effects dialog change them.
    void ApplyAdditionalEffects();

    // Jingles.
    void PlayJingl(int index);
    std::vector<std::unique_ptr<JinglePlayer>>& Jingles() { return jingles_; }
    // A jingle window's volume bar: that jingle at once, and every jingle started after it.
    void SetJingleVolume(JinglePlayer& player, std::int32_t volume);
    // A jingle window cancelled: its sound stops and its player goes (the observer hears of it).
    void CloseJingle(const JinglePlayer& player);

    // Queries for the window.
    engine::TAudioEngine& CurrentDeck() { return *currentDeck_; }
    engine::TAudioEngine& OtherDeck() { return *otherDeck_; }
    engine::TAudioEngine& DeckA() { return deckA_; }
    engine::TAudioEngine& DeckB() { return deckB_; }
    std::int32_t FadeType() const { return fadeType_; }
    bool MixFlag() const { return mixFlag_; }
    bool IsFading() const { return isFading_.load(); }
    bool StopRequested() const { return stopRequested_.load(); }
    std::int32_t LastPlayedIndex() const { return lastPlayedIndex_; }
    std::int32_t ShufflePrevIndex() const { return shufflePrevIndex_; }
    const std::string& OnAirText() const { return onAirText_; }
    const std::string& ClockText() const { return clockText_; }
    const std::string& CpuRamText() const { return cpuRamText_; }
    const std::string& TimeText() const { return timeText_; }
    const std::string& StatusText() const { return statusText_; }
    std::int32_t PositionBar() const { return positionBar_; }
    const std::array<float, 513>& Spectrum() const { return spectrum_; }
    const SilenceDetector& Silence() const { return silence_; }
    DebugValues Debug();
    // Master holds an entry that plays until it is stopped (the line input): the air then never
    // ends by itself.
    bool HasEndlessEntry();
    std::uint64_t MainTicks() const { return mainTicks_; }
    bool PositionBarFollows = true;

    // A transition armed ahead on the sample clock (see ArmAhead).
    struct ArmedTransition {
        bool active = false;
        // The deck that holds the incoming stream: a spare until a main deck takes it over
        // (null when only the outgoing end is armed, at the end of the list).
        engine::TAudioEngine* incoming = nullptr;
        engine::TAudioEngine* outgoing = nullptr;
        std::int32_t index = -1;
        std::uint64_t row = 0;
        std::string file;
        std::int32_t category = 0;   // the incoming entry's
        std::uint64_t start = 0;     // the incoming entry's first frame
        std::uint64_t rampFrom = 0;  // the outgoing fade's first frame (0: none)
        int stepMs = 0;
        std::uint64_t cut = 0;  // where the outgoing stream is cut
        bool incomingTaken = false;
        bool fadeTaken = false;
    };
    // The next transition and the one after it.
    const std::array<ArmedTransition, 2>& Armed() const { return armed_; }
    // How far ahead of its first frame a transition is armed.
    static constexpr int kArmHorizonMs = 10000;
    // Takes back whatever of the armed transitions has not sounded yet.
    void Disarm() { DisarmFrom(0); }

    // The fade ramp (public for the timer and for tests).
    void StartFadeOut();
    void FadeStep();
    void StopFadeNow();

    // Master's entry on air was deleted by an edit.
    void stopRequested() override { aStop(); }

    // Master was replaced by another list (opened) while a track is on air: the track plays
    // out, and the new list follows from its first entry. Play restarts the track on air.
    void MasterReplacedOnAir();
    // The track on air is no longer in Master (see MasterReplacedOnAir).
    bool OnAirOffList() const { return offListOnAir_; }
    // Something sounds on the decks: a track playing or paused.
    bool OnAir();

  private:
    // What a deck was given to play: the Master row it came from (by identity, as rows move)
    // and the category of its file, so that what is said about the deck later describes that
    // track, whatever is highlighted or detected by then.
    struct DeckTrack {
        std::string file;
        std::uint64_t row = 0;
        std::int32_t category = 0;
    };

    void SwapDecks() { std::swap(currentDeck_, otherDeck_); }
    // One start, of `pick` when given, else of NextIndex(step); true when the entry could not be
    // opened and the next should be tried.
    bool PlayTrackOnce(int step, std::optional<int> pick);
    void DetectFadeType();
    // The category of a file: 2 advert, 3 jingle (by the tag comment), 0 CD track or line input,
    // 1 music.
    std::int32_t CategoryOf(const std::string& file) const;
    void EvaluateMixPoints();
    // Places the next transition on the engine as soon as it is known (at the latest
    // kArmHorizonMs before it): the decks carry it out on its frames by themselves, so a late
    // tick changes nothing that is heard; the tick that comes takes the armed streams over.
    void ArmAhead();
    // What the mix-point evaluation and the end of track will do next if nothing changes: the
    // transition after the entry on air (after = null), or after the armed one.
    std::optional<ArmedTransition> PlanNext(const ArmedTransition* after);
    bool ArmOne(ArmedTransition& plan);
    // Until when a fade runs before the transition after `after` (the fade on air now when
    // null); 0 when none does.
    std::uint64_t FadeBusyUntil(const ArmedTransition* after);
    void DisarmFrom(std::size_t k);
    // The first frame of `t` that the tick has not acted on yet; none when it has acted on all.
    std::optional<std::uint64_t> PendingFrame(const ArmedTransition& t);
    // Drops the first armed transition once the tick has taken all of it over.
    void RetireTakenTransition();
    // A tick that comes late replays, in order, each tick it missed that would have acted on
    // an armed transition, with the decks answering as of that moment: what is reported (the
    // events, the highlight, the air report) is then what it would have been on time.
    void CatchUp();
    void SetView(std::uint64_t frame);
    void FinishFadeOffAirBy(std::uint64_t frame);
    // The entry after the one on air, as NextIndex(+1) will give it (a shuffle draw is made
    // once and kept for it).
    std::int32_t PeekNextIndex();
    void EndOfTrack();
    void SilenceStep();
    void ScheduleTick();
    void FireScheduleRow(const config::ScheduleEntry& row);
    void RemovePlayedScheduledEntries();
    void JingleTicks();
    void FinishFade();
    // Ends a fade whose last step falls within the look-ahead exactly at its end frame.
    void FinishFadeAhead();
    // A deck handed over while paused holds its ramp until it is resumed. When the track on air
    // reaches its own fade point first, the held ramp ends with its deck, silently, so that one
    // ramp does not keep the other from running.
    void ReleaseHeldRamp();
    void Emit(PlayoutEvent::Kind kind, std::uint64_t frame, engine::TAudioEngine* deck,
              const std::string& file);
    // Tells the observer every held event whose frame the sample clock has reached, in frame
    // order.
    void DeliverEvents();
    DeckTrack& TrackOn(const engine::TAudioEngine* deck) {
        return deckTracks_[deck == &deckA_ ? 0 : 1];
    }
    char DeckName(const engine::TAudioEngine* deck) const { return deck == &deckA_ ? 'A' : 'B'; }
    std::uint64_t Now() const;
    std::int64_t FramesOf(std::int64_t ms) const;
    // How far ahead of what is heard a point is acted on (see the definition).
    int LookaheadMs() const;
    std::string NotesFileFor(const std::string& path) const;
    playlists::Playlist& Master() { return lists_.master(); }

    engine::AudioContext& context_;
    playlists::PlaylistSet& lists_;
    FadeTimer& fadeTimer_;
    base::UserMessages& messages_;
    PlayoutObserver& observer_;
    PlayoutOptions options_;
    std::mt19937 random_;

    engine::TAudioEngine deckA_;
    engine::TAudioEngine deckB_;
    engine::TAudioEngine* currentDeck_ = &deckA_;
    engine::TAudioEngine* otherDeck_ = &deckB_;

    config::MixTable mixTable_{};
    std::int32_t fadeType_ = 1;
    bool mixFlag_ = false;
    // Written on the UI thread under fadeLock_, read by the fade timer's thread in FinishFade.
    std::atomic<bool> stopRequested_{false};
    std::array<DeckTrack, 2> deckTracks_{};
    // Events stamped ahead of the sample clock wait here, so that the observer hears every event
    // in the order of the output.
    std::vector<PlayoutEvent> heldEvents_;

    // The fade ramp, shared with the fade timer's thread.
    std::recursive_mutex fadeLock_;
    engine::TAudioEngine* fadeObj_ = nullptr;
    std::atomic<bool> isFading_{false};
    std::atomic<std::uint32_t> timerId_{0};
    std::atomic<bool> fadeAbort_{false};
    std::string fadeFile_;
    std::int32_t fadeStepsLeft_ = 0;
    std::int32_t fadeInterval_ = 0;
    std::uint64_t fadeEndFrame_ = 0;
    std::atomic<bool> repaintPending_{false};
    std::uint64_t pausedAt_ = 0;
    // A deck handed over while paused fades only once it is resumed; its "fade" event waits
    // until then.
    bool fadeEventOnResume_ = false;

    // Frames at which the next start and the next fade land (0: now).
    std::uint64_t pendingStart_ = 0;
    std::uint64_t pendingFade_ = 0;
    std::uint64_t pendingStop_ = 0;

    std::array<ArmedTransition, 2> armed_{};
    // Decks that hold armed streams until a main deck takes them over.
    std::array<std::unique_ptr<engine::TAudioEngine>, 2> spares_;
    // Set while a late tick replays a missed one: the sample-clock frame it stands at.
    std::uint64_t viewFrame_ = 0;
    // The next shuffle draw, made when the transition was armed and used by NextIndex(+1).
    std::optional<std::int32_t> shuffleDraw_;
    // A file that would not open when armed: not tried again for the same row.
    std::uint64_t armFailedRow_ = 0;

    bool repeat_ = false;
    bool break_ = false;
    bool shuffle_ = false;
    bool repeatList_ = false;

    std::int32_t lastPlayedIndex_ = -1;
    bool offListOnAir_ = false;
    std::int32_t shufflePrevIndex_ = 0;
    bool scheduledBlockDone_ = false;
    SilenceDetector silence_;
    std::vector<std::unique_ptr<JinglePlayer>> jingles_;

    std::uint64_t mainTicks_ = 0;
    bool startupPending_ = true;
    bool inTick_ = false;
    std::int64_t startMs_ = 0;
    std::string onAirText_;
    std::string clockText_;
    std::string cpuRamText_;
    std::string timeText_;
    std::string statusText_;
    std::int32_t positionBar_ = 0;
    std::array<float, 513> spectrum_{};
};

}  // namespace noctiva::automation
