#pragma once

// A small library and the answers every store must give when searched, so that the stores can be
// checked against one table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault::testing {

inline TrackRecord caseRecord(std::string path, std::string artist, std::string title,
                              std::string year, std::string genre, std::int64_t durationMs) {
    TrackRecord record;
    record.path = std::move(path);
    record.artist = std::move(artist);
    record.title = std::move(title);
    record.year = std::move(year);
    record.genre = std::move(genre);
    record.durationMs = durationMs;
    record.kind = "mp3";
    record.sizeBytes = 4'000'000;
    record.mtimeNs = 1'700'000'000'000'000'000;
    return record;
}

inline std::vector<TrackRecord> searchCaseLibrary() {
    std::vector<TrackRecord> library = {
        caseRecord("/m/kino_gruppa.mp3", "Кино", "Группа крови", "1988", "Rock", 285'000),
        caseRecord("/m/kino_zvezda.mp3", "КИНО", "Звезда по имени Солнце", "1989", "Rock", 225'000),
        caseRecord("/m/beatles_let.mp3", "The Beatles", "Let It Be", "1970", "Rock; Pop", 243'000),
        caseRecord("/m/beatles_across.mp3", "the beatles", "Across the Universe", "1970", "",
                   228'000),
        caseRecord("/m/abba.mp3", "ABBA", "Dancing Queen", "1976", "Pop", 230'000),
        caseRecord("/m/zemfira.mp3", "Земфира", "Ромашки", "1998", "Pop", 0),
        caseRecord("/m/yolka.mp3", "Ёлка", "Прованс", "2010", "Pop", 62'000),
        caseRecord("/m/floyd.mp3", "Pink Floyd", "Echoes", "1971", "", 1'412'000),
        caseRecord("/m/piaf.mp3", "Édith Piaf", "Non, je ne regrette rien", "1960", "", 142'000),
        caseRecord("/m/nena.mp3", "Nena", "99 Luftballons", "1983", "", 231'000),
        caseRecord("/m/b/dup.mp3", "Dup", "Same", "2000", "", 1'000),
        caseRecord("/m/a/dup.mp3", "Dup", "Same", "2000", "", 1'000),
    };
    library[0].album = "Группа крови";
    library[1].album = "Звезда по имени Солнце";
    library[2].album = "Let It Be";
    library[4].comment = "Eurovision-era hit";
    return library;
}

struct SearchCase {
    SearchField field;
    std::string text;
    std::vector<std::string> paths;  // the answer, in order
    std::size_t limit = kMaxResults;
};

inline const std::vector<SearchCase>& searchCases() {
    using F = SearchField;
    static const std::vector<SearchCase> cases = {
        // Folding: Cyrillic and Latin case alike; ё is е and accents go.
        {F::Artist, "ки", {"/m/kino_gruppa.mp3", "/m/kino_zvezda.mp3"}},
        {F::Artist, "КИНО", {"/m/kino_gruppa.mp3", "/m/kino_zvezda.mp3"}},
        {F::Artist, "ЁЛ", {"/m/yolka.mp3"}},
        {F::Artist, "ел", {"/m/yolka.mp3"}},
        {F::Artist, "ÉD", {"/m/piaf.mp3"}},
        {F::Artist, "ed", {"/m/piaf.mp3"}},
        // Each word must start some word of the field, in any order; a word inside another does
        // not count.
        {F::Artist, "ино", {}},
        {F::Title, "крови гр", {"/m/kino_gruppa.mp3"}},
        {F::Title, "группа xyz", {}},
        {F::Title, "9", {"/m/nena.mp3"}},
        {F::Title, "LUFT", {"/m/nena.mp3"}},
        {F::Artist, "the-beat", {"/m/beatles_across.mp3", "/m/beatles_let.mp3"}},
        {F::Comment, "era", {"/m/abba.mp3"}},
        {F::Album, "звезда имени", {"/m/kino_zvezda.mp3"}},
        // No words, nothing found.
        {F::Title, "", {}},
        {F::Artist, " ,.;- ", {}},
        {F::Time, "??", {}},
        // Order: folded artist, folded title, path, byte by byte (so Ёлка as Елка, Cyrillic after
        // Latin).
        {F::Genre, "pop", {"/m/abba.mp3", "/m/beatles_let.mp3", "/m/yolka.mp3", "/m/zemfira.mp3"}},
        {F::Artist, "dup", {"/m/a/dup.mp3", "/m/b/dup.mp3"}},
        {F::Genre, "rock", {"/m/beatles_let.mp3", "/m/kino_gruppa.mp3"}, 2},
        {F::Genre, "rock", {}, 0},
        // Year and time: the text as typed, trimmed, starts the year or the shown duration.
        {F::Year,
         "197",
         {"/m/abba.mp3", "/m/floyd.mp3", "/m/beatles_across.mp3", "/m/beatles_let.mp3"}},
        {F::Year, " 1988 ", {"/m/kino_gruppa.mp3"}},
        {F::Year, "88", {}},
        {F::Time, "04:", {"/m/beatles_let.mp3", "/m/kino_gruppa.mp3"}},
        {F::Time, " 03:5", {"/m/abba.mp3", "/m/nena.mp3"}},
        {F::Time, "23:3", {"/m/floyd.mp3"}},
        {F::Time, "01:0", {"/m/yolka.mp3"}},
    };
    return cases;
}

// Runs the table against a store that holds searchCaseLibrary() and nothing else.
inline void expectSearchCases(Store& store) {
    for (const SearchCase& c : searchCases()) {
        SCOPED_TRACE("field " + std::to_string(static_cast<int>(c.field)) + ", text \"" + c.text +
                     "\", limit " + std::to_string(c.limit));
        std::vector<std::string> paths;
        for (const TrackRecord& record : store.search(c.field, c.text, c.limit)) {
            paths.push_back(record.path);
        }
        EXPECT_EQ(paths, c.paths);
    }
}

}  // namespace noctiva::companions::vault::testing
