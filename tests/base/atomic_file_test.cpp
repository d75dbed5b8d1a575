#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "base/write_target.hpp"
#include "support/fixtures.hpp"
#include "support/named_pipe.hpp"

namespace noctiva::base {
namespace {

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(writeFileAtomically(path, "old").ok());
    ASSERT_TRUE(writeFileAtomically(path, "new content").ok());
    std::string content;
    ASSERT_TRUE(readWholeFile(path, content));
    EXPECT_EQ(content, "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(AtomicFile, KeepsPermissionsAndIgnoresLeftoversOfACrash) {
    test::TempDir dir;
    const std::string path = dir.file("p.ini");
    ASSERT_TRUE(writeFileAtomically(path, "a").ok());
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    test::writeFile(path + ".tmp-" + std::to_string(::getpid()), "left from a crash");
    ASSERT_TRUE(writeFileAtomically(path, "b").ok());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string content;
    ASSERT_TRUE(readWholeFile(path, content));
    EXPECT_EQ(content, "b");
}

TEST(AtomicFile, FailureNamesTheStepAndKeepsTheOldFile) {
    test::TempDir dir;
    const auto missing = writeFileAtomically(dir.file("no/such/folder/x"), "data");
    EXPECT_EQ(missing.failedStep, WriteStep::Create);
    EXPECT_STREQ(writeStepName(missing.failedStep), "create");

    // A folder in the way of the rename: the temporary file is written, the rename fails.
    std::filesystem::create_directory(dir.file("target"));
    std::filesystem::create_directory(dir.file("target/inner"));
    const auto blocked = writeFileAtomically(dir.file("target"), "data");
    EXPECT_EQ(blocked.failedStep, WriteStep::Rename);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("target/inner")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

std::string contentOf(const std::string& path) {
    std::string content;
    EXPECT_TRUE(readWholeFile(path, content)) << path;
    return content;
}

std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// A file marked read-only is the user's "do not change": the rename into the folder would
// replace it all the same, so the save must refuse. The mark is the absence of every write bit,
// which the save honours even for the superuser, so this holds when the tests run as root.
TEST(AtomicFile, RefusesAReadOnlyTargetAndLeavesIt) {
    test::TempDir dir;
    const std::string path = dir.file("Default.prf");
    test::writeFile(path, "kept");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const WriteOutcome outcome = writeFileAtomically(path, "replaced");
    EXPECT_EQ(outcome.failedStep, WriteStep::Refuse);
    EXPECT_EQ(outcome.error, EACCES);
    EXPECT_EQ(contentOf(path), "kept");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    EXPECT_EQ(replaceRefusal(dir.file("missing")), 0);
}

// Saving through a link changes the file it names; the link stays a link (relative and
// absolute links, and a chain of two).
TEST(AtomicFile, WritesThroughSymbolicLinks) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    test::writeFile(dir.file("real/list.m3u"), "old");
    std::filesystem::create_symlink("real/list.m3u", dir.file("relative.m3u"));
    std::filesystem::create_symlink(dir.file("relative.m3u"), dir.file("chain.m3u"));

    ASSERT_TRUE(writeFileAtomically(dir.file("relative.m3u"), "one").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("relative.m3u")));
    EXPECT_EQ(contentOf(dir.file("real/list.m3u")), "one");

    ASSERT_TRUE(writeFileAtomically(dir.file("chain.m3u"), "two").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("chain.m3u")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("relative.m3u")));
    EXPECT_EQ(contentOf(dir.file("real/list.m3u")), "two");
    EXPECT_EQ(entriesIn(dir.file("real")), 1u);
}

// A name of 255 bytes, the most the file system allows: the temporary file beside it must not
// need a longer one.
TEST(AtomicFile, SavesAFileWhoseNameIsAtTheLimit) {
    test::TempDir dir;
    const std::string path = dir.file(std::string(251, 'n') + ".m3u");
    ASSERT_TRUE(writeFileAtomically(path, "first").ok());
    ASSERT_TRUE(writeFileAtomically(path, "second").ok());
    EXPECT_EQ(contentOf(path), "second");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// What stands at a path a program writes to, made in a test folder, and how to see what the write
// left there.
struct Scene {
    std::string path;  // given to the writer
    // What the target holds after the write; nullopt where nothing can be read back (a device).
    std::function<std::optional<std::string>()> received;
    // The node is still what it was (a device, a pipe, a link, a file with its mode).
    std::function<bool()> unchanged;
};

// The read end of a named pipe, opened before the write as a program reading it would be.
class PipeReader {
  public:
    explicit PipeReader(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~PipeReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    std::string drain() const {
        std::string got;
        char buf[256];
        ssize_t n = 0;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) {
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int fd_;
};

// Standard output sent into a pipe for the life of the object; with `readerGone` the pipe's
// reading end is closed at once, as when the program reading our output has ended.
class CapturedStandardOutput {
  public:
    explicit CapturedStandardOutput(bool readerGone = false) {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        EXPECT_EQ(::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK), 0);
        ::dup2(pipe_[1], STDOUT_FILENO);
        if (readerGone) {
            ::close(pipe_[0]);
            pipe_[0] = -1;
        }
    }
    ~CapturedStandardOutput() {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        if (pipe_[0] >= 0) {
            ::close(pipe_[0]);
        }
        ::close(pipe_[1]);
    }
    CapturedStandardOutput(const CapturedStandardOutput&) = delete;
    CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;
    std::string drain() const {
        std::string got;
        char buf[256];
        ssize_t n = 0;
        while ((n = ::read(pipe_[0], buf, sizeof buf)) > 0) {
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int saved_ = -1;
    int pipe_[2] = {-1, -1};
};

bool isKind(const std::string& path, mode_t kind) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A device node needs the superuser and a file system that allows them; elsewhere a named pipe
// stands in, which is written in place by the same rule.
bool makeNullDevice(const std::string& path) {
    struct statvfs fs {};
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (::geteuid() != 0 || ::statvfs(folder.c_str(), &fs) != 0 || (fs.f_flag & ST_NODEV) != 0) {
        return false;
    }
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

enum class Writer { Replace, Append };

WriteOutcome writeWith(Writer writer, const std::string& path, std::string_view content) {
    return writer == Writer::Replace ? writeFileAtomically(path, content)
                                     : appendToFile(path, content);
}

struct TargetCase {
    const char* name;
    std::function<Scene(const test::TempDir&, std::vector<std::shared_ptr<void>>&)> make;
    WriteStep failsAt;  // None when the write is to succeed
    int error;
    std::optional<std::string> replaced;  // what the target holds after writeFileAtomically
    std::optional<std::string> appended;  // ... after appendToFile
};

// Every file the programs write (lists, settings, profiles, the report, the now-playing files,
// the generator's -o) goes through these two writers, so this table is the rule for all of them.
// The old content is "old\n", the new "new\n".
TEST(AtomicFile, EveryKindOfTargetIsWrittenByTheOneRule) {
    const TargetCase cases[] = {
        {"a device node",
         [](const test::TempDir& dir, auto& keep) {
             const std::string path = dir.file("null");
             if (makeNullDevice(path)) {
                 return Scene{path, [] { return std::optional<std::string>(); },
                              [path] { return isKind(path, S_IFCHR); }};
             }
             test::makeNamedPipe(path);
             auto reader = std::make_shared<PipeReader>(path);
             keep.push_back(reader);
             return Scene{path, [reader] { return std::optional(reader->drain()); },
                          [path] { return isKind(path, S_IFIFO); }};
         },
         WriteStep::None, 0, std::nullopt, std::nullopt},
        {"a named pipe a program reads",
         [](const test::TempDir& dir, auto& keep) {
             const std::string path = dir.file("feed");
             test::makeNamedPipe(path);
             auto reader = std::make_shared<PipeReader>(path);
             keep.push_back(reader);
             return Scene{path, [reader] { return std::optional(reader->drain()); },
                          [path] { return isKind(path, S_IFIFO); }};
         },
         WriteStep::None, 0, "new\n", "new\n"},
        {"a named pipe nobody reads: refused at once, not waited on",
         [](const test::TempDir& dir, auto&) {
             const std::string path = dir.file("feed");
             test::makeNamedPipe(path);
             return Scene{path, [] { return std::optional<std::string>(); },
                          [path] { return isKind(path, S_IFIFO); }};
         },
         WriteStep::Create, ENXIO, std::nullopt, std::nullopt},
        {"a symbolic link: the file it names is written, the link stays",
         [](const test::TempDir& dir, auto&) {
             std::filesystem::create_directory(dir.file("real"));
             test::writeFile(dir.file("real/list.m3u"), "old\n");
             std::filesystem::create_symlink("real/list.m3u", dir.file("list.m3u"));
             const std::string real = dir.file("real/list.m3u");
             const std::string link = dir.file("list.m3u");
             return Scene{link, [real] { return std::optional(contentOf(real)); },
                          [link, real] {
                              return isKind(link, S_IFLNK) && isKind(real, S_IFREG) &&
                                     entriesIn(real.substr(0, real.rfind('/'))) == 1;
                          }};
         },
         WriteStep::None, 0, "new\n", "old\nnew\n"},
        {"a read-only file: left as it is",
         [](const test::TempDir& dir, auto&) {
             const std::string path = dir.file("Default.prf");
             test::writeFile(path, "old\n");
             ::chmod(path.c_str(), 0444);
             return Scene{path, [path] { return std::optional(contentOf(path)); },
                          [path] { return isKind(path, S_IFREG) && modeOf(path) == 0444; }};
         },
         WriteStep::Refuse, EACCES, "old\n", "old\n"},
        {"a regular file: replaced whole, its mode kept",
         [](const test::TempDir& dir, auto&) {
             const std::string path = dir.file("list.m3u");
             test::writeFile(path, "old\n");
             ::chmod(path.c_str(), 0640);
             return Scene{path, [path] { return std::optional(contentOf(path)); },
                          [path, &dir] {
                              return isKind(path, S_IFREG) && modeOf(path) == 0640 &&
                                     entriesIn(dir.path()) == 1;
                          }};
         },
         WriteStep::None, 0, "new\n", "old\nnew\n"},
        {"\"-\": standard output",
         [](const test::TempDir&, auto& keep) {
             auto out = std::make_shared<CapturedStandardOutput>();
             keep.push_back(out);
             return Scene{std::string(kStandardOutputName),
                          [out] { return std::optional(out->drain()); }, [] { return true; }};
         },
         WriteStep::None, 0, "new\n", "new\n"},
        {"\"-\" when the program reading it has ended: an error, not the end of this one",
         [](const test::TempDir&, auto& keep) {
             keep.push_back(std::make_shared<CapturedStandardOutput>(true));
             return Scene{std::string(kStandardOutputName),
                          [] { return std::optional<std::string>(); }, [] { return true; }};
         },
         WriteStep::Write, EPIPE, std::nullopt, std::nullopt},
    };
    for (const Writer writer : {Writer::Replace, Writer::Append}) {
        for (const TargetCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (writer == Writer::Replace ? " (replace)" : " (append)"));
            test::TempDir dir;
            std::vector<std::shared_ptr<void>> keep;
            const Scene scene = c.make(dir, keep);
            WriteOutcome outcome;
            // A writer that waited for a reader would hang here; the pipe gets one if it does.
            const bool returned = test::returnsWithoutWaiting(
                scene.path, [&] { outcome = writeWith(writer, scene.path, "new\n"); });
            EXPECT_TRUE(returned);
            EXPECT_EQ(outcome.failedStep, c.failsAt) << describeWriteFailure(outcome);
            EXPECT_EQ(outcome.error, c.error);
            const std::optional<std::string> expected =
                writer == Writer::Replace ? c.replaced : c.appended;
            const std::optional<std::string> received = scene.received();
            if (expected) {
                EXPECT_EQ(received, expected);
            }
            EXPECT_TRUE(scene.unchanged());
        }
    }
    // The words an operator reads for the two refusals.
    EXPECT_EQ(describeWriteFailure({WriteStep::Refuse, EACCES}), "the file is read-only");
    EXPECT_EQ(describeWriteFailure({WriteStep::Create, ENXIO}), "no program is reading the pipe");
}

TEST(AtomicFile, ReadingRefusesAPipeAndAFolderAtOnce) {
    test::TempDir dir;
    const std::string pipe = dir.file("Default.prf");
    test::makeNamedPipe(pipe);
    bool read = true;
    std::string content = "x";
    EXPECT_TRUE(test::returnsWithoutWaiting(pipe, [&] { read = readWholeFile(pipe, content); }));
    EXPECT_FALSE(read);
    EXPECT_TRUE(content.empty());
    EXPECT_FALSE(readWholeFile(dir.path(), content));
}

}  // namespace
}  // namespace noctiva::base
