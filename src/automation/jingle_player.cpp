/*
 * Plays one jingle on a deck of its own. Show starts the file and records its length. Tick, called
 * every 50 ms, counts elapsed time and lets the deck notice its end. Progress turns that count
 * into thousandths. Close stops and releases the deck only once, and the destructor calls it too.
 */
#include "automation/jingle_player.hpp"

#include <cmath>

namespace noctiva::automation {

JinglePlayer::JinglePlayer(engine::AudioContext& context, std::string fileName,
                           std::int32_t masterVolume)
    : deck_(std::make_unique<engine::TAudioEngine>(context)), fileName_(std::move(fileName)) {
    deck_->SetMasterVolume(masterVolume);
}

JinglePlayer::~JinglePlayer() {
    Close();
}

void JinglePlayer::Show(std::int32_t volume) {
    deck_->PlayFile(fileName_);
    deck_->SetVolume(volume);
    duration_ = deck_->GetLength();
    step_ = kStepMs;
    elapsed_ = 0;
}

bool JinglePlayer::Tick() {
    if (closed_) {
        return false;
    }
    // Time comes from ticks counted, not from the deck's position.
    elapsed_ += step_;
    deck_->CheckEnd();
    return deck_->GetState() == engine::kStatePlay;
}

void JinglePlayer::SetVolume(std::int32_t volume) {
    deck_->SetVolume(volume);
}

void JinglePlayer::Close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    deck_->Stop();
    deck_->ReleaseDeck();
}

std::int32_t JinglePlayer::Progress() const {
    // A jingle that failed to open has no length; it shows nothing and closes at its first tick.
    if (duration_ <= 0) {
        return 0;
    }
    // Elapsed 1500 over duration 6000 gives 250; past the end it stays at 1000.
    return static_cast<std::int32_t>(std::trunc(std::min(elapsed_ / duration_, 1.0) * 1000.0));
}

}  // namespace noctiva::automation
