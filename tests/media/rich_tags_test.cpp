#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "base/user_messages.hpp"
#include "media/edited_tag.hpp"
#include "media/file_info.hpp"
#include "media/id3v1.hpp"
#include "media/probe_duration.hpp"
#include "media/tag_record.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::media {
namespace {

// The length of the file as ffmpeg decodes it to the end, in milliseconds.
double decodedMs(const test::TempDir& dir, const std::string& path) {
    const std::string wav = dir.file("decoded.wav");
    EXPECT_EQ(
        test::runProgram({"ffmpeg", "-v", "error", "-y", "-i", path, "-c:a", "pcm_s16le", wav}), 0);
    test::WavData data;
    EXPECT_TRUE(test::readWav(wav, data));
    return data.sampleRate > 0 ? 1000.0 * static_cast<double>(data.frames()) / data.sampleRate : 0;
}

// A 2.5 s tone with Cyrillic tags written by ffmpeg.
std::string taggedTone(const test::TempDir& dir, const std::string& name,
                       std::vector<std::string> codec) {
    codec.insert(codec.end(), {"-metadata", "title=Рассвет", "-metadata", "artist=Исполнитель"});
    return test::makeTone(dir.file(name), {.seconds = 2.5, .codec = codec});
}

// The ID3v1 block of a Cyrillic title and artist, stored as the player stores them.
std::string cyrillicId3v1(std::string_view title, std::string_view artist) {
    TagRecord r;
    TagRecord::setField(r.title, TagRecord::kTextWidth, title);
    TagRecord::setField(r.artist, TagRecord::kTextWidth, artist);
    return testing::id3v1Block(std::string_view(r.title, 30), std::string_view(r.artist, 30), "",
                               "", "", 255);
}

TEST(RichTagTest, TodaysFilesByKind) {
    test::TempDir dir;
    audio::AudioSystem audio;
    const std::vector<std::string> mp3 = {"-c:a", "libmp3lame", "-b:a", "128k"};
    auto with = [](std::vector<std::string> a, std::initializer_list<std::string> b) {
        a.insert(a.end(), b);
        return a;
    };
    const std::string both = taggedTone(dir, "both.mp3", mp3);
    {
        std::string bytes = testing::readBytes(both);
        bytes += cyrillicId3v1("Закат", "Другой");
        testing::writeBytes(both, bytes);
    }
    // The tone is 2.5 s long; a bare AAC stream has no length but what its frames decode to.
    // Opus's end padding is still counted by the audio layer (a few ms), as a bare AAC stream's
    // length is estimated there from its bit rate: their tolerances say so.
    struct Case {
        std::string path;
        const char* name;
        const char* description;  // a regular expression: Opus and AAC bit rates are measured
        double tolerance = 1.0;
    };
    const Case cases[] = {
        {taggedTone(dir, "v23.mp3", with(mp3, {"-id3v2_version", "3"})), "Исполнитель - Рассвет",
         "Stereo   128kbit   44100Hz"},
        {taggedTone(dir, "v24.mp3", with(mp3, {"-id3v2_version", "4"})), "Исполнитель - Рассвет",
         "Stereo   128kbit   44100Hz"},
        {both, "Другой - Закат", "Stereo   128kbit   44100Hz"},
        {taggedTone(dir, "a.flac", {"-c:a", "flac", "-sample_fmt", "s16"}), "Исполнитель - Рассвет",
         "Stereo   FLAC 16 bit   44100Hz"},
        {taggedTone(dir, "a.opus", {"-c:a", "libopus", "-b:a", "128k", "-vbr", "off"}),
         "Исполнитель - Рассвет", "Stereo   1[23][0-9]kbit   48000Hz", 10.0},
        {taggedTone(dir, "a.m4a", {"-c:a", "aac", "-b:a", "128k"}), "Исполнитель - Рассвет",
         "Stereo   1[23][0-9]kbit   44100Hz"},
        {taggedTone(dir, "a.oga", {"-c:a", "flac", "-sample_fmt", "s16"}), "Исполнитель - Рассвет",
         "Stereo   FLAC 16 bit   44100Hz"},
        {test::makeTone(dir.file("a.aac"),
                        {.seconds = 2.5, .codec = {"-c:a", "aac", "-b:a", "128k"}}),
         "a", "Stereo   1[23][0-9]kbit   44100Hz", 60.0},
    };
    for (const auto& c : cases) {
        TagRecord record;
        std::string description;
        ReadFileInfo(c.path, record, description);
        EXPECT_EQ(DisplayName(c.path), c.name) << c.path;
        EXPECT_THAT(description, ::testing::MatchesRegex(c.description)) << c.path;
        const double expected = c.path.ends_with(".aac") ? decodedMs(dir, c.path) : 2500.0;
        EXPECT_NEAR(static_cast<double>(ProbeDuration(audio, c.path)), expected, c.tolerance)
            << c.path;
    }
}

// The bytes of a FLAC file after its metadata blocks: the audio frames.
std::string flacFrames(const std::string& path) {
    const std::string bytes = testing::readBytes(path);
    std::size_t at = 4;  // "fLaC"
    bool last = false;
    while (!last && at + 4 <= bytes.size()) {
        const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
        last = (b(0) & 0x80) != 0;
        at += 4 + ((std::size_t{b(1)} << 16) | (std::size_t{b(2)} << 8) | b(3));
    }
    return bytes.substr(std::min(at, bytes.size()));
}

TEST(RichTagTest, EditorSaveKeepsBothTagsInStep) {
    test::TempDir dir;
    testing::RecordingMessages messages(true);
    EditedTag edited;
    edited.title = "Полдень";
    edited.artist = "Группа";
    edited.genreItem = 0;
    edited.fillBlanks();

    // MP3 with an ID3v1 block and an ID3v2.3 tag: both carry the new title after the save.
    const std::string mp3 =
        taggedTone(dir, "both.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"});
    testing::writeBytes(mp3, testing::readBytes(mp3) + cyrillicId3v1("Закат", "Другой"));
    ASSERT_EQ(SaveEditedTag(mp3, *tagFileKindOf(mp3), edited, messages), TagSaveResult::Written);
    TagRecord v1;
    ASSERT_TRUE(ReadListTag(mp3, v1));
    EXPECT_EQ(v1.titleText(), "Полдень");
    {
        TagLib::MPEG::File file(mp3.c_str());
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(file.ID3v2Tag()->title().to8Bit(true), "Полдень");
        EXPECT_EQ(file.ID3v2Tag()->artist().to8Bit(true), "Группа");
        EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 3u);
    }
    EXPECT_EQ(DisplayName(mp3), "Группа - Полдень");

    // FLAC: the Vorbis comment changes, the audio frames stay byte for byte.
    const std::string flac = taggedTone(dir, "a.flac", {"-c:a", "flac"});
    const std::string framesBefore = flacFrames(flac);
    ASSERT_FALSE(framesBefore.empty());
    ASSERT_EQ(SaveEditedTag(flac, *tagFileKindOf(flac), edited, messages), TagSaveResult::Written);
    EXPECT_EQ(DisplayName(flac), "Группа - Полдень");
    EXPECT_EQ(flacFrames(flac), framesBefore);

    // An MP3 with no ID3v2 tag gets none: only the ID3v1 block is written, as always.
    const std::string plain = test::makeTone(
        dir.file("plain.mp3"), {.codec = {"-c:a", "libmp3lame", "-id3v2_version", "0"}});
    ASSERT_FALSE(TagLib::MPEG::File(plain.c_str()).hasID3v2Tag());
    ASSERT_EQ(SaveEditedTag(plain, TagFileKind::Mp3, edited, messages), TagSaveResult::Written);
    EXPECT_FALSE(TagLib::MPEG::File(plain.c_str()).hasID3v2Tag());
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace noctiva::media
