#include "automation/playout.hpp"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text_paths.hpp"
#include "media/time_format.hpp"

namespace noctiva::automation {

namespace {

// Room for a stream to open and decode its first frames on a busy machine, and for the main tick
// to come late, before the frame it must start on is mixed.
constexpr int kStartMarginMs = 150;

}  // namespace

const char* EventName(PlayoutEvent::Kind kind) {
    switch (kind) {
        case PlayoutEvent::Kind::Start:
            return "start";
        case PlayoutEvent::Kind::Fade:
            return "fade";
        case PlayoutEvent::Kind::End:
            return "end";
        case PlayoutEvent::Kind::Stop:
            return "stop";
        case PlayoutEvent::Kind::Skip:
            return "skip";
        case PlayoutEvent::Kind::Schedule:
            return "schedule";
        case PlayoutEvent::Kind::Silence:
            return "silence";
        case PlayoutEvent::Kind::Jingle:
            return "jingle";
        case PlayoutEvent::Kind::Fail:
            return "fail";
    }
    return "";
}

Playout::Playout(engine::AudioContext& context, playlists::PlaylistSet& lists, FadeTimer& fadeTimer,
                 base::UserMessages& messages, PlayoutObserver& observer,
                 const PlayoutOptions& options)
    : context_(context),
      lists_(lists),
      fadeTimer_(fadeTimer),
      messages_(messages),
      observer_(observer),
      options_(options),
      random_(options.seed != 0 ? options.seed
                                : static_cast<std::uint32_t>(
                                      context.Clock().wallNow().time_since_epoch().count())),
      deckA_(context),
      deckB_(context),
      spares_{std::make_unique<engine::TAudioEngine>(context),
              std::make_unique<engine::TAudioEngine>(context)},
      startMs_(context.Clock().monotonicMs()) {
    lists_.setObserver(this);
}

Playout::~Playout() {
    // No fade step may run on the timer's thread once this object is gone.
    fadeTimer_.Quiesce();
    timerId_ = 0;
    isFading_ = false;
    jingles_.clear();
    lists_.setObserver(nullptr);
}

void Playout::InitDevice() {
    currentDeck_->InitDevice(currentDeck_->Device());
}

std::uint64_t Playout::Now() const {
    return viewFrame_ != 0 ? viewFrame_ : context_.Audio().sampleClock();
}

std::int64_t Playout::FramesOf(std::int64_t ms) const {
    return ms * context_.Settings().SampleRate / 1000;
}

int Playout::LookaheadMs() const {
    if (context_.Options().backend == audio::Backend::Offline) {
        // Offline nothing trails the mix and a stream decodes as it is mixed: one tick is enough.
        return options_.lookaheadMs;
    }
    // In real time what is heard trails what is mixed by the output latency, and a start must
    // be decided early enough for its stream to be opened and its first frames decoded before
    // the frame it starts on is mixed, however late the tick comes. A point acted on early is
    // still placed on its exact frame: the next track starts where the last one ends.
    const int rate = std::max(1, context_.Audio().sampleRate());
    const int latencyMs =
        static_cast<int>(std::int64_t{context_.Audio().outputLatencyFrames()} * 1000 / rate);
    return options_.lookaheadMs + latencyMs + kStartMarginMs;
}

void Playout::Emit(PlayoutEvent::Kind kind, std::uint64_t frame, engine::TAudioEngine* deck,
                   const std::string& file) {
    PlayoutEvent event{
        kind,      frame, Master().highlighted(), deck != nullptr ? DeckName(deck) : 'A',
        fadeType_, file};
    if (deck != nullptr) {
        // At a mix point the highlight and the category already belong to the incoming entry
        // while the outgoing one fades or ends: an event about a deck's track describes that
        // track.
        const DeckTrack& track = TrackOn(deck);
        if (!file.empty() && track.file == file) {
            event.index = Master().indexOfRow(track.row);
            event.category = track.category;
        }
    }
    // Points are acted on up to one tick ahead, so an event can be stamped later than one told
    // after it; held in frame order (equal frames in the order they happened), each is told
    // once the output has reached it.
    const auto at =
        std::upper_bound(heldEvents_.begin(), heldEvents_.end(), frame,
                         [](std::uint64_t f, const PlayoutEvent& held) { return f < held.frame; });
    heldEvents_.insert(at, std::move(event));
    DeliverEvents();
}

void Playout::DeliverEvents() {
    const std::uint64_t now = Now();
    const auto due = std::find_if(heldEvents_.begin(), heldEvents_.end(),
                                  [now](const PlayoutEvent& held) { return held.frame > now; });
    if (due == heldEvents_.begin()) {
        return;
    }
    // Taken out first: the observer may act on the core and so emit again.
    std::vector<PlayoutEvent> ready(std::make_move_iterator(heldEvents_.begin()),
                                    std::make_move_iterator(due));
    heldEvents_.erase(heldEvents_.begin(), due);
    for (const PlayoutEvent& event : ready) {
        observer_.playoutEvent(event);
    }
}

void Playout::SetCrossfade(const config::CrossfadeSettings& settings) {
    const config::MixTableEntry entries[] = {settings.Music, settings.Advert, settings.Jingle};
    for (std::size_t i = 0; i < 3; ++i) {
        config::MixTableEntry e = entries[i];
        e.MixOn = e.MixOn != 0 && e.Mix > 0 ? 1 : 0;
        e.FadeOn = e.FadeOn != 0 && e.Fade > 0 ? 1 : 0;
        mixTable_.entries[i + 1] = e;
    }
}

void Playout::SetRepeat(bool down) {
    Disarm();
    repeat_ = down;
    if (down) {
        break_ = false;
    }
}

void Playout::SetBreak(bool down) {
    Disarm();
    break_ = down;
    if (down) {
        repeat_ = false;
    }
}

void Playout::SetShuffle(bool down) {
    Disarm();
    shuffle_ = down;
    if (down) {
        repeatList_ = false;
    }
}

void Playout::SetRepeatList(bool down) {
    Disarm();
    repeatList_ = down;
    if (down) {
        shuffle_ = false;
    }
}

void Playout::ApplyAdditionalEffects() {
    engine::ApplyAdditionalEffects(Effects, *currentDeck_, *otherDeck_);
    for (const auto& spare : spares_) {
        if (spare->HasStream()) {
            engine::ApplyAdditionalEffects(Effects, *spare, *spare);
        }
    }
}

void Playout::PlayJingl(int index) {
    if (index < 0 || index > 9 || JingleSlots[static_cast<std::size_t>(index)].empty()) {
        return;
    }
    const std::string& file = JingleSlots[static_cast<std::size_t>(index)];
    auto player = std::make_unique<JinglePlayer>(context_, file, currentDeck_->GetMasterVolume());
    player->Show(JinglVolume);
    Emit(PlayoutEvent::Kind::Jingle, player->Deck().StartFrame(), nullptr, file);
    jingles_.push_back(std::move(player));
    observer_.jingleStarted(*jingles_.back());
}

void Playout::SetJingleVolume(JinglePlayer& player, std::int32_t volume) {
    JinglVolume = volume;
    player.SetVolume(volume);
}

void Playout::CloseJingle(const JinglePlayer& player) {
    const auto it = std::find_if(jingles_.begin(), jingles_.end(),
                                 [&](const auto& p) { return p.get() == &player; });
    if (it == jingles_.end()) {
        return;
    }
    // Out of the list before the observer hears of it, so that nothing it does in answer finds
    // the player again.
    std::unique_ptr<JinglePlayer> closing = std::move(*it);
    jingles_.erase(it);
    closing->Close();
    observer_.jingleClosed(*closing);
}

void Playout::JingleTicks() {
    // Ticked by index: a window told of a closed player may fire another jingle, which appends.
    for (std::size_t i = 0; i < jingles_.size();) {
        if (jingles_[i]->Tick()) {
            ++i;
            continue;
        }
        std::unique_ptr<JinglePlayer> closing = std::move(jingles_[i]);
        jingles_.erase(jingles_.begin() + static_cast<std::ptrdiff_t>(i));
        closing->Close();
        observer_.jingleClosed(*closing);
    }
}

void Playout::tick() {
    // A message box or a wait inside a tick may let the timer fire again; that nested tick
    // does nothing.
    if (inTick_) {
        return;
    }
    inTick_ = true;
    ++mainTicks_;
    CatchUp();
    DeliverEvents();
    SilenceStep();
    if (mainTicks_ % 20 == 0 || startupPending_) {
        const base::LocalTime now = base::toLocalTime(context_.Clock().wallNow());
        char text[64];
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", now.hour, now.minute, now.second);
        clockText_ = text;
        struct sysinfo info {};
        double ram = 0;
        if (sysinfo(&info) == 0 && info.totalram > 0) {
            ram = 100.0 - static_cast<double>(info.freeram + info.bufferram) * 100.0 /
                              static_cast<double>(info.totalram);
        }
        std::snprintf(text, sizeof text, "CPU: %.0f%%   RAM: %.0f%%",
                      static_cast<double>(context_.Audio().cpuLoad()), ram);
        cpuRamText_ = text;
    }
    if (mainTicks_ % 2 == 0) {
        const std::int32_t length = currentDeck_->GetLength();
        const std::int32_t position = currentDeck_->GetPosition();
        if (TimeShowType == 0) {
            // The en dash of the Cyrillic code page, as the time counts down.
            timeText_ =
                "\xE2\x80\x93 " +
                media::FormatPosition(static_cast<std::uint32_t>(std::max(0, length - position)));
        } else {
            timeText_ = media::FormatPosition(static_cast<std::uint32_t>(std::max(0, position)));
        }
    }
    currentDeck_->GetSpectrum(spectrum_);
    if (PositionBarFollows) {
        const std::int32_t length = currentDeck_->GetLength();
        const std::int32_t state = currentDeck_->GetState();
        positionBar_ =
            length >= 1 && (state == engine::kStatePlay || state == engine::kStatePause)
                ? static_cast<std::int32_t>(std::trunc(
                      static_cast<double>(currentDeck_->GetPosition()) / length * 1000.0))
                : 0;
    }
    EndOfTrack();
    char status[160];
    std::snprintf(status, sizeof status, "Volumes. A: %d, B: %d, State: A: %s, B: %s",
                  currentDeck_->GetVolume(), otherDeck_->GetVolume(),
                  engine::StateName(currentDeck_->GetState()),
                  engine::StateName(otherDeck_->GetState()));
    statusText_ = status;
    try {
        EvaluateMixPoints();
    } catch (const std::exception& e) {
        messages_.showMessage(
            std::string("Exception: ") + e.what() + "\r\nFunc: maintimerTimer [crossfade]",
            "MainTimerError", base::MessageIcon::Error);
    }
    if (TimeTable.ScheduleOn) {
        ScheduleTick();
    }
    ArmAhead();
    JingleTicks();
    DeliverEvents();
    if (repaintPending_.exchange(false)) {
        observer_.masterChanged();
    }
    if (startupPending_) {
        startupPending_ = false;
        observer_.startupTick();
    }
    inTick_ = false;
}

bool Playout::HasEndlessEntry() {
    const playlists::Playlist& master = Master();
    for (int i = 0; i < master.size(); ++i) {
        if (base::asciiLower(base::filePart(master.fields(i).FileName)) == "line.in") {
            return true;
        }
    }
    return false;
}

DebugValues Playout::Debug() {
    DebugValues d;
    d.FadeType = fadeType_;
    const config::MixTableEntry& e =
        mixTable_.entries[static_cast<std::size_t>(std::clamp(fadeType_, 0, 3))];
    // The current index as Play would take it (-1 for none), shown one-based: 0 for none.
    int now = lists_.master().highlighted();
    if (now == -1) {
        now = lists_.master().firstSelected();
    }
    d.Now = std::to_string(now + 1) + "  [" + std::to_string(lists_.master().highlighted() + 1) +
            "]  (" + std::to_string(fadeType_) + ")";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(e.Fade));
    d.FadeOutTime = text;
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(e.Mix));
    d.MixTime = text;
    {
        std::lock_guard lock(fadeLock_);
        d.FadeObj = fadeObj_ == currentDeck_ ? "A" : "B";
    }
    d.MixFlag = mixFlag_;
    d.TimerID = timerId_;
    d.IsFading = isFading_;
    d.TimeWorking = media::FormatLongDuration(
        static_cast<std::uint32_t>(context_.Clock().monotonicMs() - startMs_));
    d.AFileName = "A.FileName= " + currentDeck_->GetFileName();
    d.BFileName = "B.FileName= " + otherDeck_->GetFileName();
    return d;
}

}  // namespace noctiva::automation
