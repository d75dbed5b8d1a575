/*
 * Builds and queries the in-memory search index. `build` takes the store's revision, then adds
 * each track. `add` appends each field's text to that field's column string, records an end
 * offset, and keeps the track's answer record. `search` walks one column in track order: it
 * matches typed words against word starts in word fields, and matches whole-text prefixes for year
 * and time. `resultRecordOf` packs a track into the fixed-size answer record.
 */
#include "companions/vault/search_index.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "companions/vault/text_words.hpp"
#include "media/time_format.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::companions::vault {

namespace {

// Every field but Year and Time is matched word by word.
bool isWordField(SearchField field) {
    return field != SearchField::Year && field != SearchField::Time;
}

// Any field not listed is read from the comment.
const std::string& wordFieldText(const TrackRecord& track, SearchField field) {
    switch (field) {
        case SearchField::Title:
            return track.title;
        case SearchField::Artist:
            return track.artist;
        case SearchField::Album:
            return track.album;
        case SearchField::Genre:
            return track.genre;
        default:
            return track.comment;
    }
}

}  // namespace

std::optional<playlists::M3uRecord> resultRecordOf(const TrackRecord& track) {
    const std::string path = playlists::storedBytes(track.path);
    // The first byte of `Path` holds the length and the bytes follow it, so the longest path kept
    // is `sizeof(Path) - 1` bytes.
    if (path.size() > sizeof(playlists::M3uRecord::Path) - 1) {
        return std::nullopt;
    }
    playlists::M3uRecord record = playlists::emptyM3uRecord();
    record.Path[0] = static_cast<char>(static_cast<unsigned char>(path.size()));
    std::memcpy(record.Path + 1, path.data(), path.size());
    playlists::setFieldText(record.Title, track.title, 30);
    playlists::setFieldText(record.Artist, track.artist, 30);
    playlists::setFieldText(record.Album, track.album, 30);
    playlists::setFieldText(record.Year, track.year, 4);
    // A negative duration becomes 0, and one above the int32 maximum becomes that maximum.
    record.DurationMs = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(track.durationMs, 0, std::numeric_limits<std::int32_t>::max()));
    return record;
}

SearchIndex SearchIndex::build(Store& store) {
    SearchIndex index;
    index.revision_ = store.revision();
    store.forEachTrack([&](const TrackRecord& track) { index.add(track); });
    return index;
}

void SearchIndex::add(const TrackRecord& track) {
    // Positions are uint32, so a track count beyond that range throws `StoreError` rather than
    // wrapping.
    if (tracks_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw StoreError("The library holds more tracks than the quick search can keep");
    }
    for (std::size_t f = 0; f < kFields; ++f) {
        const auto field = static_cast<SearchField>(f);
        Column& column = columns_[f];
        if (field == SearchField::Year) {
            column.texts += trimmedBlanks(track.year);
        } else if (field == SearchField::Time) {
            // Clamped into uint32 for `FormatDuration`; a negative duration shows as 0.
            const auto ms = std::clamp<std::int64_t>(track.durationMs, 0, 4294967295LL);
            column.texts += media::FormatDuration(static_cast<std::uint32_t>(ms));
        } else {
            // Words w1 and w2 become " w1 w2": each word sits behind a blank, so every word start
            // has a blank before it.
            for (const std::string& word : indexWords(wordFieldText(track, field))) {
                column.texts += ' ';
                column.texts += word;
            }
        }
        // Offsets are uint32, so this is checked after every append.
        if (column.texts.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw StoreError("The library's texts are too large for the quick search to keep");
        }
        // One end offset per track per column, so track i's text lies between `offsets[i]` and
        // `offsets[i+1]`.
        column.offsets.push_back(static_cast<std::uint32_t>(column.texts.size()));
    }
    const auto record = resultRecordOf(track);
    // A track without a record gets an empty placeholder, keeping `records_` aligned with
    // `tracks_`; `hasRecord_` tells the two apart.
    records_.push_back(record.value_or(playlists::emptyM3uRecord()));
    hasRecord_.push_back(record.has_value());
    tracks_.push_back(track);
}

std::vector<std::uint32_t> SearchIndex::search(SearchField field, std::string_view text,
                                               std::size_t limit) const {
    std::vector<std::uint32_t> found;
    if (!isSearchableQuery(text)) {
        return found;
    }
    const std::vector<std::string> words = searchWords(text);
    const auto f = static_cast<std::size_t>(field);
    // No words, a zero limit or a field past the columns all give an empty answer.
    if (words.empty() || limit == 0 || f >= kFields) {
        return found;
    }
    const Column& column = columns_[f];
    const auto n = static_cast<std::uint32_t>(tracks_.size());
    if (isWordField(field)) {
        // A typed word starts a word of the field where it follows a blank. The word itself is
        // looked for (its first letter is far rarer than a blank), then the byte before it.
        const auto startsAWord = [](std::string_view have, std::string_view word) {
            for (std::size_t at = have.find(word); at != std::string_view::npos;
                 at = have.find(word, at + 1)) {
                // A hit inside a word fails, so the search continues at `at + 1`. In " xmoon
                // moon", the first "moon" fails and the second passes.
                if (at > 0 && have[at - 1] == ' ') {
                    return true;
                }
            }
            return false;
        };
        // Every typed word must start some word of the field, in any order; the scan stops once
        // `limit` positions are found.
        for (std::uint32_t i = 0; i < n && found.size() < limit; ++i) {
            const std::string_view have = column.at(i);
            const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
                return startsAWord(have, word);
            });
            if (all) {
                found.push_back(i);
            }
        }
    } else {
        // Year and time match as a prefix of the whole text: "199" finds "1994". A time query is
        // first brought to the column's form by `timeQueryText`.
        const std::string wanted =
            field == SearchField::Time ? timeQueryText(text) : std::string(trimmedBlanks(text));
        for (std::uint32_t i = 0; i < n && found.size() < limit; ++i) {
            if (column.at(i).starts_with(wanted)) {
                found.push_back(i);
            }
        }
    }
    return found;
}

std::vector<TrackRecord> SearchIndex::searchTracks(SearchField field, std::string_view text,
                                                   std::size_t limit) const {
    std::vector<TrackRecord> out;
    // The `limit` is applied by `search`; each hit is copied out as a whole record.
    for (const std::uint32_t position : search(field, text, limit)) {
        out.push_back(tracks_[position]);
    }
    return out;
}

}  // namespace noctiva::companions::vault
