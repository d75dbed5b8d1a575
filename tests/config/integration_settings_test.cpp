/*
 * Checks the integration flags kept in the system ini file. With no file all three flags are off.
 * A write puts the flags in the Integration section and leaves the Options section byte for byte.
 * A write that cannot reach the file returns false and reports exactly one message.
 */
#include "config/integration_settings.hpp"

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "config/output_settings.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::config {
namespace {

TEST(IntegrationSettings, OffByDefaultAndWrittenInTheirOwnSectionKeepingTheRest) {
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::string path = systemIniPath(dir.path() + "/");
    const IntegrationSettings none = ReadIntegrationSettings(path);
    EXPECT_FALSE(none.NowPlaying);
    EXPECT_FALSE(none.Mpris);
    EXPECT_FALSE(none.ResumeWithoutAsking);

    // mpris is spelled in lower case here yet is read into Mpris; on writing it keeps its place
    // and spelling, and the two new keys are appended after it in the same section.
    test::writeFile(path, "[Options]\r\nSampleRate=48000\r\n[Integration]\r\nmpris=1\r\n");
    IntegrationSettings settings = ReadIntegrationSettings(path);
    EXPECT_TRUE(settings.Mpris);
    settings.NowPlaying = true;
    settings.ResumeWithoutAsking = true;
    ASSERT_TRUE(WriteIntegrationSettings(path, settings, messages));
    std::string text;
    ASSERT_TRUE(base::readWholeFile(path, text));
    EXPECT_EQ(text,
              "[Options]\r\nSampleRate=48000\r\n[Integration]\r\nmpris=1\r\nNowPlaying=1\r\n"
              "ResumeWithoutAsking=1\r\n");
    EXPECT_TRUE(messages.texts.empty());
}

TEST(IntegrationSettings, AFileThatCannotBeWrittenIsReportedAndKept) {
    test::TempDir dir;
    test::RecordingMessages messages;
    // The path names a folder: nothing can be read or written there.
    EXPECT_FALSE(WriteIntegrationSettings(dir.path(), IntegrationSettings{}, messages));
    EXPECT_EQ(messages.texts.size(), 1U);
}

}  // namespace
}  // namespace noctiva::config
