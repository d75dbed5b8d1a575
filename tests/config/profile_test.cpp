/*
 * Checks how a Profile is saved to and loaded from an IniFile. The helpers build a profile with
 * every value changed and compare two profiles field by field, and the tests run the full path:
 * writeProfile, then IniFile::text, then IniFile::parse, then readProfile. The tests pin down the
 * section and key order, the hex encoding of binary records, and what readProfile does with
 * missing, partial and empty values. They also list each message profileDamage gives for damaged
 * input.
 */
#include "config/profile.hpp"

#include <cstring>

#include <gtest/gtest.h>

namespace noctiva::config {
namespace {

// Compares the records as raw memory, so float fields must match bit for bit (0.0f and -0.0f count
// as different).
template <typename Record>
bool sameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// A profile where every value differs from its default.
Profile everyKeySet() {
    // Starts from the defaults so any field left out here still has a value that writeProfile can
    // write.
    Profile p = defaultProfile("/data/");
    p.ExplorerPath = "/home/radio/Музыка";
    p.Font = {"DejaVu Sans", 11, 0x00FF8000, 6};
    p.NotesFont = {"Liberation Mono", 9, 0x123456, 16};
    for (int i = 0; i < 10; ++i) {
        // Gives gains -5 to 4, so every slot differs from the zero default.
        p.Equalizer.Gains[i] = i - 5;
    }
    p.Equalizer.On = false;
    p.Equalizer.LastPreset = "Рок";
    p.Reverb = {{-1.5f, -10.f, 1200.f, 0.25f}, true, "Hall"};
    p.Flanger = {{50.f, 80.f, -40.f, 0.5f, 1, 2.f, 3}, true, "Jet"};
    p.Echo = {{40.f, 30.f, 250.f, 333.f, -1}, true, "Slap"};
    p.Gargle = {{20u, 1u}, true, "Buzz"};
    p.CompressorGain = -12;
    p.Crossfade.Settings.Music = {2.5f, 1.5f, 1, 1, {0, 0}};
    p.Crossfade.Settings.Advert = {0.f, 3.f, 0, 1, {0, 0}};
    p.Crossfade.Settings.Jingle = {1.f, 0.f, 1, 0, {0, 0}};
    p.Crossfade.LastPreset = "Мягкий";
    for (int i = 0; i < 9; ++i) {
        p.JinglePaths[i] = "/jingles/" + std::to_string(i + 1) + ".mp3";
    }
    p.QuietDetection = {true, 45, 3, "/lists/авария.m3u"};
    p.Options.PlaylistCenter = true;
    p.Options.Report = false;
    p.Options.DefVault = "/db/other.dfs";
    p.Options.ID_A = "advert";
    p.Options.ID_J = "jingle";
    p.Options.TimeShowType = 2;
    p.Options.JinglVolume = 55;
    p.Options.NotesReadTag = false;
    p.Options.Break1 = true;
    p.Options.AutoupdateTag = true;
    p.TimeTable = {true, true, true};
    p.Loudness = {true, -23};
    return p;
}

// Checks each field on its own, so a failure names the field. Binary records are compared with
// sameBytes, to match how they are stored.
void expectSame(const Profile& a, const Profile& b) {
    EXPECT_EQ(a.ExplorerPath, b.ExplorerPath);
    // A pointer to member runs the same four checks on both font blocks.
    for (FontSettings Profile::*f : {&Profile::Font, &Profile::NotesFont}) {
        EXPECT_EQ((a.*f).Name, (b.*f).Name);
        EXPECT_EQ((a.*f).Size, (b.*f).Size);
        EXPECT_EQ((a.*f).Color, (b.*f).Color);
        EXPECT_EQ((a.*f).Style, (b.*f).Style);
    }
    EXPECT_EQ(a.Equalizer.Gains, b.Equalizer.Gains);
    EXPECT_EQ(a.Equalizer.On, b.Equalizer.On);
    EXPECT_EQ(a.Equalizer.LastPreset, b.Equalizer.LastPreset);
    EXPECT_TRUE(sameBytes(a.Reverb.Settings, b.Reverb.Settings));
    EXPECT_TRUE(sameBytes(a.Flanger.Settings, b.Flanger.Settings));
    EXPECT_TRUE(sameBytes(a.Echo.Settings, b.Echo.Settings));
    EXPECT_TRUE(sameBytes(a.Gargle.Settings, b.Gargle.Settings));
    EXPECT_EQ(a.Reverb.On, b.Reverb.On);
    EXPECT_EQ(a.Flanger.On, b.Flanger.On);
    EXPECT_EQ(a.Echo.On, b.Echo.On);
    EXPECT_EQ(a.Gargle.On, b.Gargle.On);
    EXPECT_EQ(a.Reverb.LastPreset, b.Reverb.LastPreset);
    EXPECT_EQ(a.Flanger.LastPreset, b.Flanger.LastPreset);
    EXPECT_EQ(a.Echo.LastPreset, b.Echo.LastPreset);
    EXPECT_EQ(a.Gargle.LastPreset, b.Gargle.LastPreset);
    EXPECT_EQ(a.CompressorGain, b.CompressorGain);
    EXPECT_TRUE(sameBytes(a.Crossfade.Settings, b.Crossfade.Settings));
    EXPECT_EQ(a.Crossfade.LastPreset, b.Crossfade.LastPreset);
    EXPECT_EQ(a.JinglePaths, b.JinglePaths);
    EXPECT_EQ(a.QuietDetection.On, b.QuietDetection.On);
    EXPECT_EQ(a.QuietDetection.Interval, b.QuietDetection.Interval);
    EXPECT_EQ(a.QuietDetection.Action, b.QuietDetection.Action);
    EXPECT_EQ(a.QuietDetection.List, b.QuietDetection.List);
    EXPECT_EQ(a.Options.PlaylistCenter, b.Options.PlaylistCenter);
    EXPECT_EQ(a.Options.Report, b.Options.Report);
    EXPECT_EQ(a.Options.DefVault, b.Options.DefVault);
    EXPECT_EQ(a.Options.ID_A, b.Options.ID_A);
    EXPECT_EQ(a.Options.ID_J, b.Options.ID_J);
    EXPECT_EQ(a.Options.TimeShowType, b.Options.TimeShowType);
    EXPECT_EQ(a.Options.JinglVolume, b.Options.JinglVolume);
    EXPECT_EQ(a.Options.NotesReadTag, b.Options.NotesReadTag);
    EXPECT_EQ(a.Options.Break1, b.Options.Break1);
    EXPECT_EQ(a.Options.AutoupdateTag, b.Options.AutoupdateTag);
    EXPECT_EQ(a.TimeTable.ScheduleState, b.TimeTable.ScheduleState);
    EXPECT_EQ(a.TimeTable.StartImmediately, b.TimeTable.StartImmediately);
    EXPECT_EQ(a.TimeTable.UseDate, b.TimeTable.UseDate);
    EXPECT_EQ(a.Loudness.Enabled, b.Loudness.Enabled);
    EXPECT_EQ(a.Loudness.Target, b.Loudness.Target);
}

TEST(Profile, EveryKeyRoundTrips) {
    const Profile saved = everyKeySet();
    IniFile ini;
    // Writes everything to text and parses it back, so the check covers the serialised form and
    // not only the in-memory IniFile.
    writeProfile(saved, ini);
    // The target starts at the defaults. A key that was not written therefore shows up as a
    // mismatch, because everyKeySet changes every value.
    Profile loaded = defaultProfile("/data/");
    readProfile(IniFile::parse(ini.text()), "/data/", loaded);
    expectSame(saved, loaded);
}

TEST(Profile, IsWrittenInTheStoredOrder) {
    IniFile ini;
    writeProfile(defaultProfile("/data/"), ini);
    EXPECT_EQ(
        ini.sectionNames(),
        (std::vector<std::string>{"Explorer", "Font", "NotesFont", "Equalizer", "Reverb", "Flanger",
                                  "Echo", "Gargle", "Compressor", "Crossfade", "Jingles",
                                  "QuietDetection", "Options", "TimeTable", "Loudness"}));
    // Default levelling values, which MissingKeysTakeTheirDefaults also expects for an older
    // profile.
    EXPECT_EQ(ini.value("Loudness", "Enabled"), "0");
    EXPECT_EQ(ini.value("Loudness", "Target"), "-16");
    EXPECT_EQ(ini.keyNames("Font"), (std::vector<std::string>{"Name", "Size", "Color", "Style"}));
    EXPECT_EQ(ini.keyNames("Echo"), (std::vector<std::string>{"Settings", "On", "LastPreset"}));
    EXPECT_EQ(ini.keyNames("Jingles").size(), 9u);
    EXPECT_EQ(ini.keyNames("Jingles")[8], "Path9");
    EXPECT_EQ(ini.keyNames("TimeTable"),
              (std::vector<std::string>{"ScheduleState", "StartImmediately", "UseDate"}));
    // Ten keys, one for each Options field that everyKeySet sets.
    EXPECT_EQ(ini.keyNames("Options").size(), 10u);
    // Binary values are upper-case hex of the records' bytes.
    EXPECT_EQ(ini.value("Equalizer", "Settings"), std::string(80, '0'));
    // Two hex digits per byte: 72 digits is a 36-byte crossfade record, 56 a 28-byte flanger
    // record and 16 an 8-byte gargle record.
    EXPECT_EQ(ini.value("Crossfade", "Settings")->size(), 72u);
    EXPECT_EQ(ini.value("Flanger", "Settings")->size(), 56u);
    EXPECT_EQ(ini.value("Gargle", "Settings")->size(), 16u);
}

TEST(Profile, MissingKeysTakeTheirDefaults) {
    Profile p = everyKeySet();
    const Profile before = p;
    // Only one key is present. Every other field shows what readProfile does when its key is
    // missing.
    readProfile(IniFile::parse("[Options]\r\nReport=0\r\n"), "/data/", p);
    EXPECT_FALSE(p.Options.Report);
    // Equaliser and crossfade fall to zero, the equaliser switch to on.
    EXPECT_EQ(p.Equalizer.Gains, EqGains{});
    EXPECT_TRUE(p.Equalizer.On);
    EXPECT_EQ(p.Equalizer.LastPreset, "Default");
    EXPECT_TRUE(sameBytes(p.Crossfade.Settings, CrossfadeSettings{}));
    EXPECT_EQ(p.Crossfade.LastPreset, "Default");
    // The effect records and what the controls hold stay as they were.
    EXPECT_TRUE(sameBytes(p.Reverb.Settings, before.Reverb.Settings));
    EXPECT_TRUE(sameBytes(p.Flanger.Settings, before.Flanger.Settings));
    EXPECT_TRUE(sameBytes(p.Echo.Settings, before.Echo.Settings));
    EXPECT_TRUE(sameBytes(p.Gargle.Settings, before.Gargle.Settings));
    EXPECT_EQ(p.ExplorerPath, before.ExplorerPath);
    EXPECT_EQ(p.Font.Name, before.Font.Name);
    EXPECT_EQ(p.Font.Size, before.Font.Size);
    // Switches, numbers and texts take the table's values.
    EXPECT_FALSE(p.Reverb.On);
    EXPECT_EQ(p.Reverb.LastPreset, "");
    EXPECT_EQ(p.CompressorGain, 0);
    EXPECT_EQ(p.JinglePaths[0], "");
    EXPECT_EQ(p.QuietDetection.Interval, 120);
    EXPECT_EQ(p.QuietDetection.Action, 1);
    // The default vault path is built from the data folder passed to readProfile.
    EXPECT_EQ(p.Options.DefVault, "/data/Database/Vault.dfs");
    EXPECT_EQ(p.Options.ID_A, "реклама");
    EXPECT_EQ(p.Options.ID_J, "джингл");
    EXPECT_EQ(p.Options.JinglVolume, 100);
    EXPECT_TRUE(p.Options.NotesReadTag);
    EXPECT_FALSE(p.TimeTable.ScheduleState);
    // A profile saved before levelling existed loads with it off at the usual target.
    EXPECT_FALSE(p.Loudness.Enabled);
    EXPECT_EQ(p.Loudness.Target, -16);
}

TEST(Profile, FontStylesAreAddedAndShortRecordsFillTheirLeadingBytes) {
    Profile p = defaultProfile("/data/");
    // Clears the style first so the next reads show how styles combine.
    p.Font.Style = 0;
    readProfile(IniFile::parse("[Font]\nStyle=6\n"), "/data/", p);
    EXPECT_EQ(p.Font.Style, 6);
    readProfile(IniFile::parse("[Font]\nStyle=0\n"), "/data/", p);
    // Style bits are combined with the current value, not assigned: 0 leaves 6 as it is, and 8
    // then gives 6 | 8 = 14.
    EXPECT_EQ(p.Font.Style, 6);
    readProfile(IniFile::parse("[Font]\nStyle=8\n"), "/data/", p);
    EXPECT_EQ(p.Font.Style, 14);

    p.Gargle.Settings = {7u, 1u};
    // Every gain is set to 3 so the untouched slots show where the short record stops.
    p.Equalizer.Gains.fill(3);
    // 0000803F is 1.0f: only the first bytes are replaced.
    readProfile(IniFile::parse("[Gargle]\nSettings=14000000\n[Equalizer]\nSettings=02000000FE\n"
                               "[Reverb]\nSettings=0000803F\n"),
                "/data/", p);
    // The four bytes 14000000 replace only dwRateHz (0x14 = 20). dwWaveShape keeps the 1 it held.
    EXPECT_EQ(p.Gargle.Settings.dwRateHz, 20u);
    EXPECT_EQ(p.Gargle.Settings.dwWaveShape, 1u);
    // Five bytes fill all of Gains[0] (2), only the low byte of Gains[1] (0xFE), and nothing of
    // Gains[2].
    EXPECT_EQ(p.Equalizer.Gains[0], 2);
    EXPECT_EQ(p.Equalizer.Gains[1] & 0xFF, 0xFE);
    EXPECT_EQ(p.Equalizer.Gains[2], 3);
    EXPECT_EQ(p.Reverb.Settings.fInGain, 1.0f);

    // An empty value is present but fills nothing.
    readProfile(IniFile::parse("[Equalizer]\nSettings=\n[Gargle]\nSettings=\n"), "/data/", p);
    // An empty Settings value leaves the record as it was, even though profileDamage reports that
    // same empty value as damage.
    EXPECT_EQ(p.Equalizer.Gains[2], 3);
    EXPECT_EQ(p.Gargle.Settings.dwRateHz, 20u);
}

// A profile is refused as a whole when any part of it shows damage; a partial one that is sound
// (a hand-written file with a few keys) is fine.
TEST(Profile, DamageIsFoundKeyByKey) {
    // One input text and the exact list of messages expected for it, in order. An empty list means
    // the text is sound.
    struct Case {
        const char* text;
        std::vector<std::string> problems;
    };
    // 80 hex digits, the full 40-byte equaliser record.
    const std::string eq40(80, '0');
    const std::vector<Case> cases = {
        {"[Options]\r\nReport=0\r\n", {}},
        {"[Equalizer]\r\nSettings=",
         {"[Equalizer] Settings: ожидается 40 байт шестнадцатеричными цифрами"}},
        {"[Equalizer]\r\nSettings=0000",
         {"[Equalizer] Settings: ожидается 40 байт шестнадцатеричными цифрами"}},
        {"[Gargle]\r\nSettings=14000000XY000000\r\n",
         {"[Gargle] Settings: ожидается 8 байт шестнадцатеричными цифрами"}},
        {"[Gargle]\r\nSettings=1400000001000000  \r\n", {}},
        {"[Crossfade]\r\nSettings=00\r\n[QuietDetection]\r\nInterval=два\r\nOn=\r\n",
         {"[Crossfade] Settings: ожидается 36 байт шестнадцатеричными цифрами",
          "[QuietDetection] Interval: не число"}},
        {"[Font]\r\nStyle=bold\r\n", {"[Font] Style: не число"}},
        {"", {"файл пуст или повреждён: нет ни одного раздела профиля"}},
        {"\x89PNG\r\n\x1A\nIHDR=??", {"файл пуст или повреждён: нет ни одного раздела профиля"}},
    };
    for (const Case& c : cases) {
        // Streams the input text on failure, so the failing case can be seen.
        EXPECT_EQ(profileDamage(IniFile::parse(c.text)), c.problems) << c.text;
    }
    // Everything a save writes is sound.
    IniFile written;
    writeProfile(defaultProfile("/data/"), written);
    EXPECT_TRUE(profileDamage(written).empty());
    // Replacing the equaliser record with a full-length value keeps the file sound. Only wrong
    // lengths and non-hex digits count as damage.
    written.writeString("Equalizer", "Settings", eq40);
    EXPECT_TRUE(profileDamage(written).empty());
}

}  // namespace
}  // namespace noctiva::config
