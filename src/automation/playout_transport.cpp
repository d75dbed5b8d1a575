// Transport: choosing and starting Master's entries, the end of a track, Stop, Pause, seeking,
// the volume and the hot keys.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>

#include "automation/air_report.hpp"
#include "automation/playout.hpp"
#include "base/text_paths.hpp"
#include "config/notes_file.hpp"

namespace noctiva::automation {

std::int32_t Playout::NextIndex(int step) {
    playlists::Playlist& master = Master();
    const int n = master.size();
    const int h = master.highlighted();
    if (step == 0) {
        if (h != -1) {
            return h;
        }
        return master.selectedCount() > 0 ? master.firstSelected() : -1;
    }
    if (n > 0 && shuffle_) {
        if (step < 0 && shufflePrevIndex_ > 0 && shufflePrevIndex_ < n) {
            const int previous = shufflePrevIndex_;
            shufflePrevIndex_ = -1;
            return previous;
        }
        shufflePrevIndex_ = h;
        if (shuffleDraw_ && *shuffleDraw_ < n) {
            // Drawn already when the transition was armed.
            return *std::exchange(shuffleDraw_, std::nullopt);
        }
        shuffleDraw_.reset();
        std::uniform_int_distribution<int> pick(0, n - 1);
        return pick(random_);
    }
    if (h == -1 && offListOnAir_ && step > 0) {
        // The track on air came from a list since replaced: the new list follows from its top.
        return n > 0 ? 0 : -1;
    }
    const int r = h + step;
    if (r >= 0 && r < n) {
        return r;
    }
    if (r == n) {
        return repeatList_ ? 0 : -1;
    }
    return -1;
}

std::string Playout::NotesFileFor(const std::string& path) const {
    return config::NotesFilePath(options_.dataFolder, path);
}

bool Playout::OnAir() {
    const std::int32_t state = currentDeck_->GetState();
    return state == engine::kStatePlay || state == engine::kStatePause;
}

void Playout::MasterReplacedOnAir() {
    if (OnAir() && !stopRequested_ && Master().highlighted() == -1) {
        offListOnAir_ = true;
    }
}

void Playout::PlayTrack(int step) {
    if (step == 0 && offListOnAir_ && Master().highlighted() == -1 && OnAir()) {
        // Play with the track on air off the list: that track starts again, the air goes on.
        currentDeck_->Resume();
        otherDeck_->Resume();
        currentDeck_->SetPosition(0);
        return;
    }
    // An entry that cannot be opened is skipped for the next one. Once every entry of Master has
    // failed (all missing, with the repeat list or shuffle on) nothing here can play: the air
    // stops instead of trying for ever. Rows are told apart by identity, not counted: shuffle
    // may draw a row twice, and an expanded playlist adds rows.
    std::unordered_set<std::uint64_t> tried;
    std::optional<int> pick;
    while (PlayTrackOnce(step, pick)) {
        const playlists::Playlist& master = Master();
        const int failed = master.highlighted();
        if (failed == -1) {
            return;
        }
        tried.insert(master.rowId(failed));
        std::vector<int> untried;
        for (int i = 0; i < master.size(); ++i) {
            if (!tried.contains(master.rowId(i))) {
                untried.push_back(i);
            }
        }
        if (untried.empty()) {
            aStop();
            return;
        }
        step = +1;
        if (shuffle_) {
            // Another draw among the entries not tried yet; the entry to go back to with
            // Previous stays the one that was on air before the first draw.
            std::uniform_int_distribution<std::size_t> draw(0, untried.size() - 1);
            pick = untried[draw(random_)];
        } else {
            pick = NextIndex(step);
            if (master.validIndex(*pick) && tried.contains(master.rowId(*pick))) {
                aStop();
                return;
            }
        }
    }
}

bool Playout::PlayTrackOnce(int step, std::optional<int> pick) {
    playlists::Playlist& master = Master();
    const std::uint64_t startFrame = pendingStart_;
    pendingStart_ = 0;
    const int idx = pick ? *pick : NextIndex(step);
    offListOnAir_ = false;
    master.setHighlighted(idx);
    if (AutoupdateTag && idx >= 0) {
        master.selectOnly(idx);
    }
    if (idx == -1) {
        RemovePlayedScheduledEntries();
        // The air stops where the last entry was cut.
        pendingStop_ = startFrame;
        aStop();
        observer_.masterChanged();
        return false;
    }

    // The hand-over: the deck on air fades (or is cut) and the decks swap, except at a mix
    // point, where the next entry starts on the other deck while the current one plays on.
    {
        std::lock_guard lock(fadeLock_);
        if (step == 0 && !isFading_) {
            fadeObj_ = currentDeck_;
            stopRequested_ = false;
        }
    }
    if (currentDeck_ != otherDeck_) {
        StopFadeNow();
        SwapDecks();
        {
            std::lock_guard lock(fadeLock_);
            fadeObj_ = otherDeck_;
        }
        pendingFade_ = startFrame;
        StartFadeOut();
    }

    if (base::asciiLower(base::extensionOf(master.fields(master.highlighted()).FileName)) ==
        ".m3u") {
        if (lists_.ExpandPlaylistEntry() == -1) {
            // The playlist and every entry after it were empty or missing.
            aStop();
            observer_.masterChanged();
            return false;
        }
        observer_.masterChanged();
    }
    const int h = master.highlighted();
    const std::string file = master.fields(h).FileName;
    const bool scheduled = master.fields(h).Icon == 24;

    const playlists::OnAirText onAir = lists_.RefreshOnAirEntry(file, h);
    onAirText_ = onAir.label;
    observer_.onAirChanged(onAirText_);
    ArmedTransition& armed = armed_[0];
    const bool takesArmed = armed.active && !armed.incomingTaken && armed.incoming != nullptr &&
                            armed.file == file && armed.row == master.rowId(h);
    if (armed.active && !armed.incomingTaken && !takesArmed) {
        // Something else starts than was armed: what was placed ahead must not sound.
        DisarmFrom(0);
    }
    if (Report) {
        // Reported at the time it sounds (or sounded, when the tick was held up).
        const std::uint64_t started = takesArmed ? armed.start : startFrame;
        const std::uint64_t clock = context_.Audio().sampleClock();
        auto wall = context_.Clock().wallNow();
        if (started != 0) {
            wall += std::chrono::milliseconds(
                (static_cast<std::int64_t>(started) - static_cast<std::int64_t>(clock)) * 1000 /
                context_.Settings().SampleRate);
        }
        const base::LocalTime now = base::toLocalTime(wall);
        const std::string failure = WriteReport(options_.dataFolder, now, onAir.reportTitle);
        if (failure.empty()) {
            observer_.reportWritten(ReportLine(now, onAir.reportTitle));
        } else {
            // The track starts all the same; the operator learns that the report has a gap.
            messages_.showMessage(failure, "Player: Error", base::MessageIcon::Error);
        }
    }
    const std::int32_t category = CategoryOf(file);
    if (!mixFlag_) {
        fadeType_ = category;
    }
    TrackOn(currentDeck_) = DeckTrack{file, master.rowId(h), category};
    if (takesArmed) {
        // Opened and placed ahead (and perhaps sounding already): this deck takes it over.
        engine::TAudioEngine* spare = armed.incoming;
        currentDeck_->TakeStream(*spare);
        // The equaliser as the operator has it now, should it have changed since the arming.
        currentDeck_->ReapplyEqualizer();
        currentDeck_->ReapplyCompressor();
        armed.incoming = currentDeck_;
        armed.incomingTaken = true;
        if (armed_[1].outgoing == spare) {
            armed_[1].outgoing = currentDeck_;
            armed_[1].incoming = armed_[1].incoming == spare ? currentDeck_ : armed_[1].incoming;
        }
    } else {
        currentDeck_->PlayFileAt(file, startFrame);
    }
    observer_.notesFileChanged(NotesFileFor(file));
    ApplyAdditionalEffects();
    lastPlayedIndex_ = master.highlighted();
    currentDeck_->SetVolume(100);

    if (scheduled || scheduledBlockDone_) {
        if (scheduled && master.validIndex(h)) {
            playlists::PlaylistEntry entry = master.fields(h);
            entry.Icon = 25;
            master.replaceRow(h, entry);
        }
        observer_.masterChanged();
        RemovePlayedScheduledEntries();
    }

    if (currentDeck_->LastError() != 0) {
        Emit(PlayoutEvent::Kind::Skip, Now(), currentDeck_, file);
        return true;
    }
    Emit(PlayoutEvent::Kind::Start, currentDeck_->StartFrame(), currentDeck_, file);
    return false;
}

void Playout::EndOfTrack() {
    // Each deck's end watch; an end within the look-ahead is cut exactly at its frame.
    FinishFadeAhead();
    const int lookahead = LookaheadMs();
    currentDeck_->CheckEnd(lookahead);
    otherDeck_->CheckEnd(lookahead);
    // A file that failed while it played has ended its track like a real end; it is reported
    // once, and the end below moves on as usual.
    for (engine::TAudioEngine* deck : {currentDeck_, otherDeck_}) {
        if (deck->TakeFailure()) {
            Emit(PlayoutEvent::Kind::Fail, deck->EndFrame(), deck, deck->GetFileName());
        }
    }
    if (currentDeck_->GetState() != engine::kStateEnd || mixFlag_) {
        return;
    }
    const std::uint64_t endFrame = currentDeck_->EndFrame();
    Emit(PlayoutEvent::Kind::End, endFrame, currentDeck_, currentDeck_->GetFileName());
    positionBar_ = 0;
    currentDeck_->Stop();
    bool fadingOther = false;
    {
        std::lock_guard lock(fadeLock_);
        fadingOther = fadeObj_ == otherDeck_;
    }
    if (fadingOther) {
        StopFadeNow();
    }
    onAirText_.clear();
    observer_.onAirChanged(onAirText_);
    if (Master().highlighted() == -1 && !offListOnAir_) {
        // Nothing is on air any more (Stop was pressed while the track ran out): the list must
        // not start again from its top.
        return;
    }
    if (break_) {
        offListOnAir_ = false;
        if (brOneTrack) {
            break_ = false;
            observer_.switchesChanged();
        }
        Master().setHighlighted(-1);
        observer_.masterChanged();
        return;
    }
    // The next entry starts where this one was cut, on the same sample (armed there already
    // when it was known in time).
    pendingStart_ = endFrame;
    PlayTrack(repeat_ ? 0 : +1);
}

void Playout::aPause() {
    Disarm();
    if (currentDeck_->GetState() == engine::kStatePause) {
        currentDeck_->Resume();
        otherDeck_->Resume();
        std::lock_guard lock(fadeLock_);
        if (isFading_ && pausedAt_ != 0) {
            // The fade's end moves on by as long as the pause lasted.
            fadeEndFrame_ += Now() - pausedAt_;
        }
        if (isFading_ && fadeEventOnResume_ && fadeObj_ != nullptr &&
            fadeObj_->GetFileName() == fadeFile_) {
            // The held ramp of a deck handed over while paused starts sounding now.
            Emit(PlayoutEvent::Kind::Fade, Now(), fadeObj_, fadeFile_);
        }
        fadeEventOnResume_ = false;
        pausedAt_ = 0;
    } else {
        currentDeck_->Pause();
        otherDeck_->Pause();
        pausedAt_ = Now();
    }
}

void Playout::aStop() {
    Disarm();
    offListOnAir_ = false;
    currentDeck_->Resume();
    // The other deck is stopped below in any case. A paused one (a track handed over while
    // paused, holding its fade) is stopped now, silent as it is: resumed, it would sound at the
    // level it was paused at until the cut.
    if (otherDeck_->GetState() == engine::kStatePause) {
        otherDeck_->Stop();
    } else {
        otherDeck_->Resume();
    }
    {
        std::lock_guard lock(fadeLock_);
        stopRequested_ = true;
    }
    Emit(PlayoutEvent::Kind::Stop, std::max(Now(), pendingStop_), currentDeck_,
         currentDeck_->GetFileName());
    pendingStop_ = 0;
    if (repeat_) {
        currentDeck_->Stop();
    } else {
        StopFadeNow();
        {
            std::lock_guard lock(fadeLock_);
            fadeObj_ = currentDeck_;
        }
        pendingFade_ = 0;
        StartFadeOut();
        onAirText_.clear();
        observer_.onAirChanged(onAirText_);
    }
    otherDeck_->Stop();
    Master().setHighlighted(-1);
    observer_.masterChanged();
}

void Playout::LVMasterDblClick(int row) {
    if (!Master().validIndex(row)) {
        return;
    }
    Master().setHighlighted(row);
    aPlay();  // takes back what was armed
}

void Playout::SeekBy(int tag) {
    Disarm();
    const std::int32_t length = currentDeck_->GetLength();
    if (length == 0) {
        return;
    }
    std::int32_t p = currentDeck_->GetPosition() + tag * 5000;
    if (p < 0) {
        p = 0;
    }
    if (p > length) {
        p = length - 1;
    }
    positionBar_ = static_cast<std::int32_t>(static_cast<std::int64_t>(p) * 1000 / length);
    currentDeck_->SetPosition(p);
}

void Playout::SeekToBar(std::int32_t position) {
    Disarm();
    // 64-bit product: a 90-minute recording times 1000 does not fit 32 bits.
    const std::int64_t target =
        static_cast<std::int64_t>(currentDeck_->GetLength()) * position / 1000;
    currentDeck_->SetPosition(static_cast<std::int32_t>(target));
    PositionBarFollows = true;
}

void Playout::SetMasterVolume(std::int32_t volume) {
    currentDeck_->SetMasterVolume(volume);
}

bool Playout::HotKey(char32_t key) {
    if (key >= U'1' && key <= U'9') {
        PlayJingl(static_cast<int>(key - U'0'));
        return false;
    }
    switch (key) {
        case U' ':
            aPause();
            return true;
        case U',':
        case U'Б': {
            const std::int32_t v = currentDeck_->GetMasterVolume();
            if (v >= 1) {
                SetMasterVolume(v - 1);
            }
            return true;
        }
        case U'.':
        case U'Ю': {
            const std::int32_t v = currentDeck_->GetMasterVolume();
            if (v >= 0 && v < 100) {
                SetMasterVolume(v + 1);
            }
            return true;
        }
        case U'B':
        case U'И':
            SetBreak(!break_);
            return true;
        case U'N':
        case U'Т':
            if (Master().highlighted() != -1 || offListOnAir_) {
                aNextTrack();
            }
            return true;
        case U'P':
        case U'З':
            aPlay();
            return true;
        case U'R':
        case U'К':
            SetRepeat(!repeat_);
            return true;
        case U'S':
        case U'Ы':
            aStop();
            return true;
        default:
            return false;
    }
}

}  // namespace noctiva::automation
