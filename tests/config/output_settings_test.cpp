/*
 * Exercises the output settings kept in the Options section of the system ini file through one
 * reader and two writers. ReadOutputSettings fills in defaults for missing keys and holds the
 * buffer length to a range. WriteOutputSettings stores the dialog's keys, while
 * WriteDeviceSettings stores only the two devices and the buffer, and neither writer disturbs keys
 * or sections it does not own. Every write comes out with CRLF line ends whatever the file held. A
 * failed write returns false, adds one "Unable to write to" message and leaves what was there in
 * place.
 */
#include "config/output_settings.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::config {
namespace {

// A file that does not exist yields the defaults checked here.
TEST(OutputSettings, DefaultsWhenMissing) {
    test::TempDir dir;
    const OutputSettings settings = ReadOutputSettings(dir.file("system.ini"));
    EXPECT_EQ(settings.SampleRate, 44100);
    EXPECT_EQ(settings.Priority, 1);
    EXPECT_FALSE(settings.Lg);
    EXPECT_EQ(settings.Resolution, 16);
    EXPECT_EQ(settings.CDDevice, "/dev/cdrom");
}

TEST(OutputSettings, WritingKeepsOtherKeysAndReadsBack) {
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::string path = systemIniPath(dir.path() + "/");
    // This file uses bare LF line ends and a lower-case lg key; both are still read, and the
    // rewrite keeps lg at its place with its spelling.
    test::writeFile(path, "[Options]\nCDDevice=/dev/sr1\nPriority=3\nlg=1\n[Custom]\nKeep=me\n");
    OutputSettings settings = ReadOutputSettings(path);
    EXPECT_EQ(settings.Priority, 3);
    EXPECT_TRUE(settings.Lg);
    EXPECT_EQ(settings.CDDevice, "/dev/sr1");

    settings.SampleRate = 48000;
    settings.Priority = 2;
    settings.Lg = false;
    settings.Resolution = 32;
    ASSERT_TRUE(WriteOutputSettings(path, settings, messages));
    std::string text;
    ASSERT_TRUE(base::readWholeFile(path, text));
    // Keys already present are rewritten where they stand, SampleRate and Resolution, absent
    // before, are appended at the end of Options ahead of [Custom], and CDDevice keeps /dev/sr1.
    EXPECT_EQ(text,
              "[Options]\r\nCDDevice=/dev/sr1\r\nPriority=2\r\nlg=0\r\nSampleRate=48000\r\n"
              "Resolution=32\r\n[Custom]\r\nKeep=me\r\n");
    const OutputSettings back = ReadOutputSettings(path);
    EXPECT_EQ(back.SampleRate, 48000);
    EXPECT_EQ(back.Resolution, 32);
    EXPECT_FALSE(back.Lg);
}

TEST(OutputSettings, TheDevicesAreWrittenAloneAndReadBack) {
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::string path = systemIniPath(dir.path() + "/");
    EXPECT_EQ(ReadOutputSettings(path).OutputDevice, "");
    test::writeFile(path, "[Options]\r\nSampleRate=96000\r\nLg=1\r\n[Custom]\r\nKeep=me\r\n");
    OutputSettings settings;  // the defaults, which must not reach the file
    settings.OutputDevice = "alsa_output.usb-Studio_Card-00.analog-stereo";
    settings.InputDevice = "alsa_input.usb-Studio_Card-00.analog-stereo";
    // Only OutputDevice, InputDevice and OutputBufferMs are written, so the default SampleRate
    // 44100 and Lg false carried by settings do not replace 96000 and Lg=1.
    ASSERT_TRUE(WriteDeviceSettings(path, settings, messages));
    std::string text;
    ASSERT_TRUE(base::readWholeFile(path, text));
    // OutputBufferMs=200 appears although the file had no such key, because the device writer
    // stores the buffer value the settings carry, here the default.
    EXPECT_EQ(text,
              "[Options]\r\nSampleRate=96000\r\nLg=1\r\n"
              "OutputDevice=alsa_output.usb-Studio_Card-00.analog-stereo\r\n"
              "InputDevice=alsa_input.usb-Studio_Card-00.analog-stereo\r\nOutputBufferMs=200\r\n"
              "[Custom]\r\nKeep=me\r\n");
    const OutputSettings back = ReadOutputSettings(path);
    EXPECT_EQ(back.OutputDevice, settings.OutputDevice);
    EXPECT_EQ(back.InputDevice, settings.InputDevice);
    EXPECT_EQ(back.SampleRate, 96000);
    // The other writer keeps the devices.
    ASSERT_TRUE(WriteOutputSettings(path, back, messages));
    EXPECT_EQ(ReadOutputSettings(path).OutputDevice, settings.OutputDevice);
    EXPECT_TRUE(messages.texts.empty());

    // A folder standing where the file should be makes the device write fail with exactly one
    // message naming that path.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_FALSE(WriteDeviceSettings(dir.file("folder.ini"), settings, messages));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Unable to write to " + dir.file("folder.ini"));
}

// The device buffer: what the file holds (nothing: the key is missing), what is read, and what
// the device page's writer stores when it is given that value.
TEST(OutputSettings, TheOutputBufferIsKeptInRangeReadAndStored) {
    struct Case {
        const char* stored;  // nullptr: no key
        int read;
    };
    // Values are held to 50..1000 and a missing or non-numeric value reads as 200: 49, 0 and -30
    // read as 50, 1001 as 1000, "x" as 200, while 350 stays 350.
    const Case cases[] = {
        {nullptr, 200}, {"200", 200}, {"50", 50},     {"1000", 1000}, {"49", 50},
        {"0", 50},      {"-30", 50},  {"1001", 1000}, {"350", 350},   {"x", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(missing)");
        test::TempDir dir;
        test::RecordingMessages messages;
        const std::string path = systemIniPath(dir.path() + "/");
        test::writeFile(
            path, std::string("[Options]\r\nSampleRate=48000\r\n") +
                      (c.stored != nullptr ? std::string("OutputBufferMs=") + c.stored + "\r\n"
                                           : std::string()));
        OutputSettings settings = ReadOutputSettings(path);
        EXPECT_EQ(settings.OutputBufferMs, c.read);

        // Stored as read, and a value beyond the range never reaches the file.
        settings.OutputBufferMs = c.read;
        // Writing the value just read and reading it again must give the same number, so the file
        // never keeps a value the reader would change.
        ASSERT_TRUE(WriteDeviceSettings(path, settings, messages));
        EXPECT_EQ(ReadOutputSettings(path).OutputBufferMs, c.read);
    }

    EXPECT_EQ(OutputSettings{}.OutputBufferMs, kDefaultOutputBufferMs);
    EXPECT_EQ(kDefaultOutputBufferMs, 200);
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::string path = systemIniPath(dir.path() + "/");
    OutputSettings settings;
    // 5000 is above the range, so the writer stores 1000, which the search for OutputBufferMs=1000
    // confirms.
    settings.OutputBufferMs = 5000;
    ASSERT_TRUE(WriteDeviceSettings(path, settings, messages));
    std::string text;
    ASSERT_TRUE(base::readWholeFile(path, text));
    EXPECT_NE(text.find("OutputBufferMs=1000\r\n"), std::string::npos) << text;
    // The settings dialog's writer leaves the buffer alone.
    ASSERT_TRUE(WriteOutputSettings(path, OutputSettings{}, messages));
    // The dialog writer was handed the default buffer of 200, yet 1000 is still read back.
    EXPECT_EQ(ReadOutputSettings(path).OutputBufferMs, 1000);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(OutputSettings, AnUnwritableFileShowsTheMessage) {
    test::TempDir dir;
    test::RecordingMessages messages;
    // The folder gone does not exist, so the file cannot be created in it.
    const std::string path = dir.file("gone/system.ini");
    EXPECT_FALSE(WriteOutputSettings(path, OutputSettings{}, messages));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Unable to write to " + path);

    // A file in the way that cannot be read is not replaced by one holding only four keys.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_FALSE(WriteOutputSettings(dir.file("folder.ini"), OutputSettings{}, messages));
    EXPECT_EQ(messages.texts.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));

    // A read-only file is refused and left as it is (no write bit: refused even for root).
    const std::string readOnly = dir.file("system.ini");
    test::writeFile(readOnly, "[Options]\r\nSampleRate=96000\r\n");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // This refusal is the third message, and the bytes read afterwards match what the file held
    // before, CRLF line ends included.
    EXPECT_FALSE(WriteOutputSettings(readOnly, OutputSettings{}, messages));
    ASSERT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(messages.texts[2], "Unable to write to " + readOnly);
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(readOnly, bytes));
    EXPECT_EQ(bytes, "[Options]\r\nSampleRate=96000\r\n");
}

}  // namespace
}  // namespace noctiva::config
