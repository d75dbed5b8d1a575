/*
 * Plays one library file for the operator through a sound device that is opened on the first play
 * and kept afterwards. At most one channel is held at a time: play frees the previous one before
 * opening the next, and stop and the destructor release it.
 */
#include "companions/vault/program/preview_player.hpp"

#include "audio/audio_system.hpp"
#include "audio/errors.hpp"

namespace noctiva::companions::vault {

PreviewPlayer::PreviewPlayer() = default;

PreviewPlayer::~PreviewPlayer() {
    stop();
}

bool PreviewPlayer::play(const std::string& path, std::string& why) {
    stop();
    if (!audio_) {
        auto audio = std::make_unique<audio::AudioSystem>();
        // If the device fails, audio_ stays null, so the next play tries to open it again.
        if (!audio->init(audio::DeviceSettings{})) {
            why = "the sound device could not be opened";
            return false;
        }
        audio_ = std::move(audio);
    }
    channel_ = audio_->openFile(path, audio::StreamFlags{});
    if (channel_ == 0) {
        why = "the file cannot be played";
        return false;
    }
    if (!audio_->play(channel_)) {
        // The channel opened but did not start. It is freed here and reset, so stop() has nothing
        // left to free.
        audio_->freeChannel(channel_);
        channel_ = 0;
        why = "the file cannot be played";
        return false;
    }
    return true;
}

void PreviewPlayer::stop() {
    if (audio_ && channel_ != 0) {
        audio_->stopChannel(channel_);
        audio_->freeChannel(channel_);
    }
    channel_ = 0;
}

bool PreviewPlayer::isPlaying() {
    return audio_ && channel_ != 0 && audio_->state(channel_) == audio::ChannelState::Playing;
}

}  // namespace noctiva::companions::vault
