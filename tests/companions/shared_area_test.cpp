/*
 * Tests a shared-memory area that two mappings of one POSIX object see alike. The player side
 * writes a query the database side reads, and the database side writes up to 15000 result records
 * the player reads back, each checked before use. Refused counts, field lengths, durations and
 * query lengths are logged. The free readers are also run on images shorter than the area. Opening
 * an existing object of another size, mode or owner throws PortError, while a new object is made
 * with mode 0600 and the full area size.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "companions/ports/port_error.hpp"
#include "companions/ports/shared_area.hpp"
#include "port_test_support.hpp"

namespace noctiva::companions::ports {
namespace {

using playlists::M3uRecord;

// A shared-memory name of this test alone, removed afterwards.
struct TestAreaName {
    std::string name;
    explicit TestAreaName(const std::string& what)
        : name("/noctiva-test-" + std::to_string(getpid()) + "-" + what) {
        ::shm_unlink(name.c_str());
    }
    ~TestAreaName() { ::shm_unlink(name.c_str()); }
};

// The fields follow k so order can be checked: k = 3 gives title "Песня 3", path "/music/3.mp3"
// and 3000 ms. The limits 30 and 255 are the largest lengths the refusal test accepts.
M3uRecord resultRecord(int k) {
    M3uRecord record = playlists::emptyM3uRecord();
    playlists::setFieldText(record.Title, "Песня " + std::to_string(k), 30);
    playlists::setFieldText(record.Artist, "Artist " + std::to_string(k), 30);
    playlists::setFieldText(record.Path, "/music/" + std::to_string(k) + ".mp3", 255);
    record.DurationMs = k * 1000;
    return record;
}

TEST(SharedArea, TheQueryIsCutTo30CharactersAndSeenByTheOtherMapping) {
    TestAreaName name("query");
    SharedArea player(name.name);
    // Both objects open the same name, so what one writes the other reads.
    SharedArea database(name.name);
    EXPECT_EQ(player.bytes().size(), 6360424U);

    player.writeQuery("abcdefghijklmnopqrstuvwxyz0123456789ABCD");  // 40 characters
    EXPECT_EQ(database.readQuery(), std::optional<std::string>("abcdefghijklmnopqrstuvwxyz0123"));
    const std::string cyrillic = "Кино Кино Кино Кино Кино Кино Кино";  // 34 characters
    player.writeQuery(cyrillic);
    // The first byte is the length. 30 here means one byte per Cyrillic character, so the query
    // keeps 30 characters rather than 30 UTF-8 bytes. Six "Кино " make 30, ending in a space.
    EXPECT_EQ(database.bytes()[0], std::byte{30}) << "stored as single-byte text";
    EXPECT_EQ(database.readQuery(), std::optional<std::string>("Кино Кино Кино Кино Кино Кино "));
    player.writeQuery("");
    EXPECT_EQ(database.readQuery(), std::optional<std::string>(""));
}

TEST(SharedArea, AFullAnswerOf15000ResultsIsReadBackInOrder) {
    TestAreaName name("full");
    SharedArea player(name.name);
    SharedArea database(name.name);
    std::vector<M3uRecord> results;
    for (int k = 1; k <= 15000; ++k) {
        results.push_back(resultRecord(k));
    }
    database.writeResults(results);
    const ResultsRead read = player.readResults(15000);
    ASSERT_EQ(read.records.size(), 15000U);
    EXPECT_EQ(read.refusedRecords, 0U);
    EXPECT_EQ(playlists::fieldText(read.records.back().Title), "Песня 15000");
    EXPECT_EQ(playlists::fieldText(read.records.back().Path), "/music/15000.mp3");
    EXPECT_EQ(read.records.front().DurationMs, 1000);
    // A count of zero reads nothing and is no refusal.
    EXPECT_TRUE(player.readResults(0).records.empty());

    results.push_back(resultRecord(15001));
    // One record past the 15000 the area holds makes the write throw.
    EXPECT_THROW(database.writeResults(results), std::length_error);
}

// Everything the database wrote is checked before the player uses it.
TEST(SharedArea, RefusesBadCountsAndRecordsAndLogsThem) {
    struct Case {
        const char* name;
        std::function<void(M3uRecord&)> spoil;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"title length 31", [](M3uRecord& r) { r.Title[0] = 31; }, "title's length"},
        {"artist length 200", [](M3uRecord& r) { r.Artist[0] = static_cast<char>(200); },
         "artist's length"},
        {"album length 31", [](M3uRecord& r) { r.Album[0] = 31; }, "album's length"},
        {"year length 5", [](M3uRecord& r) { r.Year[0] = 5; }, "year's length"},
        {"comment length 255", [](M3uRecord& r) { r.TextField6[0] = static_cast<char>(255); },
         "a text's length"},
        {"negative duration", [](M3uRecord& r) { r.DurationMs = -1; }, "negative"},
    };
    TestAreaName name("bad");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogLines log;
        // Every case reopens the same name. Each write overwrites the first three records, so
        // earlier cases leave nothing that is read.
        SharedArea area(name.name, log.sink());
        std::vector<M3uRecord> results{resultRecord(1), resultRecord(2), resultRecord(3)};
        // Only the middle record is spoiled. The two around it must survive, and the log names it
        // by its 1-based number, 2.
        c.spoil(results[1]);
        area.writeResults(results);
        const ResultsRead read = area.readResults(3);
        ASSERT_EQ(read.records.size(), 2U);
        EXPECT_EQ(read.refusedRecords, 1U);
        // The second record kept is the third written, so a refusal drops one record and does not
        // shift or stop the rest.
        EXPECT_EQ(playlists::fieldText(read.records[1].Title), "Песня 3");
        EXPECT_TRUE(log.contains("refused result 2: ")) << c.name;
        EXPECT_TRUE(log.contains(c.logged));
    }
    // Fields filled to their very last byte are fine.
    M3uRecord full = resultRecord(1);
    // A length byte equal to the field's capacity is accepted: 30 for title, 4 for year, 255 for
    // path. One more is refused.
    full.Title[0] = 30;
    full.Year[0] = 4;
    full.Path[0] = static_cast<char>(255);
    EXPECT_EQ(recordFault(full), std::nullopt);

    for (const std::int64_t count :
         {std::int64_t{-1}, std::int64_t{15001}, std::int64_t{1} << 40}) {
        test::LogLines log;
        SharedArea area(name.name, log.sink());
        const ResultsRead read = area.readResults(count);
        EXPECT_TRUE(read.countRefused) << count;
        EXPECT_TRUE(read.records.empty());
        EXPECT_TRUE(log.contains("refused an answer of " + std::to_string(count)));
    }

    test::LogLines log;
    SharedArea area(name.name, log.sink());
    // A query length byte of 31, one over the limit, makes the read give nothing and log the byte.
    area.bytes()[0] = std::byte{31};
    EXPECT_EQ(area.readQuery(), std::nullopt);
    EXPECT_TRUE(log.contains("length byte is 31"));
}

// An image shorter than the area (as the fuzz target feeds) never reads past its end.
TEST(SharedArea, RecordsPastAShortImageAreRefused) {
    std::vector<std::byte> image(3 * kRecordSize);
    const M3uRecord one = resultRecord(1);
    std::memcpy(image.data() + kRecordSize, &one, kRecordSize);
    std::memcpy(image.data() + 2 * kRecordSize, &one, kRecordSize);
    test::LogLines log;
    // Five records are asked of an image holding three record sizes. Two come back, and records
    // that would lie past the image's end are refused instead of being read.
    const ResultsRead read = readResultRecords(image, 5, log.sink());
    EXPECT_EQ(read.records.size(), 2U);
    EXPECT_EQ(read.refusedRecords, 3U);
    EXPECT_TRUE(log.contains("beyond the area"));
    // Ten bytes are too few for a query record.
    EXPECT_EQ(readQueryRecord(std::span(image).first(10), log.sink()), std::nullopt);
}

TEST(SharedArea, AnObjectOfAnotherSizeModeOrOwnerIsRefused) {
    TestAreaName name("odd");
    {
        const int fd = ::shm_open(name.name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // An existing object of 4096 bytes is not reused.
        ASSERT_EQ(::ftruncate(fd, 4096), 0);
        ::close(fd);
        EXPECT_THROW(SharedArea{name.name}, PortError);
        ::shm_unlink(name.name.c_str());
    }
    {
        const int fd = ::shm_open(name.name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ::fchmod(fd, 0644);
        ::close(fd);
        EXPECT_THROW(SharedArea{name.name}, PortError);
        ::shm_unlink(name.name.c_str());
    }
    // Only root can hand the object to another user id, so this case runs only as root.
    if (geteuid() == 0) {
        const int fd = ::shm_open(name.name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        ::close(fd);
        EXPECT_THROW(SharedArea{name.name}, PortError);
    }
    ::shm_unlink(name.name.c_str());
    // With the name unlinked, the constructor creates the object itself, and its mode and size are
    // checked below.
    SharedArea fresh(name.name);
    struct stat info {};
    const int fd = ::shm_open(name.name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ::fstat(fd, &info);
    ::close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), kSharedAreaSize);
}

}  // namespace
}  // namespace noctiva::companions::ports
