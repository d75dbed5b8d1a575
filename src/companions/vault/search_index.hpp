#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/vault/store.hpp"
#include "playlists/m3u_record.hpp"

namespace noctiva::companions::vault {

// The answer record for one track, or none when its path does not fit the record (a cut path
// would name another file).
std::optional<playlists::M3uRecord> resultRecordOf(const TrackRecord& track);

// The library held in memory for the quick search, which asks on every keystroke: each track's
// folded words per field, its year and time texts and its ready answer record, in the store's
// order. It answers by the same rules as every store (see Store::search), at a fraction of a
// store's cost. It is a copy: whoever holds one compares the store's revision() with
// revision() here and builds it again when they differ.
class SearchIndex {
  public:
    SearchIndex() = default;

    // Reads every track of `store`; throws StoreError as the store does. The revision is read
    // first, so a write landing during the read leaves the index older than the store, never
    // the other way round.
    static SearchIndex build(Store& store);

    // Positions of the matching tracks, in the store's order, at most `limit`.
    std::vector<std::uint32_t> search(SearchField field, std::string_view text,
                                      std::size_t limit) const;
    // The same as whole records, as Store::search gives them.
    std::vector<TrackRecord> searchTracks(SearchField field, std::string_view text,
                                          std::size_t limit) const;

    const TrackRecord& track(std::uint32_t position) const { return tracks_[position]; }
    // None when the track's path does not fit the record.
    const playlists::M3uRecord* record(std::uint32_t position) const {
        return hasRecord_[position] ? &records_[position] : nullptr;
    }
    std::size_t size() const { return tracks_.size(); }
    std::uint64_t revision() const { return revision_; }

  private:
    static constexpr std::size_t kFields = 7;

    // One field's texts of all tracks end to end; track i's is texts[offsets[i]..offsets[i+1]).
    // Word fields hold " word word" (each word behind a blank, so a word start is a blank
    // followed by the typed word); year and time hold their text as it is compared.
    struct Column {
        std::string texts;
        std::vector<std::uint32_t> offsets{0};
        std::string_view at(std::size_t i) const {
            return std::string_view(texts).substr(offsets[i], offsets[i + 1] - offsets[i]);
        }
    };

    void add(const TrackRecord& track);

    std::vector<TrackRecord> tracks_;
    std::vector<playlists::M3uRecord> records_;
    std::vector<bool> hasRecord_;
    Column columns_[kFields];
    std::uint64_t revision_ = 0;
};

}  // namespace noctiva::companions::vault
