// Arming ahead: the next transitions (each incoming entry's start, the outgoing fade and cut)
// are placed on the sample clock as soon as they are known, so the decks carry them out on
// their own frames however late the main tick comes. The tick then takes the armed streams over
// as it reaches them, and a late tick first replays the ticks it missed.
#include <algorithm>
#include <cmath>

#include "automation/mix_points.hpp"
#include "automation/playout.hpp"
#include "base/text_paths.hpp"

namespace noctiva::automation {

namespace {

bool Near(std::uint64_t a, std::uint64_t b, std::uint64_t tolerance) {
    return (a > b ? a - b : b - a) <= tolerance;
}

}  // namespace

std::int32_t Playout::PeekNextIndex() {
    if (shuffle_ && Master().size() > 0) {
        if (!shuffleDraw_) {
            std::uniform_int_distribution<int> pick(0, Master().size() - 1);
            shuffleDraw_ = pick(random_);
        }
        return *shuffleDraw_;
    }
    return NextIndex(+1);
}

std::uint64_t Playout::FadeBusyUntil(const ArmedTransition* after) {
    if (after != nullptr) {
        return after->rampFrom != 0
                   ? after->rampFrom + 100 * static_cast<std::uint64_t>(FramesOf(after->stepMs))
                   : 0;
    }
    std::lock_guard lock(fadeLock_);
    return isFading_ ? std::max<std::uint64_t>(fadeEndFrame_, 1) : 0;
}

std::optional<Playout::ArmedTransition> Playout::PlanNext(const ArmedTransition* after) {
    engine::TAudioEngine* d = after != nullptr ? after->incoming : currentDeck_;
    const int h = after != nullptr ? after->index : Master().highlighted();
    const std::int32_t category = after != nullptr ? after->category : fadeType_;
    if (d == nullptr || (h < 0 && (after != nullptr || !offListOnAir_)) ||
        d->GetState() != engine::kStatePlay || d->IsLineIn() || !d->LengthKnown() ||
        stopRequested_ || break_) {
        return std::nullopt;
    }
    if (after == nullptr) {
        std::lock_guard lock(fadeLock_);
        if (isFading_ && fadeObj_ == currentDeck_) {
            // The fade on air has begun: the tick is carrying this transition out.
            return std::nullopt;
        }
    } else if (shuffle_) {
        // One draw ahead is all that is kept.
        return std::nullopt;
    }
    const int n = Master().size();
    const config::MixTableEntry& e =
        mixTable_.entries[static_cast<std::size_t>(std::clamp(category, 0, 3))];
    const bool fadeOn = !repeat_ && e.FadeOn != 0 && PointMs(e.Fade) > 0;
    const bool mixOn = !repeat_ && e.MixOn != 0 && PointMs(e.Mix) > 0 && h < n - 1;

    ArmedTransition plan;
    plan.active = true;
    plan.outgoing = d;
    const auto end = d->FrameAtRemaining(engine::TAudioEngine::kEndMarginMs);
    if (!end) {
        return std::nullopt;
    }
    plan.cut = *end;
    plan.start = *end;
    if (fadeOn) {
        const int fadeMs = PointMs(e.Fade);
        const auto from = d->FrameAtRemaining(fadeMs);
        if (!from) {
            return std::nullopt;
        }
        plan.stepMs = fadeMs / 100;
        plan.rampFrom = *from;
        // One fade at a time: a fade point reached while another deck still fades waits for it,
        // and then falls on whichever tick comes. Such a fade is left to the tick.
        const std::uint64_t busyUntil = FadeBusyUntil(after);
        const auto margin =
            static_cast<std::uint64_t>(FramesOf(LookaheadMs() + 3 * options_.lookaheadMs));
        if (busyUntil != 0 && busyUntil + margin >= plan.rampFrom) {
            return std::nullopt;
        }
        // The track is cut where its ramp ends or where it ends, whichever comes first.
        plan.cut = std::min(*end, *from + 100 * static_cast<std::uint64_t>(FramesOf(plan.stepMs)));
        plan.start = plan.cut;
    }
    if (mixOn) {
        const auto mix = d->FrameAtRemaining(PointMs(e.Mix));
        if (!mix) {
            return std::nullopt;
        }
        plan.start = *mix;
    }
    if (repeat_) {
        plan.index = h;
    } else if (after == nullptr) {
        plan.index = PeekNextIndex();
    } else {
        plan.index = h + 1 < n ? h + 1 : (repeatList_ ? 0 : -1);
    }
    if (!Master().validIndex(plan.index)) {
        // The end of the list: only the last entry's fade and cut are armed; the tick takes its
        // end (and stops the air there) as it would take a start.
        plan.index = -1;
        return plan;
    }
    const std::string& file = Master().fields(plan.index).FileName;
    const std::string lower = base::asciiLower(file);
    if (base::extensionOf(lower) == ".m3u" || base::filePart(lower) == "line.in") {
        // Expanded or shared when they start: nothing to open ahead.
        return std::nullopt;
    }
    plan.row = Master().rowId(plan.index);
    plan.file = file;
    return plan;
}

bool Playout::ArmOne(ArmedTransition& plan) {
    if (!plan.file.empty()) {
        const auto spare = std::find_if(spares_.begin(), spares_.end(),
                                        [](const auto& deck) { return !deck->HasStream(); });
        if (spare == spares_.end() || plan.row == armFailedRow_) {
            return false;
        }
        engine::TAudioEngine& deck = **spare;
        deck.CopySettingsFrom(*currentDeck_);
        if (!deck.Arm(plan.file, plan.start)) {
            // Tried again when the tick starts it, which reports the failure and skips it.
            armFailedRow_ = plan.row;
            return false;
        }
        engine::ApplyAdditionalEffects(Effects, deck, deck);
        plan.incoming = &deck;
        plan.category = CategoryOf(plan.file);
    }
    plan.outgoing->ArmEnd(plan.cut, plan.rampFrom, 100, plan.stepMs);
    return true;
}

std::optional<std::uint64_t> Playout::PendingFrame(const ArmedTransition& t) {
    std::optional<std::uint64_t> first;
    if (!t.incomingTaken) {
        first = t.start;
    }
    if (t.rampFrom != 0 && !t.fadeTaken) {
        first = std::min(first.value_or(t.rampFrom), t.rampFrom);
    }
    return first;
}

void Playout::RetireTakenTransition() {
    ArmedTransition& t = armed_[0];
    if (!t.active) {
        return;
    }
    if (t.rampFrom != 0 && !t.fadeTaken && Now() > t.cut) {
        // The fade has sounded to its end however the tick went about it.
        t.fadeTaken = true;
    }
    if (PendingFrame(t)) {
        return;
    }
    armed_[0] = armed_[1];
    armed_[1] = ArmedTransition{};
}

void Playout::ArmAhead() {
    RetireTakenTransition();
    const std::uint64_t now = Now();
    const auto lookahead = static_cast<std::uint64_t>(FramesOf(LookaheadMs()));
    const auto horizon = static_cast<std::uint64_t>(FramesOf(kArmHorizonMs));
    const auto tolerance = static_cast<std::uint64_t>(FramesOf(2));
    const auto same = [&](const ArmedTransition& a, const ArmedTransition& b) {
        return a.active && b.active && a.index == b.index && a.row == b.row && a.file == b.file &&
               a.outgoing == b.outgoing && Near(a.start, b.start, tolerance) &&
               Near(a.rampFrom, b.rampFrom, tolerance) && Near(a.cut, b.cut, tolerance);
    };
    const auto inReach = [&](const ArmedTransition& plan) {
        const std::uint64_t first = PendingFrame(plan).value_or(plan.start);
        return first <= now + horizon && first > now + lookahead;
    };
    for (std::size_t k = 0; k < armed_.size(); ++k) {
        ArmedTransition& armed = armed_[k];
        if (armed.active && (armed.incomingTaken || armed.fadeTaken ||
                             PendingFrame(armed).value_or(0) <= now + lookahead)) {
            // The tick is taking this one over: it stands as armed.
            continue;
        }
        const ArmedTransition* after = k == 0 ? nullptr : &armed_[0];
        if (after != nullptr && (!after->active || after->incoming == nullptr)) {
            DisarmFrom(k);
            return;
        }
        std::optional<ArmedTransition> plan = PlanNext(after);
        if (plan && !inReach(*plan)) {
            plan.reset();
        }
        if (plan && same(*plan, armed)) {
            continue;
        }
        DisarmFrom(k);
        if (!plan || !ArmOne(*plan)) {
            return;
        }
        armed = *plan;
    }
}

void Playout::DisarmFrom(std::size_t k) {
    for (std::size_t i = armed_.size(); i-- > k;) {
        ArmedTransition& t = armed_[i];
        if (!t.active) {
            continue;
        }
        if (t.incoming != nullptr && !t.incomingTaken) {
            t.incoming->Stop();
        }
        bool fadingThere = false;
        {
            std::lock_guard lock(fadeLock_);
            fadingThere = isFading_ && fadeObj_ == t.outgoing;
        }
        if (t.outgoing != nullptr) {
            // A fade that the tick has begun keeps the ramp it relies on; its cut is the tick's
            // to make (the deck may be paused, and its ramp with it).
            t.outgoing->DisarmEnd(t.fadeTaken || fadingThere);
        }
        t = ArmedTransition{};
    }
}

void Playout::SetView(std::uint64_t frame) {
    viewFrame_ = frame;
    deckA_.SetView(frame);
    deckB_.SetView(frame);
    for (const auto& spare : spares_) {
        spare->SetView(frame);
    }
}

void Playout::CatchUp() {
    const std::uint64_t now = Now();
    const auto latency = static_cast<std::uint64_t>(context_.Audio().outputLatencyFrames());
    const auto lookahead = static_cast<std::uint64_t>(FramesOf(LookaheadMs()));
    // Each pass takes over at least one part of the first armed transition, or stops.
    bool replayed = false;
    for (int pass = 0; pass < 8 && armed_[0].active; ++pass) {
        const std::optional<std::uint64_t> pending = PendingFrame(armed_[0]);
        if (!pending) {
            RetireTakenTransition();
            continue;
        }
        // The first tick that would have acted on it: the point, less what a tick looks ahead,
        // as it is heard.
        const std::uint64_t margin = static_cast<std::uint64_t>(FramesOf(5));
        const std::uint64_t decide =
            *pending + latency + margin > lookahead ? *pending + latency + margin - lookahead : 1;
        if (*pending > now) {
            // Still ahead: the live tick places it on its exact frame itself.
            break;
        }
        const ArmedTransition before = armed_[0];
        replayed = true;
        FinishFadeOffAirBy(decide);
        SetView(decide);
        EndOfTrack();
        EvaluateMixPoints();
        SetView(0);
        RetireTakenTransition();
        const ArmedTransition& after = armed_[0];
        if (after.active && after.row == before.row && after.incoming == before.incoming &&
            after.incomingTaken == before.incomingTaken && after.fadeTaken == before.fadeTaken) {
            // Nothing was due after all (the list or the switches changed): the live tick goes on.
            break;
        }
    }
    if (replayed) {
        FinishFadeOffAirBy(now);
    }
}

void Playout::FinishFadeOffAirBy(std::uint64_t frame) {
    // A fade that a replay began on a deck now off the air has its timer running late: by
    // `frame` it was over (and its armed cut has silenced the deck), so it ends, and the track on
    // air is free to fade when its own point comes, as it would have been on time.
    bool over = false;
    {
        std::lock_guard lock(fadeLock_);
        over = isFading_ && fadeObj_ != currentDeck_ && fadeEndFrame_ <= frame;
    }
    if (over) {
        StopFadeNow();
    }
}

}  // namespace noctiva::automation
