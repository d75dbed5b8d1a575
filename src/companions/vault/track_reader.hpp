#pragma once

#include <memory>
#include <optional>
#include <string>

#include "companions/vault/store.hpp"

namespace noctiva::audio {
class AudioSystem;
}

namespace noctiva::companions::vault {

// Whether the scanner takes a file: the playable kinds by extension (letter case ignored),
// without the CD's track names, which stand for no file.
bool isLibraryFile(const std::string& path);

// The title a file without tag texts goes by: its name without the extension. Only "/"
// separates folders here.
std::string fileTitleOf(const std::string& path);

// Reads one file as the library keeps it, with the media readers: tag texts (ID3v1 of MP3 and
// WAV, the stream's own texts of WMA and Ogg Vorbis, full length), the duration through a
// decode-only stream, the kind and the stamp. One reader per thread: it owns a decode-only audio
// system of its own.
class TrackReader {
  public:
    TrackReader();
    ~TrackReader();
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;

    // The record, or nothing with `why` set when the file cannot be read or decoded (it is then
    // no playable track). A file without tag text keeps its file name as the title, so that the
    // title search finds it as the player's lists name it.
    std::optional<TrackRecord> read(const std::string& path, std::string& why);

  private:
    std::unique_ptr<audio::AudioSystem> audio_;
};

}  // namespace noctiva::companions::vault
