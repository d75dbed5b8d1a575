// Generation over a library made in memory: clock order, hour lengths, separations, jingles
// between music, relaxation when the library cannot meet a rule, and determinism.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "companions/rotagen/generator.hpp"
#include "companions/rotagen/text_fold.hpp"
#include "generated_library.hpp"

namespace noctiva::companions::rotagen {
namespace {

constexpr std::int64_t kMinute = 60'000;

const char* const kDayRules =
    "hour = 60\n"
    "artist-tracks = 8\n"
    "artist-minutes = 45\n"
    "title-hours = 8\n"
    "jingle-every = 3\n"
    "advert-id = ADV\n"
    "jingle-id = JNG\n"
    "jingle\n"
    "music genre=Rock|Pop\n"
    "music\n"
    "advert\n"
    "advert\n"
    "music year=1980-1999\n"
    "music\n"
    "music genre=Jazz\n"
    "advert\n"
    "music\n";

bool anyLogHas(const GeneratedList& list, const std::string& text) {
    return std::any_of(list.log.begin(), list.log.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(Generator, DayFromThreeThousandTracksKeepsEveryRule) {
    const auto library = test::generatedLibrary();
    ASSERT_GT(library.size(), 3000u);
    const Rotation rules = parseRotation(kDayRules);
    const GeneratedList list = generateList(rules, library, {.hours = 24, .seed = 42});

    // The library is large enough: nothing had to be bent.
    EXPECT_TRUE(list.log.empty()) << list.log.front();
    ASSERT_EQ(list.hours.size(), 24u);

    std::int64_t expectedStart = 0;
    std::size_t expectedFirst = 0;
    for (std::size_t h = 0; h < list.hours.size(); ++h) {
        const PlannedHour& hour = list.hours[h];
        SCOPED_TRACE("hour " + std::to_string(h) + " starting at " + std::to_string(hour.startMs));
        EXPECT_EQ(hour.startMs, expectedStart);
        expectedStart += hour.lengthMs;
        // The hours follow one another over the items, none left out or counted twice.
        EXPECT_EQ(hour.first, expectedFirst);
        expectedFirst = hour.first + hour.count;
        ASSERT_GT(hour.count, 0u);

        // Within one track of the target: the hour closes on the track nearest to it.
        std::int64_t longest = 0;
        std::int64_t sum = 0;
        for (std::size_t i = hour.first; i < hour.first + hour.count; ++i) {
            // Every item knows the hour it was planned in.
            EXPECT_EQ(list.items[i].hour, static_cast<int>(h)) << "item " << i;
            longest = std::max(longest, list.items[i].durationMs);
            sum += list.items[i].durationMs;
        }
        EXPECT_EQ(sum, hour.lengthMs);
        EXPECT_LE(std::abs(hour.lengthMs - rules.hourMs), longest);

        // Leaving out the jingles put between music, the hour follows the clock from its top.
        std::size_t slot = 0;
        for (std::size_t i = hour.first; i < hour.first + hour.count; ++i) {
            const PlannedItem& item = list.items[i];
            if (item.betweenMusic) {
                continue;
            }
            // The clock's jingle gives way when a jingle has just played.
            if (rules.clock[slot].kind == SlotKind::Jingle && item.kind != SlotKind::Jingle &&
                i > 0 && list.items[i - 1].kind == SlotKind::Jingle) {
                slot = (slot + 1) % rules.clock.size();
            }
            EXPECT_EQ(item.kind, rules.clock[slot].kind) << "item " << i << " " << item.path;
            slot = (slot + 1) % rules.clock.size();
        }
    }

    EXPECT_EQ(expectedFirst, list.items.size());

    std::map<std::string, std::pair<std::int64_t, std::int64_t>> artistLast;  // ordinal, start
    std::map<std::string, std::int64_t> titleLast;
    std::int64_t ordinal = 0;
    int musicSinceJingle = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const PlannedItem& item = list.items[i];
        const auto& record = library[item.track];
        ASSERT_NE(item.track, kNoTrack);
        EXPECT_EQ(item.path, record.path);
        if (i > 0) {
            EXPECT_EQ(item.startMs, list.items[i - 1].startMs + list.items[i - 1].durationMs);
        }
        switch (item.kind) {
            case SlotKind::Advert:
                EXPECT_EQ(record.comment, "adv 2026") << item.path;
                break;
            case SlotKind::Jingle:
                EXPECT_EQ(record.comment, "Station JNG") << item.path;
                EXPECT_FALSE(i > 0 && list.items[i - 1].kind == SlotKind::Jingle)
                    << "two jingles in a row at " << i;
                musicSinceJingle = 0;
                break;
            case SlotKind::Music: {
                EXPECT_TRUE(record.comment.empty()) << item.path;
                EXPECT_LT(musicSinceJingle, 3) << "no jingle after three music tracks at " << i;
                ++musicSinceJingle;
                if (const auto it = artistLast.find(record.artist); it != artistLast.end()) {
                    EXPECT_GT(ordinal - it->second.first, 8) << record.artist << " at " << i;
                    EXPECT_GE(item.startMs - it->second.second, 45 * kMinute) << record.artist;
                }
                const std::string song = record.artist + " - " + record.title;
                if (const auto it = titleLast.find(song); it != titleLast.end()) {
                    EXPECT_GE(item.startMs - it->second, kMinute * 8 * 60) << song;
                }
                artistLast[record.artist] = {ordinal, item.startMs};
                titleLast[song] = item.startMs;
                ++ordinal;
                break;
            }
            case SlotKind::File:
                ADD_FAILURE() << "no file slot in this clock";
                break;
        }
    }

    // The slot filters hold: the clock's second slot takes only Rock or Pop (Hard Rock too).
    const PlannedItem& rockSlot = list.items[list.hours[5].first + 1];
    const std::string genre = library[rockSlot.track].genre;
    EXPECT_TRUE(genre == "Rock" || genre == "Pop" || genre == "Hard Rock") << genre;
}

TEST(Generator, SameSeedSameListOtherSeedOtherList) {
    const auto library = test::generatedLibrary({.artists = 60, .songsPerArtist = 8});
    const Rotation rules = parseRotation(kDayRules);
    auto paths = [&](std::uint64_t seed) {
        std::vector<std::string> out;
        for (const auto& item : generateList(rules, library, {.hours = 6, .seed = seed}).items) {
            out.push_back(item.path);
        }
        return out;
    };
    const auto first = paths(7);
    EXPECT_EQ(first, paths(7));
    EXPECT_NE(first, paths(8));
}

TEST(Generator, SmallLibraryRelaxesSeparationStepByStepAndSaysSo) {
    // Three artists with two songs each cannot keep an artist away for five tracks or a song
    // for six hours.
    const auto library =
        test::generatedLibrary({.artists = 3, .songsPerArtist = 2, .adverts = 0, .jingles = 0});
    const Rotation rules = parseRotation(
        "hour = 30\nartist-tracks = 5\nartist-minutes = 20\ntitle-hours = 6\nmusic\n");
    const GeneratedList list = generateList(rules, library, {.hours = 2, .seed = 3});

    ASSERT_EQ(list.hours.size(), 2u);
    for (const auto& hour : list.hours) {
        EXPECT_LE(std::abs(hour.lengthMs - rules.hourMs), 300'000);
    }
    ASSERT_FALSE(list.log.empty());
    EXPECT_TRUE(anyLogHas(list, "разнесение ослаблено до 75 %") ||
                anyLogHas(list, "разнесение ослаблено до 50 %"))
        << list.log.front();
    EXPECT_TRUE(list.log.front().starts_with("час 1, ")) << list.log.front();
    // Relaxed as far as this library needs, the same artist still never plays twice in a row.
    EXPECT_TRUE(anyLogHas(list, "кроме повтора той же песни или исполнителя подряд"));
    EXPECT_FALSE(anyLogHas(list, "снято полностью"));
    for (std::size_t i = 1; i < list.items.size(); ++i) {
        EXPECT_NE(library[list.items[i].track].artist, library[list.items[i - 1].track].artist)
            << i;
    }
}

TEST(Generator, OneArtistPoolDropsSeparationAltogetherOnceAndSaysSo) {
    const auto library =
        test::generatedLibrary({.artists = 4, .songsPerArtist = 3, .adverts = 0, .jingles = 0});
    const Rotation rules =
        parseRotation("hour = 30\nartist-tracks = 3\ntitle-hours = 2\nmusic artist=\"Artist 2\"\n");
    const GeneratedList list = generateList(rules, library, {.hours = 2, .seed = 5});
    ASSERT_FALSE(list.items.empty());
    for (const auto& item : list.items) {
        EXPECT_EQ(library[item.track].artist, "Artist 2");
    }
    // Said when the slot's relaxation changes, not again at every pick.
    EXPECT_TRUE(anyLogHas(list, "снято полностью"));
    EXPECT_LT(list.log.size(), list.items.size() / 2);
    EXPECT_TRUE(anyLogHas(list, "«music artist=\"Artist 2\"» (строка 4)"));
}

TEST(Generator, EmptyFiltersAreLoggedOnceAndNeverLoop) {
    const auto library =
        test::generatedLibrary({.artists = 20, .songsPerArtist = 5, .adverts = 0, .jingles = 0});
    {
        // No adverts in the library: the advert slot is skipped, music still fills the hour.
        const Rotation rules = parseRotation("advert-id = ADV\nmusic\nadvert\nmusic genre=Polka\n");
        const GeneratedList list = generateList(rules, library, {.hours = 3, .seed = 1});
        EXPECT_EQ(std::count_if(
                      list.log.begin(), list.log.end(),
                      [](const std::string& l) { return l.find("«advert»") != std::string::npos; }),
                  1);
        EXPECT_TRUE(anyLogHas(list, "«music genre=Polka» (строка 4)"));
        for (const auto& hour : list.hours) {
            EXPECT_LE(std::abs(hour.lengthMs - rules.hourMs), 300'000);
        }
    }
    {
        // Nothing at all can be found: every hour ends empty instead of spinning.
        const Rotation rules =
            parseRotation("jingle-id = JNG\njingle-every = 2\nmusic genre=Polka\njingle\n");
        const GeneratedList list = generateList(rules, library, {.hours = 24, .seed = 1});
        ASSERT_EQ(list.hours.size(), 24u);
        EXPECT_TRUE(list.items.empty());
        EXPECT_TRUE(anyLogHas(list, "час не заполнен"));
    }
}

TEST(Generator, FixedFileTakesItsLengthFromTheLibraryOrIsLoggedWithoutOne) {
    const auto library =
        test::generatedLibrary({.artists = 20, .songsPerArtist = 5, .adverts = 0, .jingles = 0});
    const Rotation rules = parseRotation("file /music/3/1.mp3\nmusic\nfile /news/now.mp3\nmusic\n");
    const GeneratedList list = generateList(rules, library, {.hours = 2, .seed = 9});
    ASSERT_GE(list.items.size(), 4u);
    EXPECT_EQ(list.items[0].kind, SlotKind::File);
    EXPECT_EQ(list.items[0].durationMs, library[16].durationMs);
    EXPECT_EQ(list.items[0].artist, "Artist 3");
    EXPECT_EQ(list.items[2].path, "/news/now.mp3");
    EXPECT_EQ(list.items[2].durationMs, 0);
    EXPECT_TRUE(anyLogHas(list, "«/news/now.mp3» (строка 3) нет в базе"));
    // The second hour starts again at the top of the clock.
    EXPECT_EQ(list.items[list.hours[1].first].path, "/music/3/1.mp3");
}

TEST(TextFold, FoldsLatinAndCyrillicAndMatchesWordStarts) {
    EXPECT_EQ(foldCase("ЁЖИК Hard ROCK ё"), "ежик hard rock е");
    EXPECT_EQ(foldedWords("AC/DC — Back in Black!"),
              (std::vector<std::string>{"ac", "dc", "back", "in", "black"}));
    const auto words = foldedWords("Группа Крови");
    EXPECT_TRUE(wordsStartWith(words, foldedWords("кров гр")));
    EXPECT_FALSE(wordsStartWith(words, foldedWords("руппа")));
    EXPECT_FALSE(wordsStartWith(words, {}));

    const std::string text = foldedWordText("  AC/DC — Back in Black!");
    EXPECT_EQ(text, "ac dc back in black");
    EXPECT_TRUE(wordTextHasWordStart(text, "bla"));
    EXPECT_TRUE(wordTextHasWordStart(text, "ac"));
    EXPECT_FALSE(wordTextHasWordStart(text, "lack"));  // found, but inside a word
}

}  // namespace
}  // namespace noctiva::companions::rotagen
