// The schedule's date and time texts: written in the desktop's forms, read back under any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/schedule.hpp"
#include "automation/schedule_texts.hpp"
#include "config/schedule_file.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::automation {
namespace {

// The desktop forms of a few locales, as the desktop reports them (with the time-zone field).
struct Desktop {
    const char* name;
    ScheduleFormats formats;
};

// The order is relied on by the tests below: index 0 is ru, 1 is en_US and 3 is en_GB, and the
// expected texts in the round-trip test follow the same order.
std::vector<Desktop> Desktops() {
    return {
        {"ru", ScheduleFormats::FromDesktop("dd.MM.yyyy", "H:mm:ss t", "AM", "PM")},
        {"en_US", ScheduleFormats::FromDesktop("M/d/yy", "h:mm:ss AP t", "AM", "PM")},
        {"de", ScheduleFormats::FromDesktop("dd.MM.yy", "HH:mm:ss t", "AM", "PM")},
        {"en_GB", ScheduleFormats::FromDesktop("dd/MM/yyyy", "HH:mm:ss t", "am", "pm")},
        {"sv", ScheduleFormats::FromDesktop("yyyy-MM-dd", "HH:mm:ss t", "fm", "em")},
    };
}

// FromDesktop drops the time-zone field ("t" or "tttt") wherever it stands, keeps a literal after
// removing its quotes, and keeps the narrow no-break space before the am/pm field. A form it
// cannot use is replaced by dd.MM.yyyy or H:mm:ss. In the last case the date d.M is replaced too,
// and so is the 12-hour h:mm:ss, which has no am/pm field.
TEST(ScheduleTexts, TheDesktopFormsAreTakenWithoutTheZoneOrReplacedWhenUnreadable) {
    struct Case {
        const char* date;
        const char* time;
        const char* wantDate;
        const char* wantTime;
    };
    const Case cases[] = {
        {"dd.MM.yyyy", "H:mm:ss t", "dd.MM.yyyy", "H:mm:ss"},
        {"M/d/yy", "h:mm:ss\u202fAP t", "M/d/yy", "h:mm:ss\u202fAP"},
        {"yyyy'г.' d.M", "tttt HH:mm:ss", "yyyyг. d.M", "HH:mm:ss"},
        // Names, no seconds, no am/pm with a 12-hour clock: the neutral forms instead.
        {"dddd, d MMMM yyyy", "HH:mm", "dd.MM.yyyy", "H:mm:ss"},
        {"d.M", "h:mm:ss", "dd.MM.yyyy", "H:mm:ss"},
    };
    for (const Case& c : cases) {
        const ScheduleFormats f = ScheduleFormats::FromDesktop(c.date, c.time, "AM", "PM");
        // The streamed input form names the failing case in the test output.
        EXPECT_EQ(f.date, c.wantDate) << c.date;
        EXPECT_EQ(f.time, c.wantTime) << c.time;
    }
}

TEST(ScheduleTexts, EachDesktopWritesItsFormAndReadsEveryOthers) {
    // Day 13 is past 12, so a month-first and a day-first reading cannot agree by chance, and hour
    // 15 makes the 12-hour desktop write PM. The second time, 0:30 on January 31, covers the
    // midnight hour on a 12-hour clock.
    const base::LocalTime when{2026, 12, 13, 15, 4, 5, 0, 0};
    const base::LocalTime morning{2027, 1, 31, 0, 30, 0, 0, 0};
    const std::vector<Desktop> desktops = Desktops();
    const std::vector<std::string> wantDates = {"13.12.2026", "12/13/26", "13.12.26", "13/12/2026",
                                                "2026-12-13"};
    // Only en_US writes a 12-hour time, so 15:04:05 becomes 3:04:05 PM there.
    const std::vector<std::string> wantTimes = {"15:04:05", "3:04:05 PM", "15:04:05", "15:04:05",
                                                "15:04:05"};
    for (std::size_t w = 0; w < desktops.size(); ++w) {
        const ScheduleFormats& writer = desktops[w].formats;
        EXPECT_EQ(ScheduleDateText(when, writer), wantDates[w]) << desktops[w].name;
        EXPECT_EQ(ScheduleTimeText(when, writer), wantTimes[w]) << desktops[w].name;
        for (const Desktop& reader : desktops) {
            for (const base::LocalTime& t : {when, morning}) {
                // Every reader, including one with different forms, must parse every writer's
                // text. For en_US, "12/13/26" has to come back as 2026 under the ru or sv forms.
                const auto date = ParseScheduleDate(ScheduleDateText(t, writer), reader.formats);
                const auto time = ParseScheduleTime(ScheduleTimeText(t, writer), reader.formats);
                ASSERT_TRUE(date && time) << desktops[w].name << " read by " << reader.name;
                // The date parses to a whole day number and the time to a fraction of a day. Their
                // sum must equal DayNumber of the original moment.
                EXPECT_DOUBLE_EQ(*date + *time, DayNumber(t))
                    << desktops[w].name << " read by " << reader.name;
            }
        }
    }
}

TEST(ScheduleTexts, AmbiguousOrBrokenTextsAreNoDateOrTime) {
    const std::vector<Desktop> desktops = Desktops();
    const ScheduleFormats& ru = desktops[0].formats;
    const ScheduleFormats& us = desktops[1].formats;
    const ScheduleFormats& gb = desktops[3].formats;
    // 01/02/2027 is January 2 in one order and February 1 in the other: only the desktop that
    // writes slashes may say which.
    EXPECT_FALSE(ParseScheduleDate("01/02/2027", ru));
    // Month-first: January 2, the same day as ru "02.01.2027".
    EXPECT_EQ(ParseScheduleDate("01/02/2027", us), ParseScheduleDate("02.01.2027", ru));
    EXPECT_EQ(ParseScheduleDate("01/02/2027", gb), ParseScheduleDate("01.02.2027", ru));
    // Here both orders give February 2, so even ru accepts the slashes.
    EXPECT_EQ(ParseScheduleDate("02/02/2027", ru), ParseScheduleDate("02.02.2027", ru));
    // Rejected in turn: an empty text, February 31, February 29 in the non-leap year 2027, month
    // 13, a three-digit year, a trailing character, dashes in a non-year-first order, and a word.
    for (const char* date : {"", "31.02.2026", "29.02.2027", "13.13.2026", "1.2.203", "12.12.2026x",
                             "12-12-2026", "сегодня"}) {
        EXPECT_FALSE(ParseScheduleDate(date, us)) << date;
    }
    EXPECT_TRUE(ParseScheduleDate("29.02.2028", us));
    // Rejected in turn: hour 24, minute 60, hour 13 with PM, hour 0 with AM, a trailing word, an
    // hour alone, and four fields.
    for (const char* time : {"", "24:00:00", "12:60:00", "13:00:00 PM", "0:10:00 AM", "15:00:00 x",
                             "15", "15:00:00:00"}) {
        EXPECT_FALSE(ParseScheduleTime(time, ru)) << time;
    }
    struct Case {
        const char* text;
        double seconds;
    };
    // The ru forms have no am/pm, yet am/pm is read in either case. For example, 12 AM is 0 s,
    // 12:30 pm is 12.5 h = 45000 s, and 1:02 PM is 13·3600 + 120 = 46920 s. Seconds are optional
    // (9:05 is 32700 s) and surrounding spaces are trimmed.
    for (const Case c : {Case{"12:00:00 AM", 0}, Case{"12:30:00 pm", 45000}, Case{"1:02 PM", 46920},
                         Case{"9:05", 32700}, Case{" 09:05:01 ", 32701}}) {
        const auto time = ParseScheduleTime(c.text, ru);
        ASSERT_TRUE(time) << c.text;
        // The parsed time is a fraction of a day, so multiplying by 86400 gives seconds.
        EXPECT_NEAR(*time * 86400.0, c.seconds, 1e-6) << c.text;
    }
}

TEST(ScheduleTexts, DayNumbersGoBackToTheirCalendarDates) {
    for (const base::LocalTime t : {base::LocalTime{1900, 3, 1, 0, 0, 0, 0, 0},
                                    base::LocalTime{2028, 2, 29, 23, 59, 59, 0, 0},
                                    base::LocalTime{2026, 12, 31, 12, 0, 1, 0, 0}}) {
        // The result is compared through the default-form texts, so it only has to match to the
        // second.
        const base::LocalTime back = LocalTimeOfDayNumber(DayNumber(t));
        EXPECT_EQ(ScheduleDateText(back) + " " + ScheduleTimeText(back),
                  ScheduleDateText(t) + " " + ScheduleTimeText(t));
    }
}

TEST(ScheduleTexts, AFileWrittenUnderOneDesktopFiresUnderAnother) {
    const std::vector<Desktop> desktops = Desktops();
    test::TempDir dir;
    test::RecordingMessages messages;
    // Far more rows than the old table held; the last one is the one that falls due.
    Schedule written;
    written.Formats = desktops[1].formats;
    for (int i = 0; i < 300; ++i) {
        // Days past the 12th: in a month-first date they cannot be taken for months.
        const base::LocalTime t{2027, 1 + i % 12, 13 + i % 16, 10, i % 60, 0, 0, 0};
        written.Rows.push_back({ScheduleDateText(t, written.Formats),
                                ScheduleTimeText(t, written.Formats), "/" + std::to_string(i)});
    }
    const base::LocalTime due{2026, 12, 13, 15, 0, 0, 0, 0};
    written.Rows.push_back({ScheduleDateText(due, written.Formats),
                            ScheduleTimeText(due, written.Formats), "/due.m3u"});
    // The file holds the en_US texts, for example "12/13/26" and "3:00:00 PM".
    ASSERT_TRUE(config::SaveSchedule(dir.file("s.sdl"), written.Rows, messages));

    Schedule read;
    // The rows are read back under the ru forms, which have neither slashes nor am/pm.
    read.Formats = desktops[0].formats;
    read.UseDate = true;
    ASSERT_TRUE(config::LoadSchedule(dir.file("s.sdl"), read.Rows));
    ASSERT_EQ(read.Rows.size(), 301u);
    // An empty result here means none of the 301 rows' texts gave trouble when read under ru.
    EXPECT_TRUE(read.RebuildDueTimes().empty());
    // One second before the due time nothing fires.
    EXPECT_FALSE(read.Tick(base::LocalTime{2026, 12, 13, 14, 59, 59, 0, 0}));
    const auto fired = read.Tick(due);
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->PlaylistPath, "/due.m3u");
    // The row that fired is taken out of the schedule: 301 rows become 300.
    EXPECT_EQ(read.Rows.size(), 300u);
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
}  // namespace noctiva::automation
