/*
 * Fills playlist entries from files: MediaTrackInfo reads tag text through the media layer and
 * probes durations, and entryForFile combines a tag-based name, a formatted duration and the path.
 * Durations come from a pool of idle audio systems. probeDurationMs takes one with borrow, or
 * makes a new one when none is idle, and returns it with giveBack. The pool therefore grows to the
 * largest number of probes that ran at once and keeps those systems until destruction.
 */
#include "playlists/track_info.hpp"

#include "audio/audio_system.hpp"
#include "media/file_info.hpp"
#include "media/probe_duration.hpp"
#include "media/tag_record.hpp"
#include "media/time_format.hpp"
#include "media/titles.hpp"

namespace noctiva::playlists {

MediaTrackInfo::MediaTrackInfo(std::string cdDevice) : cdDevice_(std::move(cdDevice)) {}

MediaTrackInfo::~MediaTrackInfo() = default;

TrackTag MediaTrackInfo::readTag(const std::string& path) {
    media::TagRecord record;
    std::string description;
    TrackTag tag;
    tag.found = media::ReadFileInfo(path, record, description);
    if (tag.found) {
        tag.artist = record.artistText();
        tag.title = record.titleText();
    }
    return tag;
}

std::unique_ptr<audio::AudioSystem> MediaTrackInfo::borrow() {
    {
        std::lock_guard guard(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<audio::AudioSystem> system = std::move(idle_.back());
            idle_.pop_back();
            return system;
        }
    }
    // Created after the lock is released, so a slow construction does not hold up threads giving
    // systems back.
    return std::make_unique<audio::AudioSystem>();
}

void MediaTrackInfo::giveBack(std::unique_ptr<audio::AudioSystem> system) {
    std::lock_guard guard(mutex_);
    idle_.push_back(std::move(system));
}

std::uint32_t MediaTrackInfo::probeDurationMs(const std::string& path) {
    std::unique_ptr<audio::AudioSystem> system = borrow();
    const std::uint32_t ms = media::ProbeDuration(*system, path, cdDevice_);
    giveBack(std::move(system));
    return ms;
}

std::string displayNameFor(const std::string& path, const TrackTag& tag) {
    if (tag.found) {
        std::string name = media::ComposeTitle(tag.artist, tag.title);
        // An empty composed name falls back to the file title even when a tag was found.
        if (!name.empty()) {
            return name;
        }
    }
    return media::FileTitle(path);
}

PlaylistEntry entryForFile(const std::string& path, TrackInfoSource& info) {
    PlaylistEntry entry;
    entry.DisplayName = displayNameFor(path, info.readTag(path));
    entry.TimeText = media::FormatDuration(info.probeDurationMs(path));
    entry.FileName = path;
    return entry;
}

}  // namespace noctiva::playlists
