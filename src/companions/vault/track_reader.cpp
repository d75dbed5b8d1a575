/*
 * Turns one file path into a TrackRecord for the library: its size and modification time from
 * stat, its kind from the extension, its duration from a probe through an AudioSystem kept for the
 * reader's lifetime, and its texts from the tag reader that fits the kind. A missing, unreadable
 * or undecodable file yields none, with the reason written to why. Tag read failures still yield a
 * record, with empty texts and the file name standing in for the title.
 */
#include "companions/vault/track_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "audio/audio_system.hpp"
#include "base/text_paths.hpp"
#include "media/id3v1.hpp"
#include "media/ogg_vorbis.hpp"
#include "media/probe_duration.hpp"
#include "media/tag_record.hpp"
#include "media/titles.hpp"
#include "media/wma_file.hpp"

namespace noctiva::companions::vault {

bool isLibraryFile(const std::string& path) {
    // The extension is compared lower-cased and with its dot, so "SONG.MP3" counts.
    const std::string ext = base::asciiLower(base::extensionOf(path));
    return ext == ".mp3" || ext == ".wav" || ext == ".wma" || ext == ".ogg";
}

std::string fileTitleOf(const std::string& path) {
    // The scanner's paths are this system's own, where a backslash is a character like any
    // other; the player's path helpers also split at it for the Windows paths of old stored texts.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // Example: "/a/Song.mp3" gives "Song"; a name whose only dot leads, like ".mp3", is kept
    // whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

TrackReader::TrackReader() : audio_(std::make_unique<audio::AudioSystem>()) {
    // Probing decodes nothing ahead: the smallest buffer keeps each open cheap.
    audio_->setBufferLengthMs(150);
}

TrackReader::~TrackReader() = default;

std::optional<TrackRecord> TrackReader::read(const std::string& path, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    TrackRecord r;
    r.path = path;
    r.sizeBytes = info.st_size;
    r.mtimeNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
    std::string ext = base::asciiLower(base::extensionOf(path));
    r.kind = ext.empty() ? std::string() : ext.substr(1);

    // A file the scanner may not open is no damaged file: say which it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    ::close(fd);

    const std::uint32_t ms = media::ProbeDuration(*audio_, path);
    // A probed duration of 0 is taken as a file that cannot be decoded.
    if (ms == 0) {
        why = "cannot be decoded (damaged, or not a " + r.kind + " file)";
        return std::nullopt;
    }
    r.durationMs = ms;

    // Each kind has its own tag reader; mp3, wav and any other kind go through ReadListTag.
    if (r.kind == "wma") {
        media::TWMAfile wma;
        if (wma.read(path) && wma.valid()) {
            r.title = wma.title();
            r.artist = wma.artist();
            r.album = wma.album();
            r.year = wma.year();
            r.genre = wma.genre();
            r.comment = wma.comment();
        }
    } else if (r.kind == "ogg") {
        media::TOggVorbis ogg;
        if (ogg.read(path) && ogg.valid()) {
            r.title = ogg.title();
            r.artist = ogg.artist();
            r.album = ogg.album();
            r.year = ogg.date();
            r.genre = ogg.genre();
            r.comment = ogg.comment();
        }
    } else {
        media::TagRecord tag;
        if (media::ReadListTag(path, tag)) {
            r.title = tag.titleText();
            r.artist = tag.artistText();
            r.album = tag.albumText();
            r.year = tag.yearText();
            r.genre = tag.genreText();
            r.comment = tag.commentText();
        }
    }
    // Only when both title and artist are empty does the file name become the title, so a record
    // always has something to search by.
    if (r.title.empty() && r.artist.empty()) {
        r.title = fileTitleOf(path);
    }
    return r;
}

}  // namespace noctiva::companions::vault
