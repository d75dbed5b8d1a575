// Transitions: the category of the entry on air, its mix and auto-fade points, and the fade ramp.
#include <algorithm>
#include <cmath>

#include "automation/mix_points.hpp"
#include "automation/playout.hpp"
#include "base/text_paths.hpp"
#include "media/file_info.hpp"

namespace noctiva::automation {

void Playout::DetectFadeType() {
    int index = Master().highlighted();
    if (index == -1) {
        index = Master().selectedCount() > 0 ? Master().firstSelected() : -1;
    }
    if (index == -1) {
        return;
    }
    fadeType_ = CategoryOf(Master().fields(index).FileName);
}

std::int32_t Playout::CategoryOf(const std::string& name) const {
    media::TagRecord tag;
    std::string description;
    media::ReadFileInfo(name, tag, description);
    const std::string comment = base::foldCase(tag.commentText());
    const std::string advert = base::foldCase(ID_A);
    const std::string jingle = base::foldCase(ID_J);
    const std::string lower = base::asciiLower(name);
    if (!advert.empty() && comment.find(advert) != std::string::npos) {
        return 2;
    }
    if (!jingle.empty() && comment.find(jingle) != std::string::npos) {
        return 3;
    }
    if (base::extensionOf(lower) == ".cda" || base::filePart(lower) == "line.in") {
        return 0;
    }
    return 1;
}

void Playout::EvaluateMixPoints() {
    const config::MixTableEntry& e =
        mixTable_.entries[static_cast<std::size_t>(std::clamp(fadeType_, 0, 3))];
    const bool mixOn = e.MixOn != 0 && PointMs(e.Mix) > 0;
    const bool fadeOn = e.FadeOn != 0 && PointMs(e.Fade) > 0;
    const double mixMs = mixOn ? PointMs(e.Mix) : kNoPoint;
    const double fadeMs = fadeOn ? PointMs(e.Fade) : kNoPoint;
    engine::TAudioEngine* d = currentDeck_;
    const int idx = Master().highlighted();
    const int n = Master().size();
    // A point that falls before the next tick is taken now and placed on its exact frame.
    const double lookahead = LookaheadMs();

    // A track that turned out longer than its header said has no known end until decoding
    // finds it: its points wait for that and are then placed from the real end.
    const bool endKnown = d->LengthKnown();

    // Block A: the auto-fade point.
    if (d->GetState() == engine::kStatePlay && !stopRequested_ && isFading_ && !repeat_ &&
        !break_ && fadeOn && d->GetLength() - d->GetPosition() - lookahead <= fadeMs) {
        ReleaseHeldRamp();
    }
    if (d->GetState() == engine::kStatePlay && !stopRequested_ && !isFading_ && !repeat_ &&
        !break_ && fadeOn && endKnown) {
        const double remaining = d->GetLength() - d->GetPosition();
        if (remaining - lookahead <= fadeMs) {
            mixFlag_ = true;
            {
                std::lock_guard lock(fadeLock_);
                fadeObj_ = d;
            }
            pendingFade_ = d->FrameAtRemaining(static_cast<int>(fadeMs)).value_or(0);
            StartFadeOut();
            if (fadeMs < mixMs) {
                mixFlag_ = idx == n - 1 && !shuffle_ && !repeatList_;
                // The decks swap to the next entry that the mix point started. On the last
                // entry nothing was started, and swapping to the idle deck would leave the
                // transition flag up with nothing on air, so the air would never stop.
                if (mixOn && idx <= n - 1 && otherDeck_->GetState() == engine::kStatePlay) {
                    SwapDecks();
                }
                DetectFadeType();
            }
        }
    }

    // Block B: the mix point.
    if (d->GetState() == engine::kStatePlay && otherDeck_->GetState() != engine::kStatePlay &&
        !stopRequested_ && !repeat_ && !break_) {
        if (idx < n - 1 && mixOn) {
            const double remaining = d->GetLength() - d->GetPosition();
            if (!endKnown || remaining - lookahead > mixMs) {
                return;
            }
            mixFlag_ = true;
            pendingStart_ = d->FrameAtRemaining(static_cast<int>(mixMs)).value_or(0);
            // The next entry starts on the other deck: for this one call it is the current deck,
            // so PlayTrack hands nothing over and detects no category.
            engine::TAudioEngine* saved = currentDeck_;
            currentDeck_ = otherDeck_;
            PlayTrack(+1);
            currentDeck_ = saved;
            if (fadeMs >= mixMs) {
                mixFlag_ = false;
                SwapDecks();
                DetectFadeType();
            }
        } else if (idx == n - 1) {
            mixFlag_ = false;
            DetectFadeType();
        }
    }
}

void Playout::StartFadeOut() {
    std::lock_guard lock(fadeLock_);
    if (isFading_) {
        return;
    }
    const std::uint64_t requested = pendingFade_;
    pendingFade_ = 0;
    if (fadeObj_ == nullptr) {
        return;
    }
    fadeFile_ = fadeObj_->GetFileName();
    isFading_ = true;
    fadeAbort_ = false;
    const config::MixTableEntry& e =
        mixTable_.entries[static_cast<std::size_t>(std::clamp(fadeType_, 0, 3))];
    const int ms = e.FadeOn != 0 ? PointMs(e.Fade) : 0;
    if (ms == 0) {
        FinishFade();
        return;
    }
    fadeInterval_ = ms / 100;
    fadeStepsLeft_ = 100;
    const std::uint64_t now = Now();
    const std::uint64_t start = std::max(requested, now);
    const auto interval = static_cast<std::uint64_t>(FramesOf(fadeInterval_));
    fadeEndFrame_ = start + 100 * interval;
    // The whole ramp is placed on the deck at once, in its own playback time: each of the 100
    // steps glides over its interval (no zipper noise), and a pause holds the ramp. A deck
    // handed over while paused gets its ramp too: it stays silent while paused and fades from
    // where it stands when it is resumed, instead of coming back at full level.
    const std::int32_t state = fadeObj_->GetState();
    if (state == engine::kStatePlay || state == engine::kStatePause) {
        for (int k = 1; k <= 100; ++k) {
            fadeObj_->RampVolume(100 - k, start + static_cast<std::uint64_t>(k - 1) * interval,
                                 fadeInterval_);
        }
    }
    fadeEventOnResume_ = state == engine::kStatePause;
    if (armed_[0].active && armed_[0].outgoing == fadeObj_ && armed_[0].rampFrom != 0) {
        // The armed ramp is this one (its steps are on the deck already).
        armed_[0].fadeTaken = true;
    }
    if (state == engine::kStatePlay) {
        Emit(PlayoutEvent::Kind::Fade, start, fadeObj_, fadeFile_);
    }
    const int delayMs = static_cast<int>(
        (start - now) * 1000 / static_cast<std::uint64_t>(context_.Settings().SampleRate));
    timerId_ = fadeTimer_.Start(fadeInterval_, delayMs, [this] { FadeStep(); });
}

void Playout::FadeStep() {
    std::lock_guard lock(fadeLock_);
    if (!isFading_ || fadeObj_ == nullptr) {
        return;
    }
    if (fadeObj_->GetFileName() != fadeFile_) {
        // The deck was given another track: the ramp ends without touching it.
        isFading_ = false;
        fadeTimer_.Kill(timerId_.exchange(0));
        return;
    }
    if (fadeObj_->GetState() == engine::kStatePause) {
        return;
    }
    --fadeStepsLeft_;
    if (fadeStepsLeft_ > 0 && fadeObj_->GetState() == engine::kStatePlay && !fadeAbort_) {
        return;
    }
    fadeTimer_.Kill(timerId_.exchange(0));
    FinishFade();
}

void Playout::FinishFade() {
    std::lock_guard lock(fadeLock_);
    if (fadeObj_ == nullptr || fadeObj_->GetFileName() != fadeFile_) {
        return;
    }
    if (stopRequested_) {
        fadeObj_->Stop();
    } else {
        fadeObj_->EndAt(0);
    }
    isFading_ = false;
    // The repaint belongs to the UI thread; the next tick does it.
    repaintPending_ = true;
}

void Playout::FinishFadeAhead() {
    std::lock_guard lock(fadeLock_);
    if (!isFading_ || fadeObj_ != currentDeck_ || stopRequested_ || fadeAbort_ ||
        fadeObj_->GetState() != engine::kStatePlay || fadeObj_->GetFileName() != fadeFile_) {
        return;
    }
    const std::uint64_t lookahead = static_cast<std::uint64_t>(FramesOf(LookaheadMs()));
    if (fadeEndFrame_ > Now() + lookahead) {
        return;
    }
    // The ramp's last steps are already on the deck; it ends on the frame where it reaches
    // silence, and the next entry can start right there.
    fadeTimer_.Kill(timerId_.exchange(0));
    fadeStepsLeft_ = 0;
    fadeObj_->EndAt(fadeEndFrame_);
    isFading_ = false;
    repaintPending_ = true;
}

void Playout::ReleaseHeldRamp() {
    std::lock_guard lock(fadeLock_);
    if (!isFading_ || fadeObj_ == nullptr || fadeObj_ == currentDeck_ ||
        fadeObj_->GetState() != engine::kStatePause) {
        return;
    }
    // Its deck is paused and off the air: stopped now it makes no sound, and the ramp is free
    // for the track on air.
    fadeTimer_.Kill(timerId_.exchange(0));
    fadeObj_->Stop();
    isFading_ = false;
    repaintPending_ = true;
}

void Playout::StopFadeNow() {
    std::lock_guard lock(fadeLock_);
    if (!isFading_) {
        return;
    }
    fadeAbort_ = true;
    FadeStep();
    // A paused deck holds its ramp even now; nothing else could finish it sooner, so there is
    // nothing to wait for.
}

}  // namespace noctiva::automation
