/*
 * Checks the broadcast settings kept in system.ini and the separate stream password file. The
 * streaming and logger sections start disabled and round-trip through their Write and Read calls
 * without disturbing an existing Options section. The password never appears in system.ini. It is
 * written to its own file, which ends readable by the owner only, with mode 0600, even when an
 * older file was open to others, and no .new file is left behind. A write into a missing folder
 * fails.
 */
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "config/broadcast_settings.hpp"
#include "config/output_settings.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::config {
namespace {

TEST(BroadcastSettings, OffByDefaultAndRoundTripKeepingTheOtherSections) {
    noctiva::test::TempDir dir;
    const std::string ini = systemIniPath(dir.path() + "/");
    // With no file yet, both sections read as disabled.
    EXPECT_FALSE(ReadStreamingSettings(ini).Enabled);
    EXPECT_FALSE(ReadLoggerSettings(ini).Enabled);

    // An existing Options section that the two writes below must keep, read back as SampleRate
    // 48000.
    noctiva::test::writeFile(ini, "[Options]\r\nSampleRate=48000\r\n");
    noctiva::test::RecordingMessages messages;
    StreamingSettings stream;
    stream.Enabled = true;
    stream.Host = "radio.example.org";
    stream.Port = 8443;
    stream.Mount = "/main.ogg";
    stream.Codec = "opus";
    stream.Bitrate = 96;
    stream.Tls = true;
    LoggerSettings logger;
    logger.Enabled = true;
    logger.Codec = "mp3";
    logger.KeepDays = 90;
    ASSERT_TRUE(WriteStreamingSettings(ini, stream, messages));
    ASSERT_TRUE(WriteLoggerSettings(ini, logger, messages));

    const StreamingSettings s = ReadStreamingSettings(ini);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.Host, "radio.example.org");
    EXPECT_EQ(s.Port, 8443);
    EXPECT_EQ(s.Mount, "/main.ogg");
    EXPECT_EQ(s.Codec, "opus");
    EXPECT_EQ(s.Bitrate, 96);
    EXPECT_TRUE(s.Tls);
    const LoggerSettings l = ReadLoggerSettings(ini);
    EXPECT_TRUE(l.Enabled);
    EXPECT_EQ(l.Codec, "mp3");
    EXPECT_EQ(l.KeepDays, 90);
    EXPECT_EQ(ReadOutputSettings(ini).SampleRate, 48000);
    std::string text;
    ASSERT_TRUE(base::readWholeFile(ini, text));
    // Searching for assword catches both Password and password.
    EXPECT_EQ(text.find("assword"), std::string::npos) << "the password never goes to system.ini";
}

TEST(BroadcastSettings, PasswordFileIsTheUsersAloneAndReplacedWhole) {
    noctiva::test::TempDir dir;
    const std::string path = streamPasswordPath(dir.path() + "/");
    EXPECT_EQ(ReadStreamPassword(path), "");
    // An older file that others could read is replaced by one that they cannot.
    noctiva::test::writeFile(path, "old\n");
    ::chmod(path.c_str(), 0644);
    // The 0644 mode set above shows that the write replaces the file's mode rather than keeping
    // it.
    ASSERT_TRUE(WriteStreamPassword(path, "s3cret pass"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadStreamPassword(path), "s3cret pass");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    // The missing folder is not created, so the write reports failure.
    EXPECT_FALSE(WriteStreamPassword(dir.path() + "/missing/stream.key", "x"));
}

}  // namespace
}  // namespace noctiva::config
