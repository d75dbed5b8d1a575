// rotagen run as a program, the way scripts use it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "base/version.hpp"
#ifdef NOCTIVA_ROTAGEN_PROGRAM
#include "companions/link/companion_link.hpp"
#endif
#include "companions/ports/port.hpp"
#include "companions/vault/store.hpp"
#include "generated_library.hpp"
#include "port_test_support.hpp"
#include "support/fixtures.hpp"
#include "support/running_program.hpp"

namespace noctiva::companions::rotagen {
namespace {

#ifdef NOCTIVA_ROTAGEN_PROGRAM
// The path of the built program, when the build supplies it; otherwise it is empty, and every
// fixture test is then skipped in SetUp.
const std::string kProgram = NOCTIVA_ROTAGEN_PROGRAM;
#else
const std::string kProgram;
#endif

// A half-hour clock of five slots, shared by every run that reads day.rot.
const char* const kRules =
    "hour = 30\nartist-tracks = 4\nartist-minutes = 20\ntitle-hours = 3\njingle-every = 2\n"
    "advert-id = ADV\njingle-id = JNG\n"
    "jingle\nmusic genre=Rock\nmusic\nadvert\nmusic\n";

// Outcome of one run; status stays -1 if the spawn failed or if the child did not exit normally,
// for example when a signal killed it.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

class RotagenProgram : public ::testing::Test {
  protected:
    // Before each test, writes day.rot and library.tsv into the test's own folder: 240 music
    // tracks from 40 artists with 6 songs each, then 40 adverts and 12 jingles.
    void SetUp() override {
        if (kProgram.empty()) {
            GTEST_SKIP() << "rotagen is built with the window layer only";
        }
        test::writeFile(dir.file("day.rot"), kRules);
        std::string listing;
        for (const auto& t : test::generatedLibrary({.artists = 40, .songsPerArtist = 6})) {
            // Columns go path, artist, title, genre, year, comment, seconds, the seven-column
            // listing parseTrackListing reads; every generated length is whole seconds, so
            // dividing by 1000 loses nothing.
            listing += t.path + "\t" + t.artist + "\t" + t.title + "\t" + t.genre + "\t" + t.year +
                       "\t" + t.comment + "\t" + std::to_string(t.durationMs / 1000) + "\n";
        }
        test::writeFile(dir.file("library.tsv"), listing);
    }

    // Runs the program once, its standard output and error each into a file of its own.
    ProgramRun run(std::vector<std::string> args) {
        // The program path serves both as argv[0] and as the file posix_spawn runs.
        args.insert(args.begin(), kProgram);
        // argv points into the strings held by args, so args must stay alive and unchanged until
        // the spawn returns; the array ends with a null pointer as exec requires.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string out = dir.file("stdout.txt");
        const std::string err = dir.file("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Each run truncates the same two files, so output from an earlier run never leaks into
        // this one.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // Passing environ hands the child any variables set by ScopedEnv, such as NOCTIVA_HOME.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ProgramRun r;
        if (spawned != 0) {
            return r;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        base::readWholeFile(out, r.out);
        base::readWholeFile(err, r.err);
        return r;
    }

    std::vector<std::string> generate(std::vector<std::string> more) {
        std::vector<std::string> args{"generate", "--tracks", dir.file("library.tsv"), "--rules",
                                      dir.file("day.rot")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    test::TempDir dir;
};

TEST_F(RotagenProgram, AnswersHelpAndVersion) {
    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("rotagen generate"), std::string::npos) << help.out;
    const ProgramRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Exactly the name, the version text and one newline, all on standard output.
    EXPECT_EQ(version.out, std::string("rotagen ") + base::kVersionText + "\n");
}

TEST_F(RotagenProgram, WritesTheSameListForTheSameSeed) {
    const ProgramRun first = run(
        generate({"--hours", "3", "--seed", "11", "--start", "07:00", "-o", dir.file("a.m3u")}));
    ASSERT_EQ(first.status, 0) << first.err;
    // The log goes to standard error, a line per hour among it (number, start, items, length);
    // standard output is left to the list alone.
    EXPECT_EQ(first.out, "");
    // The first hour's log line shows the --start time as hours, minutes and seconds.
    EXPECT_NE(first.err.find("rotagen: час 1\t07:00:00\t"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("rotagen: час 3\t"), std::string::npos) << first.err;

    std::string a;
    std::string b;
    ASSERT_TRUE(base::readWholeFile(dir.file("a.m3u"), a));
    // The list opens with its header line ended by CRLF, followed by the first entry's info line.
    EXPECT_TRUE(a.starts_with("#EXTM3U\r\n#EXTINF:")) << a.substr(0, 40);
    EXPECT_NE(a.find("/jingles/"), std::string::npos);
    EXPECT_NE(a.find("/adverts/"), std::string::npos);

    // Without -o the same list goes to standard output.
    const ProgramRun again = run(generate({"--hours", "3", "--seed", "11"}));
    ASSERT_EQ(again.status, 0);
    // Same seed, so the bytes sent to standard output equal the file written with -o.
    EXPECT_EQ(again.out, a);

    ASSERT_EQ(run(generate({"--hours", "3", "--seed", "12", "-o", dir.file("b.m3u")})).status, 0);
    ASSERT_TRUE(base::readWholeFile(dir.file("b.m3u"), b));
    EXPECT_NE(a, b);
}

// -o writes where the player's own saves would: a link's file is replaced and the link kept, a
// read-only list is refused with a reason, a device or a pipe stays what it is, "-" is
// standard output.
TEST_F(RotagenProgram, OutputFollowsTheRuleOfEveryWriter) {
    std::filesystem::create_directory(dir.file("lists"));
    test::writeFile(dir.file("lists/day.m3u"), "old");
    // The link's target is relative, so it resolves from the link's own folder.
    std::filesystem::create_symlink("lists/day.m3u", dir.file("today.m3u"));
    const ProgramRun linked = run(generate({"--hours", "1", "-o", dir.file("today.m3u")}));
    ASSERT_EQ(linked.status, 0) << linked.err;
    // The write went through the link: the link stays a link, and the file it points at holds the
    // new list.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("today.m3u")));
    std::string list;
    ASSERT_TRUE(base::readWholeFile(dir.file("lists/day.m3u"), list));
    EXPECT_TRUE(list.starts_with("#EXTM3U\r\n#EXTINF:")) << list.substr(0, 40);

    const ProgramRun toStandardOutput = run(generate({"--hours", "1", "-o", "-"}));
    ASSERT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
    // Neither run gives --seed, so this equality holds only while the default seed stays the same
    // from run to run.
    EXPECT_EQ(toStandardOutput.out, list);
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));

    test::writeFile(dir.file("kept.m3u"), "kept");
    ASSERT_EQ(::chmod(dir.file("kept.m3u").c_str(), 0444), 0);
    const ProgramRun refused = run(generate({"--hours", "1", "-o", dir.file("kept.m3u")}));
    // Mode 0444 makes the file writable by no one, so the run is refused with status 1; the reason
    // names the path and its read-only state, and the old contents stay.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("список не записан в «" + dir.file("kept.m3u") +
                               "»: the file is read-only"),
              std::string::npos)
        << refused.err;
    std::string kept;
    ASSERT_TRUE(base::readWholeFile(dir.file("kept.m3u"), kept));
    EXPECT_EQ(kept, "kept");

    // A device node where the superuser may make one (never the machine's own /dev/null), a
    // named pipe with a reader elsewhere: written in place, and still what it was.
    const std::string node = dir.file("sink");
    struct stat st {};
    // Making a device node needs the superuser, so this part runs only as root; the node is
    // removed afterwards so the same name can become a pipe.
    if (::geteuid() == 0 && ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        const ProgramRun device = run(generate({"--hours", "1", "-o", node}));
        EXPECT_EQ(device.status, 0) << device.err;
        ASSERT_EQ(::lstat(node.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        ASSERT_EQ(::unlink(node.c_str()), 0);
    }
    ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
    // Opened for reading without blocking before the run, so the pipe already has a reader when
    // the program opens it to write.
    const int reader = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Nothing is read until the program has exited, so the whole one-hour list has to fit in the
    // pipe's buffer.
    const ProgramRun piped = run(generate({"--hours", "1", "-o", node}));
    EXPECT_EQ(piped.status, 0) << piped.err;
    std::string got;
    char buf[4096];
    ssize_t n = 0;
    // Drains the pipe; the writer has exited, so an empty pipe reads as end of file instead of
    // blocking.
    while ((n = ::read(reader, buf, sizeof buf)) > 0) {
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(reader);
    EXPECT_EQ(got, list);
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    // Still a named pipe: the program wrote into it instead of replacing it.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RotagenProgram, ReadsTheMusicDatabase) {
    const std::string db = dir.file("Vault.dfs");
    {
        // The store lives only in this block, so it is gone before the program opens the same
        // database file.
        const auto store = vault::openStore(db);
        const auto tracks =
            test::generatedLibrary({.artists = 8, .songsPerArtist = 3, .adverts = 0, .jingles = 0});
        store->upsert(tracks);
    }
    test::writeFile(dir.file("music.rot"), "hour = 20\nartist-tracks = 2\nmusic\n");
    const ProgramRun r =
        run({"generate", "--db", db, "--rules", dir.file("music.rot"), "--hours", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("#EXTINF:"), std::string::npos);
    // Each path follows the previous line's CRLF, so the entries carry the database records'
    // paths.
    EXPECT_NE(r.out.find("\r\n/music/"), std::string::npos) << r.out;
}

// One refused command line, with the expected exit status and a fragment that its standard error
// must contain.
struct BadRun {
    std::vector<std::string> args;  // after "generate"; {RULES} and {DIR} are replaced
    // 2 for usage errors (missing --rules, a bad --hours or --start, an unknown option); 1 for
    // input that cannot be read or used, and for a list that cannot be written.
    int status;
    const char* says;
};

TEST_F(RotagenProgram, RefusesBadInputWithAReasonAndWritesNothing) {
    test::writeFile(dir.file("bad.rot"), "hour = 60\nmusic genre=\n");
    // Header only, so the library holds no track at all.
    test::writeFile(dir.file("empty.tsv"),
                    "# path\tartist\ttitle\tgenre\tyear\tcomment\tseconds\n");
    test::writeFile(dir.file("nothing.rot"), "music genre=Polka\n");
    // Cases without -o would print to standard output, so the empty-output check covers them too.
    const BadRun cases[] = {
        {{"--tracks", "{DIR}/library.tsv", "--rules", "{DIR}/bad.rot", "-o", "{DIR}/out.m3u"},
         1,
         "bad.rot: строка 2: у фильтра «genre» пустое значение"},
        {{"--tracks", "{DIR}/library.tsv", "-o", "{DIR}/out.m3u"}, 2, "--rules FILE is required"},
        {{"--tracks", "{DIR}/library.tsv", "--rules", "{DIR}/day.rot", "--hours", "0", "-o",
          "{DIR}/out.m3u"},
         2,
         "--hours"},
        {{"--tracks", "{DIR}/library.tsv", "--rules", "{DIR}/day.rot", "--start", "25:00", "-o",
          "{DIR}/out.m3u"},
         2,
         "--start"},
        {{"--rules", "{DIR}/day.rot", "--shuffle", "yes"}, 2, "unknown option «--shuffle»"},
        {{"--db", "{DIR}/none.dfs", "--rules", "{DIR}/day.rot", "-o", "{DIR}/out.m3u"},
         1,
         "не найдена"},
        {{"--tracks", "{DIR}/day.rot", "--rules", "{DIR}/day.rot", "-o", "{DIR}/out.m3u"},
         1,
         "строка 1: ожидается 7 столбцов"},
        // An empty list is no success: nothing is written, and the reason is given.
        {{"--tracks", "{DIR}/empty.tsv", "--rules", "{DIR}/day.rot", "-o", "{DIR}/out.m3u"},
         1,
         "в библиотеке нет ни одной дорожки: список не составлен"},
        {{"--tracks", "{DIR}/library.tsv", "--rules", "{DIR}/nothing.rot", "-o", "{DIR}/out.m3u"},
         1,
         "ни одна дорожка библиотеки не подходит под правила «"},
        {{"--tracks", "{DIR}/empty.tsv", "--rules", "{DIR}/day.rot"},
         1,
         "в библиотеке нет ни одной дорожки"},
        {{"--tracks", "{DIR}/library.tsv", "--rules", "{DIR}/day.rot", "-o",
          "{DIR}/no/such/folder/out.m3u"},
         1,
         "список не записан в «"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"generate"};
        for (std::string a : c.args) {
            // Only the first {DIR} in each argument is replaced; 5 is its length.
            if (const auto at = a.find("{DIR}"); at != std::string::npos) {
                a.replace(at, 5, dir.path());
            }
            args.push_back(a);
        }
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // out.m3u is shared by every case, so a case that wrote it would also fail this check in
        // every later case.
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.m3u"))) << c.says;
        EXPECT_EQ(r.out, "") << c.says;
    }
}

TEST_F(RotagenProgram, StartedWithADatabaseItOpensThePortThePlayerLooksFor) {
    // What the player does after starting the generator: look for its port for up to five
    // seconds, ping it (a running generator answers 1000), and register.
    const test::PrivateRuntime runtime;
    ASSERT_TRUE(runtime.created());
    // The data folder is the test's own, so the program's sample rotation lands there.
    const test::ScopedEnv home("NOCTIVA_HOME", dir.path());
    // The offscreen platform lets the window layer start without a display.
    const test::ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");
    const ports::PortFolder folder = ports::PortFolder::forUser();

    // Started with only the library path and no generate subcommand, unlike the runs above.
    test::RunningProgram generator({kProgram, dir.file("library.tsv")}, STDERR_FILENO);
    ASSERT_TRUE(generator.started());
    const std::optional<ports::Handle> found = test::waitForPort(folder, "TRotagenWnd");
    ASSERT_TRUE(found.has_value()) << "no generator port within 5 s";
    // A running generator answers the ping with kGeneratorPingAnswer; registering only has to get
    // some answer back.
    EXPECT_EQ(ports::sendMessage(folder, *found, {ports::MSG_PING, 0, 0}),
              std::optional<std::int32_t>(ports::kGeneratorPingAnswer));
    EXPECT_TRUE(ports::sendMessage(folder, *found, {ports::MSG_REGISTER, 4242, 0}).has_value());
    // The new data folder got its sample rotation.
    EXPECT_TRUE(std::filesystem::exists(dir.file("Rotations/Default.rot")));

    // Ended by SIGTERM and waited for, so no generator outlives the test.
    generator.signal(SIGTERM);
    generator.finish();
}

TEST_F(RotagenProgram, HandsTheListToTheRunningPlayer) {
    const test::PrivateRuntime runtime;
    ASSERT_TRUE(runtime.created());
    // Home is dir/home, so the stack path is dir/home/Temp/Stack.m3u.
    const test::ScopedEnv home("NOCTIVA_HOME", dir.file("home"));

    // No player running: told, and no stack is left for a later player to pick up by surprise.
    ProgramRun none = run(generate({"--hours", "1", "--to-player"}));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("плеер не запущен"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("home/Temp/Stack.m3u")));

    std::atomic<int> loads{0};
    std::string loaded;
    // A port under the player's names: on a load-stack message it reads the stack at once and
    // counts the load, and every message gets 0.
    ports::Port player(ports::PortFolder::forUser(), "TForm1", "Player",
                       [&](const ports::Message& m) {
                           if (m.msg == ports::MSG_LOAD_STACK) {
                               base::readWholeFile(dir.file("home/Temp/Stack.m3u"), loaded);
                               ++loads;
                           }
                           return 0;
                       });
    test::PortLoop loop(player);
    const ProgramRun sent = run(generate({"--hours", "1", "--seed", "4", "--to-player"}));
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(loads.load(), 1);
    // The stack is whole when the player is told to read it, and it is the list asked for.
    const ProgramRun same = run(generate({"--hours", "1", "--seed", "4"}));
    // With the same seed and no --to-player, the program prints to standard output the same list
    // the player read.
    EXPECT_EQ(loaded, same.out);

    // Rules no track meets: the player is not told, and the stack it loaded stays as it was.
    test::writeFile(dir.file("nothing.rot"), "music genre=Polka\n");
    const ProgramRun empty = run({"generate", "--tracks", dir.file("library.tsv"), "--rules",
                                  dir.file("nothing.rot"), "--to-player"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("список не составлен"), std::string::npos) << empty.err;
    // Still one load: the failed run sent no message.
    EXPECT_EQ(loads.load(), 1);
    std::string stack;
    ASSERT_TRUE(base::readWholeFile(dir.file("home/Temp/Stack.m3u"), stack));
    // The stack file still holds what the player loaded earlier.
    EXPECT_EQ(stack, loaded);
}

#ifdef NOCTIVA_ROTAGEN_PROGRAM
TEST_F(RotagenProgram, PlayerLinkStartsItOnceAndThenReusesIt) {
    const test::PrivateRuntime runtime;
    ASSERT_TRUE(runtime.created());
    const test::ScopedEnv home("NOCTIVA_HOME", dir.path());
    const test::ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");
    const ports::PortFolder folder = ports::PortFolder::forUser();

    // Every message to this port, the ping included, gets kPlayerPingAnswer.
    ports::Port player(folder, "TForm1", "Player",
                       [](const ports::Message&) { return ports::kPlayerPingAnswer; });
    link::LinkOptions options;
    // Set to the folder that holds the built program.
    options.programFolder = std::filesystem::path(kProgram).parent_path();
    link::CompanionLink companions(player, options);

    // Asks the link to start the generator, then polls every 100 ms, up to 60 times (about 6 s),
    // handling the player's pending messages and stepping the link until an outcome arrives.
    auto start = [&] {
        std::optional<link::GeneratorOutcome> outcome;
        companions.startGenerator(dir.file("library.tsv"),
                                  [&](link::GeneratorOutcome o) { outcome = o; });
        for (int poll = 0; poll < 60 && !outcome; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            player.processPending();
            companions.step();
        }
        return outcome;
    };
    // The first call must start a new generator.
    EXPECT_EQ(start(), link::GeneratorOutcome::Started);
    const auto generator = companions.generatorHandle();
    ASSERT_TRUE(generator.has_value());
    // A second "Создать..." finds it answering the ping and starts no other.
    EXPECT_EQ(start(), link::GeneratorOutcome::Reused);
    EXPECT_EQ(companions.generatorHandle(), generator);

    // The generator outlives the player's link, so the test ends the one it started.
    const pid_t pid = static_cast<pid_t>(*generator >> 8);
    ASSERT_EQ(test::parentOf(pid), ::getpid());
    ::kill(pid, SIGTERM);
    // Up to 50 polls of 100 ms, about 5 s, until the process is no longer this test's child.
    for (int poll = 0; poll < 50 && test::parentOf(pid) == ::getpid(); ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        companions.step();  // reaps it
    }
}
#endif

}  // namespace
}  // namespace noctiva::companions::rotagen
