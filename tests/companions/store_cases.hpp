#pragma once
// What every library store must answer alike. Each function takes an empty store of any kind,
// fills it and checks it, so that each store's tests run the same table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::test {

namespace store_cases {

using companions::vault::SearchField;
using companions::vault::Store;
using companions::vault::TrackRecord;

inline TrackRecord track(std::string path, std::string title, std::string artist, std::string album,
                         std::string year, std::string genre, std::string comment,
                         std::int64_t durationMs) {
    TrackRecord r;
    r.path = std::move(path);
    r.title = std::move(title);
    r.artist = std::move(artist);
    r.album = std::move(album);
    r.year = std::move(year);
    r.genre = std::move(genre);
    r.comment = std::move(comment);
    r.durationMs = durationMs;
    r.kind = r.path.substr(r.path.rfind('.') + 1);
    r.sizeBytes = 1000 + durationMs % 997;
    r.mtimeNs = 1'700'000'000'000'000'000LL + durationMs;
    return r;
}

// A small library with Cyrillic and Latin texts in mixed case, punctuation inside titles and a
// pair that differs only by path.
inline std::vector<TrackRecord> library() {
    return {
        track("/lib/ru/kino1.mp3", "Группа крови", "КИНО", "Группа крови", "1988", "Рок", "Music",
              285'000),
        track("/lib/ru/kino2.ogg", "Кукушка", "Кино", "Чёрный альбом", "1990", "Рок", "Music",
              401'500),
        track("/lib/ru/elka.wma", "Ёжик в тумане", "ЁЛКА", "", "2011", "Pop", "", 199'999),
        track("/lib/en/queen1.mp3", "Bohemian Rhapsody", "Queen", "A Night at the Opera", "1975",
              "Rock", "classic radio edit", 354'000),
        track("/lib/en/queen2.mp3", "We Will Rock You", "queen", "News of the World", "1977",
              "Rock", "", 122'000),
        track("/lib/en/oasis.mp3", "Rock'n'Roll Star", "Oasis", "Definitely Maybe", "1994",
              "Britpop", "Advert-free", 262'000),
        track("/lib/jingles/id.wav", "Station ID", "", "", "", "Jingle", "jingle", 5'000),
        track("/lib/b/dup.mp3", "Same Song", "Dup", "", "2001", "", "", 60'000),
        track("/lib/a/dup.mp3", "Same Song", "Dup", "", "2001", "", "", 60'000),
        track("/lib/x/untagged.mp3", "", "", "", "", "", "", 0),
    };
}

inline std::vector<std::string> pathsOf(const std::vector<TrackRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) {
        out.push_back(r.path);
    }
    return out;
}

struct SearchCase {
    SearchField field;
    std::string text;
    std::vector<std::string> paths;  // in the order the store must give them
};

}  // namespace store_cases

// The search semantics: each field, prefixes as typed, folding, order, empty texts.
inline void checkStoreSearchCases(companions::vault::Store& store) {
    using namespace store_cases;
    const auto lib = library();
    store.upsert(lib);
    ASSERT_EQ(store.count(), lib.size());

    const std::string kino1 = "/lib/ru/kino1.mp3", kino2 = "/lib/ru/kino2.ogg",
                      elka = "/lib/ru/elka.wma", queen1 = "/lib/en/queen1.mp3",
                      queen2 = "/lib/en/queen2.mp3", oasis = "/lib/en/oasis.mp3",
                      jingle = "/lib/jingles/id.wav", dupA = "/lib/a/dup.mp3",
                      dupB = "/lib/b/dup.mp3";
    const std::vector<SearchCase> cases = {
        // Title: every typed word starts some word of the title, in any order.
        {SearchField::Title, "группа кр", {kino1}},
        {SearchField::Title, "кр группа", {kino1}},
        {SearchField::Title, "г", {kino1}},
        {SearchField::Title, "группа x", {}},
        {SearchField::Title, "hemian", {}},  // inside a word is not a start
        {SearchField::Title, "rock", {oasis, queen2}},
        {SearchField::Title, "n roll", {oasis}},  // the words between apostrophes
        {SearchField::Title, "КУКУШКА", {kino2}},
        {SearchField::Title, "ёж", {elka}},
        {SearchField::Title, "ЁЖИК, в!", {elka}},    // punctuation typed is no word
        {SearchField::Title, "same", {dupA, dupB}},  // equal artist and title: by path
        // Artist: Cyrillic case folding both ways.
        {SearchField::Artist, "кино", {kino1, kino2}},
        {SearchField::Artist, "КИНО", {kino1, kino2}},
        {SearchField::Artist, "ки", {kino1, kino2}},
        {SearchField::Artist, "ёлка", {elka}},
        {SearchField::Artist, "QUEEN", {queen1, queen2}},
        {SearchField::Artist, "кинопоиск", {}},
        // Album, genre, comment.
        {SearchField::Album, "night op", {queen1}},
        {SearchField::Album, "чёрн", {kino2}},
        {SearchField::Album, "крови", {kino1}},
        {SearchField::Genre, "рок", {kino1, kino2}},
        {SearchField::Genre, "ROCK", {queen1, queen2}},
        {SearchField::Genre, "jing", {jingle}},
        {SearchField::Comment, "radio class", {queen1}},
        {SearchField::Comment, "free", {oasis}},
        {SearchField::Comment, "music", {kino1, kino2}},
        // Year: the stored text starts with the typed text (trimmed).
        {SearchField::Year, "197", {queen1, queen2}},
        {SearchField::Year, " 1975 ", {queen1}},
        {SearchField::Year, "19", {oasis, queen1, queen2, kino1, kino2}},
        {SearchField::Year, "975", {}},
        // Time: the duration as the player shows it, "mm:ss".
        {SearchField::Time, "04:45", {kino1}},
        {SearchField::Time, "05:", {queen1}},
        {SearchField::Time, "0", {jingle, dupA, dupB, oasis, queen1, queen2, elka, kino1, kino2}},
        {SearchField::Time, "06:41", {kino2}},  // 401.5 s shows as 06:41
        {SearchField::Time, "??", {}},          // no words: nothing, not the untagged file
        // An empty text, or one without any word, finds nothing in every field.
        {SearchField::Title, "", {}},
        {SearchField::Artist, "   ", {}},
        {SearchField::Comment, "-- !", {}},
        {SearchField::Year, "", {}},
        {SearchField::Time, " ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("field " + std::to_string(static_cast<int>(c.field)) + " text '" + c.text +
                     "'");
        EXPECT_EQ(pathsOf(store.search(c.field, c.text, companions::vault::kMaxResults)), c.paths);
    }

    // Each keystroke narrows the answer.
    std::size_t previous = lib.size() + 1;
    for (const std::string typed : {"к", "ки", "кин", "кино"}) {
        const std::size_t found = store.search(SearchField::Artist, typed, 100).size();
        EXPECT_LE(found, previous) << typed;
        EXPECT_GE(found, 2u) << typed;
        previous = found;
    }
    // A limit keeps the first records of the order.
    EXPECT_EQ(pathsOf(store.search(SearchField::Artist, "кино", 1)),
              std::vector<std::string>{kino1});
    EXPECT_TRUE(store.search(SearchField::Artist, "кино", 0).empty());

    // The record comes back whole.
    const auto found = store.search(SearchField::Title, "bohemian", 10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Bohemian Rhapsody");
    EXPECT_EQ(found[0].artist, "Queen");
    EXPECT_EQ(found[0].album, "A Night at the Opera");
    EXPECT_EQ(found[0].year, "1975");
    EXPECT_EQ(found[0].genre, "Rock");
    EXPECT_EQ(found[0].comment, "classic radio edit");
    EXPECT_EQ(found[0].durationMs, 354'000);
    EXPECT_EQ(found[0].kind, "mp3");
}

// What operators type: е for ё, Latin letters without their accents, ligatures, capitals of
// other scripts, words written without their apostrophes and dots, signs that would be
// wildcards to a database, times without the leading zero, and texts nobody types.
inline void checkStoreTypedQueries(companions::vault::Store& store) {
    using namespace store_cases;
    const std::string yozhik = "/t/yozhik.mp3", elka = "/t/elka.mp3", beyonce = "/t/beyonce.mp3",
                      motorhead = "/t/motorhead.flac", strasse = "/t/strasse.mp3",
                      istanbul = "/t/istanbul.mp3", fine = "/t/fine.mp3", odos = "/t/odos.mp3",
                      ways = "/t/ways.mp3", done = "/t/done.mp3", back = "/t/back.mp3",
                      dont = "/t/dont.mp3", acdc = "/t/acdc.mp3", yod = "/t/yod.mp3";
    store.upsert(std::vector<TrackRecord>{
        track(yozhik, "Ёжик в тумане", "Ёлка", "Ёлки-палки", "2003", "", "", 1'000),
        track(elka, "Прованс", "Елка", "", "2010", "", "", 61'000),
        track(beyonce, "Déjà Vu", "Beyoncé", "B'Day", "2006", "", "", 115'000),
        track(motorhead, "Ace of Spades", "Motörhead", "", "1980", "", "", 600'000),
        track(strasse, "Straße", "Sigur Rós", "", "", "", "", 200'000),
        track(istanbul, "İstanbul", "Zoë Keating", "", "", "", "", 200'000),
        track(fine, "ﬁne day", "Naïve Café", "", "", "", "", 200'000),
        track(odos, "ΟΔΟΣ", "Οδός", "", "", "", "", 200'000),
        track(ways, "Ways", "Ten", "1000 ways", "", "", "", 200'000),
        track(done, "Done", "Hundred", "100%_done", "", "", "", 200'000),
        track(back, "Back", "Slash", "back\\slash live", "", "", "", 200'000),
        track(dont, "Don't Stop", "O'Brien", "", "", "", "", 200'000),
        track(acdc, "T.N.T.", "AC.DC", "", "", "", "", 200'000),
        track(yod, "Йод", "Йод", "", "", "", "", 200'000),
    });
    const std::vector<SearchCase> cases = {
        // ё is е, typed either way, in the text or in the query.
        {SearchField::Title, "ежик", {yozhik}},
        {SearchField::Title, "ЁЖИК", {yozhik}},
        {SearchField::Artist, "елка", {yozhik, elka}},
        {SearchField::Artist, "ЁЛКА", {yozhik, elka}},
        {SearchField::Album, "елки палки", {yozhik}},
        {SearchField::Artist, "иод", {}},  // й is not и
        {SearchField::Artist, "йод", {yod}},
        // Accents, ß, dotted capital I, ligatures and the Greek final sigma.
        {SearchField::Artist, "beyonce", {beyonce}},
        {SearchField::Title, "deja vu", {beyonce}},
        {SearchField::Artist, "motorhead", {motorhead}},
        {SearchField::Artist, "MOTÖRHEAD", {motorhead}},
        {SearchField::Artist, "zoe", {istanbul}},
        {SearchField::Artist, "naive cafe", {fine}},
        {SearchField::Artist, "sigur ros", {strasse}},
        {SearchField::Title, "strasse", {strasse}},
        {SearchField::Title, "STRAßE", {strasse}},
        {SearchField::Title, "istanbul", {istanbul}},
        {SearchField::Title, "İST", {istanbul}},
        {SearchField::Title, "fine", {fine}},
        {SearchField::Title, "οδος", {odos}},
        {SearchField::Artist, "ΟΔΟΣ", {odos}},
        // %, _ and \ are characters like any other, never wildcards.
        {SearchField::Album, "10_", {}},
        {SearchField::Album, "1%", {}},
        {SearchField::Album, "%", {}},
        {SearchField::Album, "_", {}},
        {SearchField::Album, "100%", {done}},
        {SearchField::Album, "100%_d", {done}},
        {SearchField::Album, "done", {done}},
        {SearchField::Album, "1000", {ways}},
        {SearchField::Album, "back\\sl", {back}},
        {SearchField::Album, "k\\s", {}},
        {SearchField::Album, "slash", {back}},
        // An apostrophe or a dot inside a word: found joined and apart.
        {SearchField::Title, "dont", {dont}},
        {SearchField::Title, "don't", {dont}},
        {SearchField::Title, "don t", {dont}},
        {SearchField::Artist, "obrien", {dont}},
        {SearchField::Artist, "o'brien", {dont}},
        {SearchField::Artist, "o brien", {dont}},
        {SearchField::Artist, "acdc", {acdc}},
        {SearchField::Artist, "ac.dc", {acdc}},
        {SearchField::Title, "tnt", {acdc}},
        {SearchField::Title, "t.n.t.", {acdc}},
        {SearchField::Album, "bday", {beyonce}},
        // Times as typed.
        {SearchField::Time, "0:01", {yozhik}},
        {SearchField::Time, "00:01", {yozhik}},
        {SearchField::Time, "1", {beyonce, elka}},
        {SearchField::Time, "1:5", {beyonce}},
        {SearchField::Time, "01:0", {elka}},
        {SearchField::Time, "10", {motorhead}},
        {SearchField::Time, "10:00", {motorhead}},
        // Texts nobody types find nothing, in every store alike and without an error.
        {SearchField::Title, std::string(5000, 'd'), {}},
        {SearchField::Title, "don\xFF", {}},
        {SearchField::Year, "20\xFF", {}},
        {SearchField::Time, "1\xC3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("field " + std::to_string(static_cast<int>(c.field)) + " text '" +
                     c.text.substr(0, 40) + "'");
        EXPECT_EQ(pathsOf(store.search(c.field, c.text, companions::vault::kMaxResults)), c.paths);
    }
}

// Records: replacing drops the old words, removal, folders and what a rescan compares.
inline void checkStoreRecordCases(companions::vault::Store& store) {
    using namespace store_cases;
    using companions::vault::FileStamp;
    store.upsert(library());

    // Folders keep the order they were added in; adding one twice keeps one.
    store.addFolder("/lib/ru");
    store.addFolder("/lib/en");
    store.addFolder("/lib/ru");
    EXPECT_EQ(store.folders(), (std::vector<std::string>{"/lib/ru", "/lib/en"}));

    // Stamps of the files under a folder, and only under it ("/lib/e" is no parent of "/lib/en").
    const auto stamps = store.stampsUnder("/lib/en");
    EXPECT_EQ(stamps.size(), 3u);
    ASSERT_TRUE(stamps.count("/lib/en/queen1.mp3"));
    EXPECT_EQ(stamps.at("/lib/en/queen1.mp3"),
              (FileStamp{1000 + 354'000 % 997, 1'700'000'000'000'000'000LL + 354'000}));
    EXPECT_TRUE(store.stampsUnder("/lib/e").empty());
    EXPECT_EQ(store.stampsUnder("/lib/en/").size(), 3u);

    // A replaced record is found by its new words only.
    TrackRecord changed = library()[3];
    changed.title = "Radio Ga Ga";
    changed.sizeBytes = 42;
    store.upsert(std::span(&changed, 1));
    EXPECT_EQ(store.count(), library().size());
    EXPECT_TRUE(store.search(SearchField::Title, "bohemian", 10).empty());
    EXPECT_EQ(pathsOf(store.search(SearchField::Title, "ga ga", 10)),
              std::vector<std::string>{"/lib/en/queen1.mp3"});
    EXPECT_EQ(store.stampsUnder("/lib/en").at("/lib/en/queen1.mp3").sizeBytes, 42);

    // Loudness is kept with the record and survives nothing else changing.
    store.setLoudness("/lib/en/queen1.mp3", -14.5, -1.25);
    const auto queen = store.find("/lib/en/queen1.mp3");
    ASSERT_TRUE(queen.has_value());
    EXPECT_EQ(queen->title, "Radio Ga Ga");
    EXPECT_DOUBLE_EQ(queen->loudnessLufs.value_or(0), -14.5);
    EXPECT_DOUBLE_EQ(queen->truePeakDbtp.value_or(0), -1.25);
    EXPECT_FALSE(store.find("/lib/en/none.mp3").has_value());

    // Removal by path; paths not stored are no error.
    const std::vector<std::string> gone = {"/lib/en/queen2.mp3", "/lib/en/never.mp3"};
    store.remove(gone);
    EXPECT_FALSE(store.find("/lib/en/queen2.mp3").has_value());
    EXPECT_TRUE(store.search(SearchField::Title, "will rock", 10).empty());

    // Removing a folder drops its files and nothing beside it.
    store.removeFolder("/lib/ru");
    EXPECT_EQ(store.folders(), std::vector<std::string>{"/lib/en"});
    EXPECT_TRUE(store.stampsUnder("/lib/ru").empty());
    EXPECT_TRUE(store.search(SearchField::Artist, "кино", 10).empty());
    EXPECT_TRUE(store.find("/lib/en/oasis.mp3").has_value());

    // Every record, in the search order.
    std::vector<std::string> visited;
    store.forEachTrack([&](const TrackRecord& r) { visited.push_back(r.path); });
    EXPECT_EQ(visited, (std::vector<std::string>{"/lib/x/untagged.mp3", "/lib/jingles/id.wav",
                                                 "/lib/a/dup.mp3", "/lib/b/dup.mp3",
                                                 "/lib/en/oasis.mp3", "/lib/en/queen1.mp3"}));
    EXPECT_EQ(store.count(), visited.size());
}

// The player's shared area holds 15000 results: no search gives more, and those it gives are the
// first of the order.
inline void checkStoreResultCap(companions::vault::Store& store) {
    using namespace store_cases;
    constexpr std::size_t kStored = companions::vault::kMaxResults + 7;
    std::vector<TrackRecord> records;
    records.reserve(kStored);
    for (std::size_t i = 0; i < kStored; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%05zu", kStored - 1 - i);  // stored out of order
        records.push_back(track(std::string("/cap/") + number + ".mp3",
                                std::string("Cap ") + number, "Capper", "", "2000", "", "",
                                1000 + static_cast<std::int64_t>(i)));
    }
    store.upsert(records);
    const auto found = store.search(SearchField::Title, "cap", companions::vault::kMaxResults);
    ASSERT_EQ(found.size(), companions::vault::kMaxResults);
    EXPECT_EQ(found.front().path, "/cap/00000.mp3");
    EXPECT_EQ(found.back().path, "/cap/14999.mp3");
    EXPECT_EQ(store.search(SearchField::Year, "2000", companions::vault::kMaxResults).size(),
              companions::vault::kMaxResults);
}

// Each write moves the library's revision on, as another connection (another program, another
// machine) sees it; reading and a refused write leave it.
inline void checkStoreRevisionCases(companions::vault::Store& store,
                                    companions::vault::Store& other) {
    using namespace store_cases;
    std::uint64_t last = other.revision();
    const auto movedOn = [&](const char* what) {
        const std::uint64_t now = other.revision();
        EXPECT_GT(now, last) << what;
        last = now;
    };
    store.upsert(library());
    movedOn("upsert");
    store.addFolder("/lib/en");
    movedOn("addFolder");
    store.setLoudness("/lib/en/queen1.mp3", -14, -1);
    movedOn("setLoudness");
    const std::vector<std::string> gone = {"/lib/en/queen2.mp3"};
    store.remove(gone);
    movedOn("remove");
    store.removeFolder("/lib/en");
    movedOn("removeFolder");

    (void)store.search(SearchField::Title, "a", 10);
    (void)store.count();
    (void)store.folders();
    EXPECT_EQ(other.revision(), last);
    EXPECT_THROW(store.setLoudness("/lib/none.mp3", -14, -1), companions::vault::StoreError);
    EXPECT_EQ(other.revision(), last) << "a refused write changes nothing";
}

}  // namespace noctiva::test
