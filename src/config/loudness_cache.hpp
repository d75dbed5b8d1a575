#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "audio/loudness_meter.hpp"
#include "base/atomic_file.hpp"

namespace noctiva::config {

// A measurement as the cache keeps it: to a hundredth of a dB, far below what anyone hears.
// A fresh measurement is rounded the same way, so a track plays at exactly the same gain
// whether it was just measured or read back from the cache.
audio::LoudnessMeasure keptPrecision(const audio::LoudnessMeasure& measure);

// What tells one version of a file from another without reading it.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's size and modification time; none when it cannot be read (missing, not a file).
std::optional<FileStamp> stampOf(const std::string& path);

// "Cache/Loudness.txt" under the data folder (ending in "/").
std::string loudnessCachePath(const std::string& dataFolder);

// Tracks' measured loudness, kept between runs so a track is measured once. An entry belongs
// to one version of its file: a file changed since (another size or modification time) counts
// as not measured. Stored as text, one track a line:
//   <LUFS> TAB <true peak dBTP> TAB <size> TAB <mtime ns> TAB <path>
// after a first line that names the format. Not thread-safe: its owner locks.
class LoudnessCache {
  public:
    // Replaces the entries with the file's. A missing file is an empty cache. A damaged file
    // (another format, a line that cannot be read) is ignored as a whole, since any of its
    // values may be wrong: the cache starts empty and the text returned says why; empty when
    // all is well.
    std::string Load(const std::string& file);
    // Writes every entry atomically (the old file stays whole if the write fails), creating
    // the file's folder when missing.
    base::WriteOutcome Save(const std::string& file) const { return Write(file, Serialise()); }
    // The two halves of Save, so an owner can take the text under its lock and write it after.
    std::string Serialise() const;
    static base::WriteOutcome Write(const std::string& file, const std::string& content);

    std::optional<audio::LoudnessMeasure> Find(const std::string& path,
                                               const FileStamp& stamp) const;
    // False for a path that cannot be stored (it holds a line break); it is not kept.
    bool Store(const std::string& path, const FileStamp& stamp,
               const audio::LoudnessMeasure& measure);
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        FileStamp stamp;
        audio::LoudnessMeasure measure;
    };
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace noctiva::config
