// The rules file: what it means and what it refuses.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "companions/rotagen/rotation.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::rotagen {
namespace {

TEST(RotationRules, ReadsSettingsAndClock) {
    const Rotation r = parseRotation(
        "# утро\r\n"
        "name = Утро\r\n"
        "hour = 59:30\r\n"
        "artist-tracks = 5\n"
        "artist-minutes = 40\n"
        "title-hours = 6\n"
        "jingle-every = 3\n"
        "advert-id = ADV\n"
        "jingle-id = Jng\n"
        "\n"
        "jingle\n"
        "music genre=\"Hard Rock\"|Pop year=1980-1999\n"
        "music artist=КИНО title=\"группа крови\"\n"
        "advert comment=Sponsor\n"
        "file \"/srv/news/top of hour.mp3\"\n"
        "music year=1985\n");
    EXPECT_EQ(r.name, "Утро");
    // "59:30" is minutes and seconds: (59 × 60 + 30) × 1000 = 3,570,000 ms.
    EXPECT_EQ(r.hourMs, 3'570'000);
    EXPECT_EQ(r.artistTracks, 5);
    EXPECT_EQ(r.artistMinutes, 40);
    EXPECT_EQ(r.titleHours, 6);
    EXPECT_EQ(r.jingleEvery, 3);
    // Ids are stored lowercased, so "ADV" becomes "adv" and "Jng" becomes "jng".
    EXPECT_EQ(r.advertId, "adv");
    EXPECT_EQ(r.jingleId, "jng");
    ASSERT_EQ(r.clock.size(), 6u);
    EXPECT_EQ(r.clock[0].kind, SlotKind::Jingle);
    EXPECT_EQ(r.clock[0].line, 11);

    // A filter value holds alternatives split by "|", each kept as a list of lowercased words:
    // "Hard Rock"|Pop gives {hard, rock} and {pop}. A year range sets both bounds.
    const TrackFilter& rock = r.clock[1].filter;
    ASSERT_EQ(rock.genres.size(), 2u);
    EXPECT_EQ(rock.genres[0], (std::vector<std::string>{"hard", "rock"}));
    EXPECT_EQ(rock.genres[1], (std::vector<std::string>{"pop"}));
    EXPECT_EQ(rock.yearFrom, 1980);
    EXPECT_EQ(rock.yearTo, 1999);

    // Lowercasing applies to Cyrillic too: КИНО becomes кино.
    EXPECT_EQ(r.clock[2].filter.artists, (std::vector<std::vector<std::string>>{{"кино"}}));
    EXPECT_EQ(r.clock[2].filter.titles,
              (std::vector<std::vector<std::string>>{{"группа", "крови"}}));
    EXPECT_EQ(r.clock[3].kind, SlotKind::Advert);
    EXPECT_EQ(r.clock[3].filter.comments, (std::vector<std::string>{"sponsor"}));
    EXPECT_EQ(r.clock[4].kind, SlotKind::File);
    // Unlike filter words, the quoted path keeps its spaces and case.
    EXPECT_EQ(r.clock[4].path, "/srv/news/top of hour.mp3");
    // A single year sets both bounds to the same value.
    EXPECT_EQ(r.clock[5].filter.yearFrom, 1985);
    EXPECT_EQ(r.clock[5].filter.yearTo, 1985);
}

// With no settings, the hour is 60 minutes (3,600,000 ms) and the artist and jingle counts are 0.
TEST(RotationRules, DefaultsWhenOnlyAClockIsGiven) {
    const Rotation r = parseRotation("music\n");
    EXPECT_EQ(r.hourMs, 3'600'000);
    EXPECT_EQ(r.artistTracks, 0);
    EXPECT_EQ(r.jingleEvery, 0);
    ASSERT_EQ(r.clock.size(), 1u);
}

// A file saved as "UTF-8 with BOM" by a desktop editor: the mark is not part of the first key.
TEST(RotationRules, AByteOrderMarkBeforeTheFirstLineIsAccepted) {
    const Rotation r = parseRotation("\xEF\xBB\xBFname = Ночь\r\nmusic\r\n");
    EXPECT_EQ(r.name, "Ночь");
    ASSERT_EQ(r.clock.size(), 1u);
    // The mark is also skipped when the first line is a clock entry. A setting may come after
    // clock entries.
    const Rotation clockFirst = parseRotation("\xEF\xBB\xBFjingle\njingle-id = JNG\nmusic\n");
    ASSERT_EQ(clockFirst.clock.size(), 2u);
    EXPECT_EQ(clockFirst.clock[0].kind, SlotKind::Jingle);
}

// One table row holds the rules text, the line the error must name (0 for a fault of the whole
// file), and a piece of text the message must contain.
struct BadRules {
    const char* text;
    int line;
    const char* says;
};

class RotationRulesErrors : public ::testing::TestWithParam<BadRules> {};

TEST_P(RotationRulesErrors, NameTheLineAndTheFault) {
    const BadRules& bad = GetParam();
    try {
        parseRotation(bad.text);
        FAIL() << "accepted: " << bad.text;
    } catch (const RulesError& e) {
        EXPECT_EQ(e.line(), bad.line) << e.what();
        const std::string what = e.what();
        // Only an error tied to a line carries the "строка N: " prefix. Errors about the whole
        // file are checked for their text alone.
        if (bad.line > 0) {
            EXPECT_TRUE(what.starts_with("строка " + std::to_string(bad.line) + ": ")) << what;
        }
        EXPECT_NE(what.find(bad.says), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotationRulesErrors,
    ::testing::Values(BadRules{"", 0, "нет ни одной позиции"},
                      BadRules{"# only a comment\nhour = 60\n", 0, "нет ни одной позиции"},
                      BadRules{"music\ncolour = red\n", 2, "неизвестная настройка «colour»"},
                      BadRules{"music\nhour = 60\nhour = 30\n", 3, "уже задана в строке 2"},
                      BadRules{"hour = sixty\nmusic\n", 1, "«sixty»"},
                      BadRules{"hour = 0\nmusic\n", 1, "от 1 до 600"},
                      BadRules{"hour = 59:5\nmusic\n", 1, "мм:сс"},
                      BadRules{"hour = 0:30\nmusic\n", 1, "короче минуты"},
                      BadRules{"artist-tracks = -1\nmusic\n", 1, "от 0 до 1000"},
                      BadRules{"title-hours = 3h\nmusic\n", 1, "«3h»"},
                      BadRules{"music\nmusic mood=calm\n", 2, "неизвестный фильтр «mood»"},
                      BadRules{"music genre\n", 1, "ключ=значение"},
                      BadRules{"music genre=\n", 1, "пустое значение"},
                      BadRules{"music genre=Pop|\n", 1, "пустое значение"},
                      BadRules{"music artist=\"Кино\n", 1, "кавычка не закрыта"},
                      BadRules{"music genre=Pop genre=Rock\n", 1, "задан дважды"},
                      BadRules{"music year=1999-1980\n", 1, "начало позже конца"},
                      BadRules{"music year=80s\n", 1, "«80s»"},
                      BadRules{"music title=\"--\"\n", 1, "ни одного слова"},
                      BadRules{"file\n", 1, "нет пути"},
                      BadRules{"file /a.mp3 extra\n", 1, "лишний текст"},
                      BadRules{"play everything\n", 1, "непонятная строка"},
                      BadRules{"music\n\nadvert\n", 3, "advert-id"},
                      BadRules{"jingle-id = J\nmusic\njingle\nadvert\n", 4, "advert-id"},
                      BadRules{"music\njingle-every = 4\n", 2, "jingle-id"}));

// The sample text must parse by itself, with a clock that is not empty and jingle-every above
// zero.
TEST(RotationRules, SampleRotationIsValidAndCreatedOnce) {
    const Rotation sample = parseRotation(sampleRotationText());
    EXPECT_FALSE(sample.clock.empty());
    EXPECT_GT(sample.jingleEvery, 0);

    test::TempDir home;
    // ensureSampleRotation writes Rotations/Default.rot under the data folder, with exactly the
    // sample text.
    ASSERT_TRUE(ensureSampleRotation(home.path() + "/"));
    const std::string made = home.file("Rotations/Default.rot");
    std::string text;
    ASSERT_TRUE(base::readWholeFile(made, text));
    EXPECT_EQ(text, sampleRotationText());

    // The operator's own edits are never overwritten by a later start.
    ASSERT_TRUE(base::writeFileAtomically(made, "music\n").ok());
    // A second call still succeeds and leaves the existing file as it is.
    ASSERT_TRUE(ensureSampleRotation(home.path() + "/"));
    ASSERT_TRUE(base::readWholeFile(made, text));
    EXPECT_EQ(text, "music\n");
}

}  // namespace
}  // namespace noctiva::companions::rotagen
