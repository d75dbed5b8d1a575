#pragma once

#include <string>

#include "engine/loudness_library.hpp"
#include "playlists/playlist.hpp"

namespace noctiva::base {
class UserMessages;
}
namespace noctiva::engine {
class AudioContext;
}

namespace noctiva::app {

// The player's loudness measurements: the cache in the data folder, read at start-up, and the
// tracks of the lists it watches measured in the background whenever rows are added, so a
// track is known by the time it goes on air. The decks find the measurements through the
// audio context.
class LoudnessWatch final : public playlists::PlaylistObserver {
  public:
    // dataFolder ends in "/". A damaged cache file is told through `messages` and set aside.
    LoudnessWatch(const std::string& dataFolder, engine::AudioContext& context,
                  base::UserMessages& messages);
    // Lets go of the lists and the context and writes what was measured.
    ~LoudnessWatch() override;
    LoudnessWatch(const LoudnessWatch&) = delete;
    LoudnessWatch& operator=(const LoudnessWatch&) = delete;

    void watch(playlists::Playlist& list);
    engine::LoudnessLibrary& library() { return library_; }

    void rowsChanged(const playlists::Playlist& list) override;

  private:
    engine::AudioContext& context_;
    base::UserMessages& messages_;
    engine::LoudnessLibrary library_;
    std::vector<playlists::Playlist*> lists_;
};

}  // namespace noctiva::app
