#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "playlists/playlist_entry.hpp"

namespace noctiva::audio {
class AudioSystem;
}

namespace noctiva::playlists {

// Tag text of a file as a list needs it.
struct TrackTag {
    bool found = false;  // the reader found tag text
    std::string artist;  // trimmed
    std::string title;   // trimmed
};

// Where the lists get a file's tag and duration. Both calls may come from several threads at
// once (the folder add reads on worker threads).
class TrackInfoSource {
  public:
    virtual ~TrackInfoSource() = default;
    virtual TrackTag readTag(const std::string& path) = 0;
    // Milliseconds, 0 when the duration cannot be had.
    virtual std::uint32_t probeDurationMs(const std::string& path) = 0;
};

// The file readers of the media layer. Durations are probed through decode-only streams of
// audio systems of its own (no device), one per thread probing at a time: opening a stream
// holds the audio system's control lock, which the player's decks and fade timer must never
// wait for, and which would let only one worker probe at a time.
class MediaTrackInfo final : public TrackInfoSource {
  public:
    explicit MediaTrackInfo(std::string cdDevice = "/dev/cdrom");
    ~MediaTrackInfo() override;
    MediaTrackInfo(const MediaTrackInfo&) = delete;
    MediaTrackInfo& operator=(const MediaTrackInfo&) = delete;

    TrackTag readTag(const std::string& path) override;
    std::uint32_t probeDurationMs(const std::string& path) override;

  private:
    std::unique_ptr<audio::AudioSystem> borrow();
    void giveBack(std::unique_ptr<audio::AudioSystem> system);

    std::string cdDevice_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<audio::AudioSystem>> idle_;
};

// The name a list shows for a file: ComposeTitle of the tag's artist and title, or the file
// name without folder and extension when there is no tag text.
std::string displayNameFor(const std::string& path, const TrackTag& tag);

// The entry made for a file when it is added: display name, "mm:ss" duration ("??:??" when
// unknown), the path as given; Number and Marker empty, Icon 0.
PlaylistEntry entryForFile(const std::string& path, TrackInfoSource& info);

}  // namespace noctiva::playlists
