#pragma once

#include <memory>
#include <string>

#include "audio/audio_types.hpp"

namespace noctiva::audio {
class AudioSystem;
}

namespace noctiva::companions::vault {

// Plays one file of the library for the operator to hear, as a jingle slot plays: once, from
// its start, on the default output. The sound device is opened on the first play.
class PreviewPlayer {
  public:
    PreviewPlayer();
    ~PreviewPlayer();
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    // Stops what plays and plays the file; false with `why` set when nothing can be played.
    bool play(const std::string& path, std::string& why);
    void stop();
    bool isPlaying();

  private:
    std::unique_ptr<audio::AudioSystem> audio_;
    audio::ChannelId channel_ = 0;
};

}  // namespace noctiva::companions::vault
