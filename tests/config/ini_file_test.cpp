/*
 * Checks IniFile: parsing text into sections and keys looked up without regard to case, and typed
 * reads and writes for integers, booleans and hex bytes. Values read back exactly as they stand,
 * with no trimming or unquoting. A new key goes after its section's last key and a new section at
 * the end of the file, while every untouched line stays as it was. Saving picks CP1251 or UTF-8
 * for the file, load reads either, and a line break in a value cannot start a new line.
 */
#include "config/ini_file.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace noctiva::config {
namespace {

TEST(IniFile, NamesMatchWithoutRegardToCaseAndTheFirstDuplicateWins) {
    const IniFile ini = IniFile::parse(
        "[Options]\r\nKey=first\r\nKEY=second\r\n[Опции]\r\nКлюч=да\r\n[options]\r\nkey=third\r\n"
        "other=x\r\n");
    // KEY=second is another spelling of Key, so the first value wins; case matching covers
    // Cyrillic names too.
    EXPECT_EQ(ini.value("OPTIONS", "key"), "first");
    EXPECT_EQ(ini.value("опции", "КЛЮЧ"), "да");
    // Only the first of two sections of one name is looked at.
    EXPECT_EQ(ini.value("Options", "other"), std::nullopt);
    EXPECT_EQ(ini.value("Missing", "key"), std::nullopt);
}

TEST(IniFile, ReadsAnyLineEndAndValuesAsTheyStand) {
    const IniFile ini =
        IniFile::parse("[A]\rx= spaced value \ny=a=b\r\n ; note=1\r\nz=\"quoted\"\r\n [ B ] \nk=v");
    // Lines may end in \r, \n or \r\n; a line starting with ; is a note, not a key; spaces around
    // and inside the brackets of a section name are trimmed.
    EXPECT_EQ(ini.value("A", "x"), " spaced value ");
    EXPECT_EQ(ini.value("A", "y"), "a=b");
    EXPECT_EQ(ini.value("A", "; note"), std::nullopt);
    EXPECT_EQ(ini.value("A", "z"), "\"quoted\"");
    EXPECT_EQ(ini.value("B", "k"), "v");
}

TEST(IniFile, IntegersAndBooleans) {
    const IniFile ini =
        IniFile::parse("[N]\na=42\nb=-7\nc=abc\nd=0x10\ne=12abc\nt=5\nf=0\ny=yes\nsp= 3 \n");
    // readInteger takes decimal, negative and 0x hex and ignores surrounding spaces, but gives the
    // default when any text follows the number, as in 12abc.
    EXPECT_EQ(ini.readInteger("N", "a", 0), 42);
    EXPECT_EQ(ini.readInteger("N", "b", 0), -7);
    EXPECT_EQ(ini.readInteger("N", "c", 9), 9);
    EXPECT_EQ(ini.readInteger("N", "d", 0), 16);
    EXPECT_EQ(ini.readInteger("N", "e", 9), 9);
    EXPECT_EQ(ini.readInteger("N", "sp", 0), 3);
    EXPECT_EQ(ini.readInteger("N", "missing", 11), 11);
    // readBool reads a number: 5 is true and 0 false, while text such as yes gives the default.
    EXPECT_TRUE(ini.readBool("N", "t", false));
    EXPECT_FALSE(ini.readBool("N", "f", true));
    EXPECT_TRUE(ini.readBool("N", "y", true));  // no number: the default
    EXPECT_FALSE(ini.readBool("N", "y", false));

    IniFile out;
    out.writeBool("N", "on", true);
    out.writeBool("N", "off", false);
    out.writeInteger("N", "neg", -60);
    // Booleans are written as 1 and 0, every line ending in \r\n.
    EXPECT_EQ(out.text(), "[N]\r\non=1\r\noff=0\r\nneg=-60\r\n");
}

TEST(IniFile, BinaryValuesAsHex) {
    IniFile ini;
    const std::vector<std::uint8_t> bytes = {0x01, 0x00, 0xAB, 0xFF};
    ini.writeBinary("E", "Settings", bytes);
    // Bytes are written as uppercase hex pairs.
    EXPECT_EQ(ini.value("E", "Settings"), "0100ABFF");
    EXPECT_EQ(ini.readBinary("E", "Settings"), bytes);

    // Reading accepts lowercase, drops a trailing odd digit (0A0B0 → 0A 0B), stops at the first
    // bad pair (0A0G0C → 0A), gives an empty vector for an empty value and nullopt for a missing
    // key.
    const IniFile read = IniFile::parse("[E]\nlower=0a0bff\nodd=0A0B0\nbad=0A0G0C\nempty=\n");
    EXPECT_EQ(read.readBinary("E", "lower"), (std::vector<std::uint8_t>{0x0A, 0x0B, 0xFF}));
    EXPECT_EQ(read.readBinary("E", "odd"), (std::vector<std::uint8_t>{0x0A, 0x0B}));
    EXPECT_EQ(read.readBinary("E", "bad"), (std::vector<std::uint8_t>{0x0A}));
    EXPECT_EQ(read.readBinary("E", "empty"), std::vector<std::uint8_t>{});
    EXPECT_EQ(read.readBinary("E", "missing"), std::nullopt);
}

TEST(IniFile, WritingAKeyKeepsEverythingElseAsItWas) {
    const std::string original =
        "; station settings\r\n[Options]\r\nSampleRate=44100\r\nCDDevice = /dev/sr1\r\n\r\n"
        "[Other]\r\nx=1\r\n";
    IniFile ini = IniFile::parse(original);
    // The lowercase names find SampleRate and only its value changes; the note, the spaced
    // CDDevice line and the blank line stay, and Priority goes before that blank line.
    ini.writeString("options", "samplerate", "48000");
    ini.writeInteger("Options", "Priority", 2);
    ini.writeString("Other", "x", "1");
    ini.writeString("New", "k", "v");
    EXPECT_EQ(ini.text(),
              "; station settings\r\n[Options]\r\nSampleRate=48000\r\nCDDevice = /dev/sr1\r\n"
              "Priority=2\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"Options", "Other", "New"}));
    EXPECT_EQ(ini.keyNames("OPTIONS"),
              (std::vector<std::string>{"SampleRate", "CDDevice", "Priority"}));
}

TEST(IniFile, ALineBreakInAValueCannotAddAKey) {
    IniFile ini;
    ini.writeString("A", "path", "x\r\n[B]\r\nevil=1");
    EXPECT_FALSE(ini.hasSection("B"));
    // Each \r and each \n becomes a space, so the value stays on one line with two spaces at each
    // break.
    EXPECT_EQ(ini.value("A", "path"), "x  [B]  evil=1");
}

TEST(IniFile, StoresCp1251OrUtf8AndReadsBoth) {
    test::TempDir dir;
    IniFile ini;
    ini.writeString("Options", "ID_A", "реклама");
    // Cyrillic that CP1251 can hold is saved as CP1251, one byte per letter.
    ASSERT_TRUE(ini.save(dir.file("a.ini")).ok());
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(dir.file("a.ini"), bytes));
    EXPECT_EQ(bytes, "[Options]\r\nID_A=\xF0\xE5\xEA\xEB\xE0\xEC\xE0\r\n");

    // Ł and ź have no CP1251 byte, so this save needs UTF-8, and load still reads both keys back
    // as the same text.
    ini.writeString("Options", "List", "/muzyka/Łódź.m3u");
    ASSERT_TRUE(ini.save(dir.file("a.ini")).ok());
    IniFile back;
    ASSERT_TRUE(back.load(dir.file("a.ini")));
    EXPECT_EQ(back.value("Options", "ID_A"), "реклама");
    EXPECT_EQ(back.value("Options", "List"), "/muzyka/Łódź.m3u");
    // A failed load leaves the object empty, dropping what the earlier load read.
    EXPECT_FALSE(back.load(dir.file("missing.ini")));
    EXPECT_FALSE(back.hasSection("Options"));
}

// A byte CP1251 leaves unassigned (0x98) once made the whole file look like it needed UTF-8, so
// writing one key re-encoded every other Cyrillic key. Lines the program did not change are
// written back byte for byte, in a CP1251 file and in a UTF-8 one.
TEST(IniFile, KeysNotChangedAreWrittenBackByteForByte) {
    struct Case {
        const char* name;
        std::string original;
        std::string expected;
    };
    // 0x98 beside Cyrillic keeps the file CP1251; UTF-8 that CP1251 could also hold stays UTF-8,
    // though its \n ends become \r\n; a byte-order mark is kept.
    const Case cases[] = {
        {"cp1251 with 0x98", "[Options]\r\nID_A=\xF0\xE5\x98\r\nID_J=\xE4\xE6\r\nLg=0\r\n",
         "[Options]\r\nID_A=\xF0\xE5\x98\r\nID_J=\xE4\xE6\r\nLg=1\r\n"},
        {"utf-8 that cp1251 could hold", "[Options]\nID_A=\xD1\x80\xD0\xB5\nLg=0\n",
         "[Options]\r\nID_A=\xD1\x80\xD0\xB5\r\nLg=1\r\n"},
        {"utf-8 with a byte-order mark", "\xEF\xBB\xBF[Options]\r\nLg=0\r\n",
         "\xEF\xBB\xBF[Options]\r\nLg=1\r\n"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("system.ini");
        test::writeFile(path, c.original);
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        ini.writeBool("Options", "Lg", true);
        ASSERT_TRUE(ini.save(path).ok());
        std::string bytes;
        ASSERT_TRUE(base::readWholeFile(path, bytes));
        EXPECT_EQ(bytes, c.expected);
    }

    // A changed key takes the file's encoding: Cyrillic stays CP1251 beside the 0x98 byte.
    IniFile ini = IniFile::parse("[O]\r\nA=\x98\r\n");
    ini.writeString("O", "B", "да");
    // B is written in CP1251, one byte per letter, next to the untouched 0x98.
    EXPECT_EQ(ini.fileBytes(), "[O]\r\nA=\x98\r\nB=\xE4\xE0\r\n");
}

}  // namespace
}  // namespace noctiva::config
