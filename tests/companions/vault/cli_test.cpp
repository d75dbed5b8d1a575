/*
 * Runs the vault command line in-process and as a built program, and checks exit codes, the text
 * on each stream and what reaches the library database. A shared library tree is built once for
 * the suite. Each test gets its own work folder for databases and copies. `run` hands
 * `runCommandLine` two temporary files and reads them back, so standard output and the error
 * stream can be checked apart. The program test repeats a station's script: scan, JSON search,
 * then a rescan after deleting a file.
 */
#include "companions/vault/vault_cli.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/version.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "library_tree.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

namespace fs = std::filesystem;

// What a command printed on each stream.
struct CommandOutput {
    int code = -1;
    std::string out;
    std::string err;
};

// Rewinds first because the command leaves the position at the end of what it wrote, then appends
// 4096-byte chunks until fread returns 0. The file is closed here, so the handle must not be used
// after this call.
std::string readBack(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Both temporary files are closed by `readBack`, so a `CommandOutput` is all that remains of a
// run.
CommandOutput run(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CommandOutput r;
    r.code = runCommandLine(args, out, err);
    r.out = readBack(out);
    r.err = readBack(err);
    return r;
}

class VaultCommandLine : public ::testing::Test {
  protected:
    // The extra copy of the Queen MP3 makes this tree hold 9 music files: Queen, the quoted copy,
    // two Кино tracks, Ария, the WAV and three damaged files. The text file is not counted.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();  // one tree for the suite, made once
        tree_ = test::makeLibraryTree(dir_->file("library"));
        // A file name that JSON must escape.
        fs::copy_file(tree_.queenMp3, tree_.root + "/en/Say \"Hi\"\\.mp3");
    }
    // Dropping the TempDir at suite end ends the shared tree's lifetime; tests must not keep its
    // paths afterwards.
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<test::TempDir> dir_;
    static test::LibraryTree tree_;
    // Per test, so each case starts with an empty work folder and no database in it.
    test::TempDir work_;
};

std::unique_ptr<test::TempDir> VaultCommandLine::dir_;
test::LibraryTree VaultCommandLine::tree_;

TEST_F(VaultCommandLine, WrongArgumentsChangeNothing) {
    // No case below may create this file; the check after the loop depends on that.
    const std::string db = work_.file("Vault.dfs");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;  // part of what goes to the error stream
    };
    // Usage mistakes exit with 2 and failures found while running (a missing folder, no library,
    // an unopenable database) exit with 1. Each row gives a part of the error text rather than the
    // whole.
    const std::vector<Case> cases = {
        {{"bogus"}, 2, "unknown command 'bogus'"},
        {{"scan", "--db", db}, 2, "name at least one folder"},
        {{"scan", "--db"}, 2, "--db needs a value"},
        {{"scan", "--db", db, tree_.root, work_.file("nowhere")}, 1, "is not a folder"},
        {{"scan", "--db", db, "--json", tree_.root}, 2, "unknown option '--json'"},
        {{"search", "--db", db, "x"}, 1, "no library at"},
        {{"search", "--db", db, "--field", "7", "x"}, 2, "--field takes 0 to 6"},
        {{"search", "--db", db, "--field", "1x", "x"}, 2, "--field takes 0 to 6"},
        {{"search", "--db", db}, 2, "give the text"},
        {{"hidden", "12x", db}, 2, "no window handle"},
        {{"scan", "--db", work_.file("no/such/folder.dfs"), tree_.root}, 1, "Cannot open"},
    };
    // The joined arguments label each case through SCOPED_TRACE, so a failure names the command
    // that caused it.
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const CommandOutput r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A failed command must keep standard output empty, so a script reading it never sees
        // partial results.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The scan that named a missing folder stored nothing, not even the good folder.
    EXPECT_FALSE(fs::exists(db));
}

TEST_F(VaultCommandLine, HelpAndVersionGoToStandardOutput) {
    const CommandOutput help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("vault scan [--db FILE] FOLDER..."), std::string::npos);
    EXPECT_NE(help.out.find("vault search [--db FILE] [--field 0-6] [--json] TEXT"),
              std::string::npos);
    const CommandOutput version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version line must match exactly, including the trailing newline.
    EXPECT_EQ(version.out, std::string("vault ") + base::kVersionText + "\n");
}

// NOCTIVA_HOME is set only around the run and unset at once, so later tests never see it. The
// trailing slash on the folder must not reach the stored folder list.
TEST_F(VaultCommandLine, ScanLogsSkippedFilesAndUsesTheDataFolderByDefault) {
    const std::string home = work_.file("home");
    ::setenv("NOCTIVA_HOME", home.c_str(), 1);
    const CommandOutput scan = run({"scan", tree_.root + "/"});
    ::unsetenv("NOCTIVA_HOME");
    EXPECT_EQ(scan.code, 0) << scan.err;
    // 9 found, 6 read, 3 skipped (noise.mp3, empty.ogg, cut.wma). A first scan has nothing
    // unchanged or removed.
    EXPECT_EQ(scan.out, "found 9, read 6, skipped 3, unchanged 0, removed 0\n");
    // Each skipped file gets its own "skipped PATH: " line on the error stream, followed by the
    // reason.
    for (const std::string& bad : {tree_.noiseMp3, tree_.emptyOgg, tree_.cutWma}) {
        EXPECT_NE(scan.err.find("skipped " + bad + ": "), std::string::npos) << scan.err;
    }
    // With no --db, the database is placed at NOCTIVA_HOME + "/Database/Vault.dfs".
    SqliteStore store(home + "/Database/Vault.dfs");
    EXPECT_EQ(store.folders(), std::vector<std::string>{tree_.root});
    EXPECT_EQ(store.count(), 6u);
}

// The program as a station's script runs it: scan, search as JSON, rescan after a change.
TEST_F(VaultCommandLine, TheProgramScansAndSearches) {
#ifndef NOCTIVA_VAULT_PROGRAM
    GTEST_SKIP() << "the vault program is built with the player's window layer";
#else
    const std::string vault = NOCTIVA_VAULT_PROGRAM;
    const std::string db = work_.file("Vault.dfs");
    const std::string root = work_.file("library");
    // A private copy, because this test deletes a file and must not touch the shared tree.
    fs::copy(tree_.root, root, fs::copy_options::recursive);

    std::string out;
    ASSERT_EQ(test::runProgram({vault, "scan", "--db", db, root}, &out), 0);
    EXPECT_EQ(out, "found 9, read 6, skipped 3, unchanged 0, removed 0\n");

    // Field 1 (artist): both spellings of the band, in the player's order, every key present.
    out.clear();
    ASSERT_EQ(
        test::runProgram({vault, "search", "--db", db, "--field", "1", "--json", "кино"}, &out), 0);
    const std::string first =
        "{\"artist\": \"КИНО\", \"title\": \"Группа крови\", \"album\": "
        "\"Группа крови\", \"year\": \"1988\", \"genre\": \"Rock\", "
        "\"comment\": \"Music\", \"path\": \"" +
        root + "/ru/Кино/Группа крови.mp3\", \"duration_ms\": ";
    // rfind at position 0 is a prefix check. The output must open with the results list, and its
    // first entry is the uppercase КИНО track, with every key up to duration_ms.
    ASSERT_EQ(out.rfind("{\"results\": [\n  " + first, 0), 0u) << out;
    const std::size_t second = out.find("\"title\": \"Кукушка\"");
    EXPECT_NE(second, std::string::npos) << out;
    // The second occurrence of "artist" is also the last one, so the output holds exactly two
    // results.
    EXPECT_EQ(out.find("\"artist\"", out.find("\"artist\"") + 1), out.rfind("\"artist\""))
        << "two results";
    // The list must close as a newline, "]}" and a final newline.
    EXPECT_EQ(out.substr(out.size() - 4), "\n]}\n");

    // Title is the default field; a quote and a backslash in a path are escaped.
    out.clear();
    ASSERT_EQ(test::runProgram({vault, "search", "--db", db, "--json", "BOHEMIAN"}, &out), 0);
    // The quote and the backslash in the file name must appear in the path as \" and \\.
    EXPECT_NE(out.find("\"path\": \"" + root + "/en/Say \\\"Hi\\\"\\\\.mp3\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"path\": \"" + root + "/en/Queen - Bohemian.MP3\""), std::string::npos);

    // Nothing found is an empty list, not an error.
    out.clear();
    ASSERT_EQ(test::runProgram({vault, "search", "--db", db, "--json", "zzz"}, &out), 0);
    EXPECT_EQ(out, "{\"results\": []}\n");

    // A rescan after a file is deleted reads nothing and drops it.
    fs::remove(root + "/en/Queen - Bohemian.MP3");
    out.clear();
    ASSERT_EQ(test::runProgram({vault, "scan", "--db", db, root}, &out), 0);
    // Queen was deleted: 8 found, and nothing needs reading. 5 of the 6 stored records are
    // unchanged and 1 is removed. The damaged three are tried and skipped again.
    EXPECT_EQ(out, "found 8, read 0, skipped 3, unchanged 5, removed 1\n");

    // Field 9 is outside 0 to 6, so this is a usage error with code 2.
    EXPECT_EQ(test::runProgram({vault, "search", "--db", db, "--field", "9", "x"}), 2);
#endif
}

}  // namespace
}  // namespace noctiva::companions::vault
