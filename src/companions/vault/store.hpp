#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace noctiva::companions::vault {

// One file of the library as the scanner read it. Texts are UTF-8.
struct TrackRecord {
    std::string path;  // absolute path of the file
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string genre;
    std::string comment;
    std::int64_t durationMs = 0;
    std::string kind;  // "mp3", "ogg", "wav", "wma", ... (the lower-case extension)
    std::int64_t sizeBytes = 0;
    std::int64_t mtimeNs = 0;            // modification time, nanoseconds since the epoch
    std::optional<double> loudnessLufs;  // integrated loudness, when measured
    std::optional<double> truePeakDbtp;  // true peak, when measured
};

// What a rescan compares to decide whether a file must be read again.
struct FileStamp {
    std::int64_t sizeBytes = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The fields the player's quick search can ask for, by the index it sends.
enum class SearchField {
    Title = 0,
    Artist = 1,
    Album = 2,
    Year = 3,
    Genre = 4,
    Comment = 5,
    Time = 6
};

// The player's shared area holds this many results; no search returns more.
inline constexpr std::size_t kMaxResults = 15000;

// A store that cannot be opened, read or written. The message is for the operator.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The library, wherever it is kept. Every store gives the same answers for the same library:
//
// search(field, text, limit):
// - The text is folded (case, accents, compatibility forms and ё, see foldText) and cut into
//   words (see searchWords). An empty text (no words), a text too long to be typed or one that
//   is not UTF-8 finds nothing.
// - Title, Artist, Album, Genre, Comment: a record matches when every word of the text is the
//   start of some word of that field (so each keystroke narrows the answer: "ки" finds "Кино").
// - Year: the record's year text starts with the text as typed (trimmed).
// - Time: the record's duration as the player shows it (FormatDuration, "mm:ss") starts with the
//   text as typed, read as the player would show it (timeQueryText: "1:5" is "01:5").
// - At most `limit` records, ordered by folded artist, then folded title, then path, each
//   compared byte by byte, so the order is stable and the same in every store.
//
// Every operation throws StoreError on failure. A store is used from one thread at a time;
// scanning and searching at once open a store each.
class Store {
  public:
    virtual ~Store() = default;

    // The folders the operator chose for the library, in the order they were added.
    virtual std::vector<std::string> folders() = 0;
    virtual void addFolder(const std::string& folder) = 0;
    // Removing a folder also drops the records of the files under it.
    virtual void removeFolder(const std::string& folder) = 0;

    // What is stored of the files under `folder` (path to stamp), for a rescan to compare.
    virtual std::unordered_map<std::string, FileStamp> stampsUnder(const std::string& folder) = 0;
    // Adds or replaces these records (keyed by path) in one transaction.
    virtual void upsert(std::span<const TrackRecord> records) = 0;
    // Drops the records of these paths in one transaction.
    virtual void remove(std::span<const std::string> paths) = 0;
    // Stores a measured loudness for a file already in the library.
    virtual void setLoudness(const std::string& path, double lufs, double truePeakDbtp) = 0;

    virtual std::vector<TrackRecord> search(SearchField field, std::string_view text,
                                            std::size_t limit) = 0;
    virtual std::optional<TrackRecord> find(const std::string& path) = 0;
    virtual std::size_t count() = 0;
    // Every record, in the search order; for the playlist generator.
    virtual void forEachTrack(const std::function<void(const TrackRecord&)>& visit) = 0;
    // A counter every write to the library moves on, whoever writes (another program, another
    // machine): whoever keeps a copy of the library compares it to know the copy is stale.
    virtual std::uint64_t revision() = 0;
};

// Opens (creating when missing) the store at `location`: an SQLite file path, or a
// "postgresql://" URI where that store is built in.
std::unique_ptr<Store> openStore(const std::string& location);

// The folded form of a text that search and ordering use: full case folding, compatibility
// forms and accents taken apart and the accents dropped (é is e, ß is ss, ﬁ is fi), except that
// Cyrillic letters keep theirs (й stays й) and ё is е. Malformed bytes read as U+FFFD.
std::string foldText(std::string_view utf8);

}  // namespace noctiva::companions::vault
