/*
 * Exercises PresetStore, which keeps presets as ini files under Presets/<kind>/ in the data
 * folder, one file per name with the kind's extension. It also exercises the helpers that turn
 * stored byte images back into settings. Each preset holds its bytes as hex digits in a Settings
 * key: save replaces only that key, select and read decode it, list gives the sorted names and
 * remove deletes the file. Folder names, section names and extensions match without regard to
 * case. Every refused save adds one message to the RecordingMessages given to the store.
 */
#include "config/presets.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/data_folder.hpp"
#include "config/byte_image.hpp"
#include "config/ini_file.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::config {
namespace {

namespace fs = std::filesystem;

class PresetsTest : public ::testing::Test {
  protected:
    // Builds the data folder layout before each test; if that fails the ASSERT stops the test
    // before any store is made.
    void SetUp() override {
        folder = dir.path() + "/";
        ASSERT_TRUE(base::ensureDataFolder(folder));
    }
    test::TempDir dir;
    std::string folder;
    test::RecordingMessages messages;
};

TEST_F(PresetsTest, SaveListSelectAndDeleteWithAnEmptyName) {
    PresetStore store(folder, messages);
    EqGains gains{};
    gains[0] = 1;
    // An empty name is still a preset: its file name is only the extension, .eqp, and list returns
    // it as an empty string.
    ASSERT_TRUE(store.save(PresetKind::Equalizer, "", byteImage(gains)));
    EXPECT_TRUE(fs::is_regular_file(folder + "Presets/Equalizer/.eqp"));
    EXPECT_EQ(store.list(PresetKind::Equalizer), std::vector<std::string>{""});

    IniFile file;
    ASSERT_TRUE(file.load(folder + "Presets/Equalizer/.eqp"));
    // The 80 hex digits are the 40 bytes of the gains' byte image; gains[0] = 1 gives the leading
    // 01 and all other bytes are zero.
    EXPECT_EQ(file.text(), "[Equalizer]\r\nSettings=01000000" + std::string(72, '0') + "\r\n");

    const auto bytes = store.select(PresetKind::Equalizer, "");
    ASSERT_TRUE(bytes.has_value());
    EqGains loaded{};
    // Every gain starts at 9, so equality with gains shows that each one was overwritten from the
    // preset.
    loaded.fill(9);
    applyEqualizerPreset(*bytes, loaded);
    EXPECT_EQ(loaded, gains);

    store.remove(PresetKind::Equalizer, "");
    EXPECT_TRUE(store.list(PresetKind::Equalizer).empty());
    EXPECT_FALSE(store.select(PresetKind::Equalizer, "").has_value());
    store.remove(PresetKind::Equalizer, "never saved");  // changes nothing
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PresetsTest, ListIsSortedAndHoldsOnlyTheKindsExtension) {
    PresetStore store(folder, messages);
    const std::vector<std::uint8_t> bytes(16, 0);
    for (const char* name : {"hall", "Room", "Арена", "cave"}) {
        ASSERT_TRUE(store.save(PresetKind::Reverb, name, bytes));
    }
    // notes.txt stays out of the list, while big.PRS counts as a reverb preset because the
    // extension matches in any case.
    test::writeFile(folder + "Presets/Reverb/notes.txt", "");
    test::writeFile(folder + "Presets/Reverb/big.PRS", "");
    // The sort ignores case, so big, cave and hall come before Room, and the Cyrillic name sorts
    // last.
    EXPECT_EQ(store.list(PresetKind::Reverb),
              (std::vector<std::string>{"big", "cave", "hall", "Room", "Арена"}));
    EXPECT_TRUE(store.list(PresetKind::Flanger).empty());
}

TEST_F(PresetsTest, CrossfadeSavesEntryZeroAsZerosAndReadsBytes12To47) {
    PresetStore store(folder, messages);
    CrossfadeSettings settings;
    settings.Music = {2.5f, 1.0f, 1, 0, {0xAA, 0xBB}};
    settings.Advert = {0.5f, 3.0f, 0, 1, {0, 0}};
    settings.Jingle = {1.0f, 0.0f, 1, 1, {0, 0}};
    // The image is four entries of 12 bytes: entry 0 is written as zeros and Music, Advert and
    // Jingle take bytes 12..47 in that order.
    const auto bytes = crossfadePresetBytes(settings);
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
              std::vector<std::uint8_t>(12, 0));
    // Music's reserved bytes were set to 0xAA and 0xBB, yet byte 10 of its entry comes out as 0.
    EXPECT_EQ(bytes[12 + 10], 0);  // reserved bytes written as 0
    ASSERT_TRUE(store.save(PresetKind::Crossfade, "Soft", bytes));

    // Whatever entry 0 holds in a file is not used.
    std::vector<std::uint8_t> stored = *store.select(PresetKind::Crossfade, "Soft");
    // Filling entry 0 with 0x7F shows that applyCrossfadePreset reads only bytes 12..47.
    std::fill(stored.begin(), stored.begin() + 12, 0x7F);
    CrossfadeSettings loaded;
    applyCrossfadePreset(stored, loaded);
    EXPECT_EQ(loaded.Music.Mix, 2.5f);
    EXPECT_EQ(loaded.Music.MixOn, 1);
    EXPECT_EQ(loaded.Advert.Fade, 3.0f);
    EXPECT_EQ(loaded.Jingle.FadeOn, 1);
}

TEST_F(PresetsTest, AShortValueFillsOnlyTheBytesPresent) {
    PresetStore store(folder, messages);
    // Settings holds just five bytes: those present set fWetDryMix to 40, and fields past them
    // keep their values, so fRightDelay stays 4 and lPanDelay stays -1.
    test::writeFile(folder + "Presets/Echo/short.prs", "[echo]\r\nSettings=0000204200\r\n");
    audio::EchoRecord echo{1.f, 2.f, 3.f, 4.f, -1};
    applyEffectPreset(*store.select(PresetKind::Echo, "short"), echo);
    EXPECT_EQ(echo.fWetDryMix, 40.f);
    EXPECT_EQ(echo.fRightDelay, 4.f);
    EXPECT_EQ(echo.lPanDelay, -1);

    // A file without Settings still selects, but its bytes are empty, so applying them leaves
    // dwRateHz at 20.
    test::writeFile(folder + "Presets/Gargle/nokey.prs", "[Gargle]\r\n");
    audio::GargleRecord gargle{20u, 1u};
    applyEffectPreset(*store.select(PresetKind::Gargle, "nokey"), gargle);
    EXPECT_EQ(gargle.dwRateHz, 20u);
}

TEST_F(PresetsTest, FolderNamesMatchWithoutRegardToCase) {
    // With only a lower-case echo folder present, folderOf returns that folder, and list and save
    // use it rather than making Presets/Echo.
    fs::remove(folder + "Presets/Echo");
    fs::create_directory(folder + "Presets/echo");
    test::writeFile(folder + "Presets/echo/Slap.prs", "[echo]\r\nSettings=00\r\n");
    PresetStore store(folder, messages);
    EXPECT_EQ(store.folderOf(PresetKind::Echo), folder + "Presets/echo/");
    EXPECT_EQ(store.list(PresetKind::Echo), std::vector<std::string>{"Slap"});
    ASSERT_TRUE(store.save(PresetKind::Echo, "Long", std::vector<std::uint8_t>(20, 1)));
    EXPECT_TRUE(fs::exists(folder + "Presets/echo/Long.prs"));
}

TEST_F(PresetsTest, SavingReplacesTheKeyAndKeepsTheRest) {
    PresetStore store(folder, messages);
    const std::string path = folder + "Presets/Gargle/g.prs";
    // The section name differs in case from the kind, and the file also holds a comment and
    // another key; the save rewrites only Settings, to the hex of bytes 1 and 2.
    test::writeFile(path, "; mine\r\n[GARGLE]\r\nSettings=FFFFFFFF\r\nNote=keep\r\n");
    ASSERT_TRUE(store.save(PresetKind::Gargle, "g", std::vector<std::uint8_t>{1, 2}));
    IniFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.text(), "; mine\r\n[GARGLE]\r\nSettings=0102\r\nNote=keep\r\n");
}

TEST_F(PresetsTest, AnUnwritablePresetShowsTheMessageAndWritesNothing) {
    PresetStore store(folder, messages);
    // With the kind's folder removed, the save fails with the message and does not make the folder
    // again.
    fs::remove(folder + "Presets/Flanger");
    const std::vector<std::uint8_t> bytes(28, 0);
    EXPECT_FALSE(store.save(PresetKind::Flanger, "Jet", bytes));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Unable to write to " + folder + "Presets/Flanger/Jet.prs");
    EXPECT_FALSE(fs::exists(folder + "Presets/Flanger"));

    // A name cannot lead out of the preset folder.
    EXPECT_FALSE(store.save(PresetKind::Reverb, "../../evil", std::vector<std::uint8_t>(16, 0)));
    // The name would resolve two levels above Presets/Reverb, to the data folder itself; no file
    // appears there and a second message is added.
    EXPECT_FALSE(fs::exists(folder + "evil.prs"));
    EXPECT_EQ(messages.texts.size(), 2u);
    // select refuses a name with a path part even when it leads back into the same kind's folder.
    EXPECT_FALSE(store.select(PresetKind::Reverb, "../Reverb/x").has_value());
}

// The list shows "Rock" for "Rock.EQP"; selecting, saving and deleting it must reach that file.
TEST_F(PresetsTest, AnExtensionInAnotherCaseIsTheSamePreset) {
    PresetStore store(folder, messages);
    // Rock.EQP differs from the .eqp extension only in case; each call below must reach this file
    // and not create a second one beside it.
    const std::string path = folder + "Presets/Equalizer/Rock.EQP";
    test::writeFile(path, "[Equalizer]\r\nSettings=05000000\r\n");
    EXPECT_EQ(store.list(PresetKind::Equalizer), std::vector<std::string>{"Rock"});
    const auto bytes = store.select(PresetKind::Equalizer, "Rock");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{5, 0, 0, 0}));

    // After the save the list still holds a single Rock, so the new bytes went into Rock.EQP.
    ASSERT_TRUE(store.save(PresetKind::Equalizer, "Rock", std::vector<std::uint8_t>{7}));
    EXPECT_EQ(store.list(PresetKind::Equalizer), std::vector<std::string>{"Rock"});
    EXPECT_EQ(store.select(PresetKind::Equalizer, "Rock"), (std::vector<std::uint8_t>{7}));

    store.remove(PresetKind::Equalizer, "Rock");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(store.list(PresetKind::Equalizer).empty());
    EXPECT_TRUE(messages.texts.empty());
}

// A read-only preset is the operator's "keep this one": the save is refused with the usual
// message and the file stays as it was (no write bit: refused even for root).
TEST_F(PresetsTest, AReadOnlyPresetIsNotReplaced) {
    PresetStore store(folder, messages);
    const std::string path = folder + "Presets/Echo/Hall.prs";
    const std::string original = "[echo]\r\nSettings=0102\r\n";
    test::writeFile(path, original);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The save returns false with the usual message naming the file, and the file's bytes stay as
    // written.
    EXPECT_FALSE(store.save(PresetKind::Echo, "Hall", std::vector<std::uint8_t>(20, 0)));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Unable to write to " + path);
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(path, bytes));
    EXPECT_EQ(bytes, original);
}

// A damaged preset is named with what is wrong and yields nothing to apply, so the settings on
// air stay as they were.
TEST_F(PresetsTest, ADamagedPresetIsReportedAndNotApplied) {
    PresetStore store(folder, messages);
    const std::string eq = "Presets/Equalizer/";
    struct Case {
        std::string file;
        std::string text;
        std::string problem;
    };
    // Each case holds a different fault: 16 hex digits are 8 of the 40 bytes, 82 digits are 41
    // bytes, 78 zeros followed by zz are not hex, the key is missing, and 9 digits without a line
    // end give 4 whole bytes.
    const Case cases[] = {
        {"short.eqp", "[Equalizer]\r\nSettings=0100000002000000\r\n", "8 байт вместо 40"},
        {"long.eqp", "[Equalizer]\r\nSettings=" + std::string(82, '0') + "\r\n", "41 байт"},
        {"garbage.eqp", "[Equalizer]\r\nSettings=" + std::string(78, '0') + "zz\r\n",
         "не шестнадцатеричное"},
        {"nokey.eqp", "[Equalizer]\r\nOther=00\r\n", "нет значения Settings"},
        {"truncated.eqp", "[Equalizer]\r\nSettings=000000000", "4 байт вместо 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::writeFile(folder + eq + c.file, c.text);
        const std::string name = c.file.substr(0, c.file.find('.'));
        // read tells a present file from a valid one: here found is true, the bytes stay empty and
        // problem names both the path and the fault.
        const PresetStore::Read read = store.read(PresetKind::Equalizer, name);
        EXPECT_TRUE(read.found);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_NE(read.problem.find(folder + eq + c.file), std::string::npos) << read.problem;
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
    }
    // A name with no file is not found at all, unlike one that is found but damaged.
    EXPECT_FALSE(store.read(PresetKind::Equalizer, "missing").found);

    EqGains gains{};
    gains[9] = -3;
    // A preset written by the store itself reads back with no problem and the same byte image.
    ASSERT_TRUE(store.save(PresetKind::Equalizer, "good", byteImage(gains)));
    const PresetStore::Read good = store.read(PresetKind::Equalizer, "good");
    EXPECT_TRUE(good.problem.empty());
    EXPECT_EQ(good.bytes, byteImage(gains));
}

TEST_F(PresetsTest, ANameNoFileCanHoldIsRefusedWithAMessage) {
    PresetStore store(folder, messages);
    const std::vector<std::uint8_t> bytes(40, 0);
    // A slash, an embedded NUL byte and a 251-character name are each refused with one message
    // holding the store's name error text.
    for (const std::string& name :
         {std::string("a/b"), std::string("a\0b", 3), std::string(251, 'x')}) {
        messages.texts.clear();
        EXPECT_FALSE(store.save(PresetKind::Equalizer, name, bytes));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("Имя пресета"), std::string::npos);
    }
    // None of the refused names left a file that list would show.
    EXPECT_TRUE(store.list(PresetKind::Equalizer).empty());
}

}  // namespace
}  // namespace noctiva::config
