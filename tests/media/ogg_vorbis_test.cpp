#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "media/file_info.hpp"
#include "media/ogg_page.hpp"
#include "media/ogg_vorbis.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"
#include "support/length_fixtures.hpp"

namespace noctiva::media {
namespace {

using testing::readBytes;

struct Page {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::uint32_t sequence = 0;
    bool crcValid = false;
};

// Walks every page of an Ogg file; fails the test when the pages do not tile the file.
std::vector<Page> pagesOf(const std::string& bytes) {
    std::vector<Page> pages;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, 4, "OggS") != 0 || at + 27 > bytes.size()) {
            ADD_FAILURE() << "no page at " << at;
            break;
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        std::size_t length = 27 + p[26];
        for (int i = 0; i < p[26]; ++i) {
            length += p[27 + i];
        }
        std::vector<std::uint8_t> copy(p, p + length);
        const std::uint32_t stored = le32(copy.data() + 22);
        std::fill(copy.begin() + 22, copy.begin() + 26, 0);
        pages.push_back({at, length, le32(p + 18), oggCrc(copy) == stored});
        at += length;
    }
    return pages;
}

class OggVorbisTest : public ::testing::Test {
  protected:
    std::string makeOgg(const std::string& name, const std::vector<std::string>& metadata) {
        std::vector<std::string> codec = {"-c:a", "libvorbis", "-q:a", "3"};
        for (const auto& m : metadata) {
            codec.push_back("-metadata");
            codec.push_back(m);
        }
        return test::makeTone(dir.file(name), {.seconds = 2, .codec = codec});
    }
    test::TempDir dir;
};

TEST_F(OggVorbisTest, ReadsFormatAndTheNineFields) {
    const std::string path =
        makeOgg("a.ogg", {"TITLE=Утро", "PERFORMER=Band", "ALBUM=Best", "TRACKNUMBER=7/12",
                          "DATE=2001", "GENRE=Pop", "DESCRIPTION=advert"});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.read(path));
    ASSERT_TRUE(ogg.valid());
    EXPECT_EQ(ogg.channels(), 2);
    EXPECT_STREQ(ogg.channelName(), "Stereo");
    EXPECT_EQ(ogg.sampleRate(), 44100u);
    EXPECT_EQ(ogg.samples(), 88200);
    EXPECT_DOUBLE_EQ(ogg.duration(), 2.0);
    EXPECT_EQ(ogg.title(), "Утро");
    EXPECT_EQ(ogg.artist(), "Band");  // PERFORMER stands in for an empty ARTIST
    EXPECT_EQ(ogg.album(), "Best");
    EXPECT_EQ(ogg.track(), 7);
    EXPECT_EQ(ogg.date(), "2001");
    EXPECT_EQ(ogg.genre(), "Pop");
    EXPECT_EQ(ogg.comment(), "advert");  // DESCRIPTION stands in for an empty COMMENT
    EXPECT_NE(ogg.vendor().find("Lavf"), std::string::npos);

    const auto size = std::filesystem::file_size(path);
    EXPECT_EQ(ogg.averageBitRate(),
              static_cast<std::uint32_t>(std::lround(static_cast<double>(size) / 2.0 / 125.0)));

    TagRecord record;
    std::string description;
    ASSERT_TRUE(ReadFileInfo(path, record, description));
    EXPECT_EQ(description, "Stereo   " + std::to_string(ogg.averageBitRate()) + "kbit   44100Hz");
    EXPECT_EQ(record.titleText(), "Утро");
    EXPECT_EQ(std::string(record.title, 4), "\xD3\xF2\xF0\xEE");  // CP1251 in the record
    EXPECT_EQ(record.albumText(), "");  // only an ID3v1 tag fills the album
    EXPECT_EQ(record.genreText(), "Pop");
}

TEST_F(OggVorbisTest, LongCommentIsReadCutTo250Bytes) {
    const std::string path = makeOgg("long.ogg", {"COMMENT=" + std::string(300, 'c')});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.read(path));
    // The encoder stores the comment as DESCRIPTION: 250 bytes less "DESCRIPTION=".
    EXPECT_EQ(ogg.comment(), std::string(250 - 12, 'c'));
}

TEST_F(OggVorbisTest, ALastGranulePositionThatCannotBeRightIsNotTrusted) {
    struct Case {
        const char* what;
        std::uint64_t granule;
    };
    const Case cases[] = {
        {"as written", 4 * 44100},
        {"far beyond the file", 0xFFFFFFF0u},
        {"beyond any 64-bit use", 0x7FFFFFFFFFFFFFF0u},
        {"behind the page before", 10},
    };
    std::uint32_t asWritten = 0;  // the average rate of the intact file
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = test::makeOggWithLastGranule(dir.file("g.ogg"), 4, c.granule);
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.read(path));
        // The rate of the pages before the last one carries the length to the file's end.
        EXPECT_NEAR(ogg.duration(), 4.0, 0.2);
        EXPECT_TRUE(ogg.valid());
        if (asWritten == 0) {
            asWritten = ogg.averageBitRate();
            ASSERT_GT(asWritten, 0u);
        }
        EXPECT_NEAR(ogg.averageBitRate(), asWritten, 2.0);
    }
}

TEST_F(OggVorbisTest, NotOggOrTooShortIsNotValid) {
    test::writeFile(dir.file("x.ogg"), std::string(1000, 'x'));
    TOggVorbis ogg;
    EXPECT_FALSE(ogg.read(dir.file("x.ogg")));
    EXPECT_FALSE(ogg.valid());
    EXPECT_FALSE(ogg.read(dir.file("missing.ogg")));
    EXPECT_TRUE(ogg.openFailed());
    TagRecord record;
    std::string description = "before";
    EXPECT_FALSE(ReadFileInfo(dir.file("x.ogg"), record, description));
    EXPECT_EQ(description, "before");
}

TEST_F(OggVorbisTest, WritingKeepsAudioPagesAndEveryChecksum) {
    const std::string path = makeOgg(
        "w.ogg", {"TITLE=Old", "ARTIST=Someone", "REPLAYGAIN_TRACK_GAIN=-3.20 dB", "DATE=1999"});
    const std::string before = readBytes(path);
    const auto oldPages = pagesOf(before);
    ASSERT_GE(oldPages.size(), 4u);

    TOggVorbis ogg;
    ASSERT_TRUE(ogg.read(path));
    ogg.setTitle("Новое название");
    ogg.setComment("jingle");
    ASSERT_TRUE(ogg.writeComments(path)) << ogg.writeError();

    const std::string after = readBytes(path);
    const auto newPages = pagesOf(after);
    ASSERT_EQ(newPages.size(), oldPages.size());
    for (std::size_t i = 0; i < newPages.size(); ++i) {
        EXPECT_TRUE(newPages[i].crcValid) << "page " << i;
        EXPECT_EQ(newPages[i].sequence, oldPages[i].sequence);
    }
    // The first page and every page after the second are byte-identical.
    EXPECT_EQ(after.substr(0, oldPages[1].offset), before.substr(0, oldPages[1].offset));
    EXPECT_EQ(after.substr(newPages[2].offset), before.substr(oldPages[2].offset));
    EXPECT_EQ(after.find("REPLAYGAIN"), std::string::npos);

    TOggVorbis reread;
    ASSERT_TRUE(reread.read(path));
    EXPECT_TRUE(reread.valid());
    EXPECT_EQ(reread.title(), "Новое название");
    EXPECT_EQ(reread.artist(), "Someone");
    EXPECT_EQ(reread.date(), "1999");
    EXPECT_EQ(reread.comment(), "jingle");
    EXPECT_EQ(reread.vendor(), ogg.vendor());
    EXPECT_EQ(reread.samples(), 88200);

    // Through a symbolic link the file it points to is rewritten and the link stays a link.
    const std::string link = dir.file("link.ogg");
    std::filesystem::create_symlink(path, link);
    ogg.setComment("via link");
    ASSERT_TRUE(ogg.writeComments(link)) << ogg.writeError();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_TRUE(reread.read(path));
    EXPECT_EQ(reread.comment(), "via link");
    std::filesystem::remove(link);

    // A name of 255 bytes, the file system's limit: the temporary file beside it has a short
    // name of its own.
    const std::string longName = dir.file(std::string(251, 'o') + ".ogg");
    std::filesystem::rename(path, longName);
    ogg.setComment("long name");
    ASSERT_TRUE(ogg.writeComments(longName)) << ogg.writeError();
    ASSERT_TRUE(reread.read(longName));
    EXPECT_EQ(reread.comment(), "long name");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(OggVorbisTest, RefusedWritesLeaveTheFileUntouched) {
    const std::string path = makeOgg("r.ogg", {"TITLE=Keep"});
    const std::string before = readBytes(path);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.read(path));

    // More than 255 lacing values on the second page.
    ogg.setComment(std::string(70000, 'x'));
    EXPECT_FALSE(ogg.writeComments(path));
    EXPECT_FALSE(ogg.writeError().empty());
    EXPECT_EQ(readBytes(path), before);

    // The new file cannot be written beside the old one (the disk is full).
    ogg.setComment("short");
    {
        auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_FALSE(ogg.writeComments(path));
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    // A comment header that goes on past the second page.
    const std::string big = makeOgg("big.ogg", {"COMMENT=" + std::string(70000, 'y')});
    const std::string bigBefore = readBytes(big);
    TOggVorbis large;
    ASSERT_TRUE(large.read(big));
    EXPECT_EQ(large.comment(), std::string(238, 'y'));
    large.setComment("short");
    EXPECT_FALSE(large.writeComments(big));
    EXPECT_EQ(readBytes(big), bigBefore);

    EXPECT_FALSE(ogg.writeComments(dir.file("missing.ogg")));
}

// Counts the reads made through it.
class CountingSource final : public ByteSource {
  public:
    explicit CountingSource(std::string_view bytes) : inner_(bytes) {}
    std::uint64_t size() const override { return inner_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        ++reads;
        return inner_.readAt(offset, out);
    }
    int reads = 0;

  private:
    MemorySource inner_;
};

// A field count or a length that cannot fit in the comment packet means a damaged header: the
// reader stops at once instead of walking the rest of the file, and the writer refuses to build
// on it.
TEST_F(OggVorbisTest, ACountOrLengthBeyondTheCommentPacketStopsTheReader) {
    const std::string path = makeOgg("damaged.ogg", {"TITLE=Keep"});
    const std::string good = readBytes(path);
    const std::size_t header = good.find("\x03vorbis");
    ASSERT_NE(header, std::string::npos);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(good.data());
    const std::size_t vendorLengthAt = header + 7;
    const std::size_t countAt = vendorLengthAt + 4 + le32(bytes + vendorLengthAt);
    const std::size_t firstFieldLengthAt = countAt + 4;

    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        bool zeroTail;  // zero lengths after it: a count that is believed walks them all
    };
    for (const Case& c : {Case{"field count", countAt, 0xFFFFFFFFu, true},
                          Case{"vendor length", vendorLengthAt, 0x7FFFFFF0u, false},
                          Case{"field length", firstFieldLengthAt, 0xFFFFFFF0u, false}}) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        for (int k = 0; k < 4; ++k) {
            damaged[c.at + static_cast<std::size_t>(k)] =
                static_cast<char>((c.value >> (8 * k)) & 0xFF);
        }
        if (c.zeroTail) {
            std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(c.at + 4), damaged.end(), '\0');
        }
        CountingSource source(damaged);
        OggLayout layout;
        ASSERT_TRUE(readOggLayout(source, layout));
        EXPECT_FALSE(layout.commentsComplete);
        EXPECT_LT(source.reads, 100);

        const std::string damagedPath = dir.file("d.ogg");
        testing::writeBytes(damagedPath, damaged);
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.read(damagedPath));
        ogg.setTitle("New");
        EXPECT_FALSE(ogg.writeComments(damagedPath));
        EXPECT_EQ(readBytes(damagedPath), damaged);
    }

    CountingSource intact(good);
    OggLayout layout;
    ASSERT_TRUE(readOggLayout(intact, layout));
    EXPECT_TRUE(layout.commentsComplete);
    EXPECT_EQ(layout.fields[0], "Keep");
}

}  // namespace
}  // namespace noctiva::media
