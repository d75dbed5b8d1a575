// noctiva-cli render run as a program: the events it prints, the WAV it writes, its limits and
// its refusals.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "config/profile_files.hpp"
#include "playout_fixture.hpp"
#include "support/fixtures.hpp"
#include "support/running_program.hpp"

namespace noctiva::automation {
namespace {

// noctiva-cli is built beside the test programs: <build>/src/cli/noctiva-cli.
std::string cliPath() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

struct EventLine {
    double tMs = -1;
    std::string event;
    int index = -2;
    std::string deck;
    int category = -1;
    std::string file;
};

// The value after "key": in one printed line (numbers and plain strings are enough here).
std::string field(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\": ";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos) {
        return {};
    }
    std::size_t begin = at + tag.size();
    if (line[begin] == '"') {
        const std::size_t end = line.find('"', begin + 1);
        return line.substr(begin + 1, end - begin - 1);
    }
    const std::size_t end = line.find_first_of(",}", begin);
    return line.substr(begin, end - begin);
}

std::vector<EventLine> parseEvents(const std::string& out) {
    std::vector<EventLine> events;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.front(), '{') << line;
        EXPECT_EQ(line.back(), '}') << line;
        EventLine e;
        e.tMs = std::atof(field(line, "t_ms").c_str());
        e.event = field(line, "event");
        e.index = std::atoi(field(line, "index").c_str());
        e.deck = field(line, "deck");
        e.category = std::atoi(field(line, "category").c_str());
        e.file = field(line, "file");
        events.push_back(e);
    }
    return events;
}

std::vector<EventLine> only(const std::vector<EventLine>& events, const std::string& kind) {
    std::vector<EventLine> out;
    for (const auto& e : events) {
        if (e.event == kind) {
            out.push_back(e);
        }
    }
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CliRender : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(cliPath())) << "build noctiva-cli first: " << cliPath();
        home_ = dir_.file("home");
    }

    // Constant-level tracks: the output shows each track's gain and every overlap exactly.
    std::string Track(const std::string& name, float level, double seconds) {
        return test::WriteLevelWav(dir_.file(name), level, seconds);
    }
    std::string Playlist(const std::string& name, const std::vector<std::string>& files) {
        std::string text = "#EXTM3U\r\n";
        for (const auto& f : files) {
            text += "#EXTINF:1,Artist - Title\r\n" + f + "\r\n";
        }
        noctiva::test::writeFile(dir_.file(name), text);
        return dir_.file(name);
    }
    // The usual three: 2 s at 0.1, 0.2 and 0.05.
    std::string ThreeTracks() {
        return Playlist("three.m3u", {Track("one.wav", 0.1f, 2.0), Track("two.wav", 0.2f, 2.0),
                                      Track("three.wav", 0.05f, 2.0)});
    }

    int Render(std::vector<std::string> args, std::string* out = nullptr) {
        // A render that failed to notice the end of the air would fill the disk; the limit
        // stays far beyond every natural end below (and a later --max-seconds replaces it).
        args.insert(args.begin(), {cliPath(), "render", "--home", home_, "--start",
                                   "2026-12-12 10:00:00", "--max-seconds", "60"});
        std::string captured;
        const int code = noctiva::test::runProgram(args, &captured);
        if (out != nullptr) {
            *out = captured;
        }
        return code;
    }

    static float At(const noctiva::test::WavData& wav, double ms) {
        // at(): a time past the end of the output is a fault of the test, not a silent sample.
        return wav.samples.at(2 * static_cast<std::size_t>(ms * wav.sampleRate / 1000.0));
    }

    noctiva::test::TempDir dir_;
    std::string home_;
};

struct RateCase {
    std::vector<std::string> args;
    int rate;
};

TEST_F(CliRender, AMixPointStartsEachTrackOnTimeAndTheWavHoldsTheAir) {
    // Without --rate the device runs at system.ini's rate (44100 by default); with it, at that
    // rate.
    for (const RateCase& c : {RateCase{{}, 44100}, RateCase{{"--rate", "48000"}, 48000}}) {
        SCOPED_TRACE(c.rate);
        std::vector<std::string> args = {"--mix", "music=0.5", "-o", dir_.file("out.wav"),
                                         ThreeTracks()};
        args.insert(args.begin(), c.args.begin(), c.args.end());
        std::string out;
        ASSERT_EQ(Render(args, &out), 0) << out;

        const auto events = parseEvents(out);
        const auto starts = only(events, "start");
        ASSERT_EQ(starts.size(), 3u) << out;
        EXPECT_NEAR(starts[0].tMs, 0.0, 1.0);
        EXPECT_NEAR(starts[1].tMs, 1500.0, 1.0);
        EXPECT_NEAR(starts[2].tMs, 3000.0, 1.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(starts[static_cast<std::size_t>(i)].index, i);
            EXPECT_EQ(starts[static_cast<std::size_t>(i)].category, 1);
        }
        // The first Play hands the idle deck A over; the decks then take turns.
        EXPECT_EQ(starts[0].deck, "B");
        EXPECT_EQ(starts[1].deck, "A");
        EXPECT_EQ(starts[2].deck, "B");
        EXPECT_EQ(starts[1].file, dir_.file("two.wav"));
        const auto ends = only(events, "end");
        ASSERT_EQ(ends.size(), 1u) << out;
        EXPECT_NEAR(ends[0].tMs, 4950.0, 1.0);  // the last one cut 50 ms before its end
        // The lines follow the output: each one's time is at or after the one before.
        for (std::size_t i = 1; i < events.size(); ++i) {
            EXPECT_LE(events[i - 1].tMs, events[i].tMs) << out;
        }

        noctiva::test::WavData wav;
        ASSERT_TRUE(noctiva::test::readWav(dir_.file("out.wav"), wav));
        EXPECT_EQ(wav.sampleRate, c.rate);
        EXPECT_EQ(wav.channels, 2);
        // The file ends at the first tick that finds the air stopped: after the cut, within 50 ms.
        const double lengthMs = static_cast<double>(wav.frames()) * 1000.0 / c.rate;
        EXPECT_GE(lengthMs, 4950.0);
        EXPECT_LE(lengthMs, 5001.0);
        EXPECT_NEAR(At(wav, 1000), 0.1f, 0.003f);
        EXPECT_NEAR(At(wav, 1700), 0.3f, 0.004f);  // both at full volume over the mix
        EXPECT_NEAR(At(wav, 2200), 0.2f, 0.003f);
        EXPECT_NEAR(At(wav, 3200), 0.25f, 0.004f);
        EXPECT_NEAR(At(wav, 4000), 0.05f, 0.002f);
        // After the cut the air is silent to the end of the output (which may end on the cut).
        float afterCut = 0;
        for (std::size_t i = static_cast<std::size_t>(4951.0 * c.rate / 1000); i < wav.frames();
             ++i) {
            afterCut = std::max(afterCut, std::fabs(wav.samples[2 * i]));
        }
        EXPECT_LT(afterCut, 0.0005f);
        // No gap anywhere in the air: the level never drops to silence before the last cut.
        int quiet = 0, longest = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(4940.0 * c.rate / 1000); ++i) {
            quiet = std::fabs(wav.samples[2 * i]) < 0.01f ? quiet + 1 : 0;
            longest = std::max(longest, quiet);
        }
        EXPECT_LT(longest, c.rate / 1000);
        // The air report is dated by the virtual clock.
        EXPECT_TRUE(std::filesystem::exists(home_ + "/Report/12-12-2026.txt"));
    }
}

TEST_F(CliRender, FileNamesAreEscapedInTheEventLines) {
    // Quotes, a tab and Cyrillic letters in a file name: the line stays one valid JSON object.
    const std::string name = "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \"live\"\t1.wav";
    const std::string list = Playlist("names.m3u", {Track(name, 0.1f, 0.5)});
    std::string out;
    ASSERT_EQ(Render({"-o", dir_.file("out.wav"), list}, &out), 0);
    const std::string escaped = "\"file\": \"" + dir_.path() +
                                "/\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \\\"live\\\"\\t1.wav\"}";
    EXPECT_NE(out.find("\"event\": \"start\", \"index\": 0, \"deck\": \"B\", \"category\": 1, " +
                       escaped),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find('\t'), std::string::npos);
}

TEST_F(CliRender, MaxSecondsEndsTheOutputOnItsFrame) {
    std::string out;
    ASSERT_EQ(Render({"--max-seconds", "1.25", "-o", dir_.file("out.wav"), ThreeTracks()}, &out),
              0);
    noctiva::test::WavData wav;
    ASSERT_TRUE(noctiva::test::readWav(dir_.file("out.wav"), wav));
    EXPECT_EQ(wav.frames(), 55125u);
    EXPECT_NEAR(At(wav, 1240), 0.1f, 0.003f);
    const auto events = parseEvents(out);
    ASSERT_EQ(events.size(), 1u) << out;
    EXPECT_EQ(events[0].event, "start");
}

TEST_F(CliRender, AProfileIsAppliedAndTheCommandLineOverridesItsPoints) {
    // The profile sets a music mix point of 0.5 s and switches the report off; its schedule
    // starts a second playlist at 10:00:04, well after the first has ended.
    const std::string later = Playlist("later.m3u", {Track("later.wav", 0.15f, 1.0)});
    config::ProfileState state;
    state.settings = config::defaultProfile(home_ + "/");
    state.settings.Crossfade.Settings.Music = config::MixTableEntry{0.5f, 0.0f, 1, 0, {0, 0}};
    state.settings.Options.Report = false;
    state.settings.TimeTable.ScheduleState = true;
    state.settings.TimeTable.UseDate = true;
    state.schedule = {config::ScheduleEntry{"12.12.2026", "10:00:04", later}};
    std::filesystem::create_directories(home_ + "/Profile");
    std::filesystem::create_directories(home_ + "/Presets/Schedule");
    test::Recorder messages;
    config::ProfileFiles files(home_ + "/", messages);
    ASSERT_TRUE(files.SaveProfile(home_ + "/Profile/test.prf", state, {}));

    const std::string list =
        Playlist("two.m3u", {Track("one.wav", 0.1f, 1.0), Track("two.wav", 0.2f, 1.0)});
    struct Case {
        std::vector<std::string> extra;
        double secondStart;
    };
    for (const Case& c : {Case{{}, 500.0}, Case{{"--mix", "music=0"}, 950.0},
                          Case{{"--mix", "music=0.3"}, 700.0}}) {
        std::vector<std::string> args = {"--profile", home_ + "/Profile/test.prf", "-o",
                                         dir_.file("out.wav"), list};
        args.insert(args.begin(), c.extra.begin(), c.extra.end());
        std::string out;
        ASSERT_EQ(Render(args, &out), 0) << out;
        const auto events = parseEvents(out);
        const auto starts = only(events, "start");
        ASSERT_GE(starts.size(), 3u) << out;
        EXPECT_NEAR(starts[1].tMs, c.secondStart, 1.0) << out;
        // The render waited for the pending schedule row instead of ending with the list; the
        // row fires at the first tick within its window, and its block goes on air at once.
        const auto scheduled = only(events, "schedule");
        ASSERT_EQ(scheduled.size(), 1u) << out;
        EXPECT_NEAR(scheduled[0].tMs, 4000.0, 90.0);
        EXPECT_EQ(starts[2].file, dir_.file("later.wav"));
        EXPECT_NEAR(starts[2].tMs, scheduled[0].tMs, 1.0);
        noctiva::test::WavData wav;
        ASSERT_TRUE(noctiva::test::readWav(dir_.file("out.wav"), wav));
        EXPECT_NEAR(At(wav, starts[2].tMs + 250), 0.15f, 0.003f);
        // The list resumes after the block and the render ends after its last cut.
        const auto ends = only(events, "end");
        ASSERT_FALSE(ends.empty());
        const double lengthMs = static_cast<double>(wav.frames()) / 44.1;
        EXPECT_GE(lengthMs, ends.back().tMs);
        EXPECT_LE(lengthMs, ends.back().tMs + 51.0);
        EXPECT_LT(lengthMs, 59000.0);
    }
    EXPECT_FALSE(std::filesystem::exists(home_ + "/Report/12-12-2026.txt"));
}

TEST_F(CliRender, TheSameRenderGivesTheSameBytes) {
    // Shuffle included: the seed fixes the order, the virtual clock everything else.
    const std::string list = ThreeTracks();
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--mix", "music=0.7", "--fade", "music=0.4"},
          std::vector<std::string>{"--shuffle", "--seed", "7", "--max-seconds", "9", "--fade",
                                   "music=0.3"}}) {
        std::string out1, out2;
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"-o", dir_.file("a.wav"), list});
        ASSERT_EQ(Render(args, &out1), 0);
        args[args.size() - 2] = dir_.file("b.wav");
        ASSERT_EQ(Render(args, &out2), 0);
        EXPECT_EQ(out1, out2);
        EXPECT_FALSE(only(parseEvents(out1), "fade").empty()) << out1;
        const std::string a = readAll(dir_.file("a.wav"));
        EXPECT_GT(a.size(), 44100u * 8);
        EXPECT_TRUE(a == readAll(dir_.file("b.wav")));
    }
}

TEST_F(CliRender, BadArgumentsExitWith2AndWriteNothing) {
    const std::string list = ThreeTracks();
    const std::string wav = dir_.file("out.wav");
    const std::vector<std::vector<std::string>> cases = {
        {list},                                                // no -o
        {"-o", wav},                                           // no playlist
        {"-o", wav, list, list},                               // two playlists
        {"--mix", "pop=3", "-o", wav, list},                   // unknown category
        {"--mix", "music=11", "-o", wav, list},                // beyond the 10 s of the tab
        {"--fade", "music=-1", "-o", wav, list},               // negative
        {"--fade", "music", "-o", wav, list},                  // no seconds
        {"--rate", "44.1k", "-o", wav, list},                  // not a number
        {"--rate", "1000", "-o", wav, list},                   // no device rate
        {"--start", "2026-13-01 00:00:00", "-o", wav, list},   // no such month
        {"--start", "2026-02-29 10:00:00", "-o", wav, list},   // no leap year
        {"--max-seconds", "0", "-o", wav, list},               // nothing to render
        {"--seed", "0", "--shuffle", "-o", wav, list},         // 0 would mean "from the clock"
        {"--shuffle", "--repeat-list", "-o", wav, list},       // exclusive switches
        {"--volume", "3", "-o", wav, list},                    // unknown option
        {"-o", wav, list, "--mix"},                            // option without its value
        {"--profile", dir_.file("none.prf"), "-o", wav, list}  // missing profile
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) {
            joined += a + " ";
        }
        EXPECT_EQ(Render(args), 2) << joined;
        EXPECT_FALSE(std::filesystem::exists(wav)) << joined;
    }
    // play refuses the same way before it opens any device.
    EXPECT_EQ(
        noctiva::test::runProgram({cliPath(), "play", "--home", home_, "--mix", "pop=3", list}), 2);
    EXPECT_EQ(noctiva::test::runProgram({cliPath(), "play", "--home", home_, "-o", wav, list}), 2);
    EXPECT_EQ(
        noctiva::test::runProgram({cliPath(), "play", "--home", home_, dir_.file("missing.m3u")}),
        2);
}

TEST_F(CliRender, AnUnreadablePlaylistExitsWith2AndKeepsAnOldOutput) {
    noctiva::test::writeFile(dir_.file("out.wav"), "old render");
    noctiva::test::writeFile(dir_.file("notes.m3u"), "just some text\n");
    for (const std::string& list :
         {dir_.file("missing.m3u"), dir_.path(), dir_.file("notes.m3u")}) {
        EXPECT_EQ(Render({"-o", dir_.file("out.wav"), list}), 2) << list;
        EXPECT_EQ(readAll(dir_.file("out.wav")), "old render");
    }
}

TEST_F(CliRender, AFailedWriteExitsWith1AndLeavesNoFile) {
    // A folder that does not exist stands for a disk that refuses the file.
    EXPECT_EQ(Render({"-o", dir_.file("no/such/folder/out.wav"), ThreeTracks()}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("no")));
    // A full disk: /dev/full takes nothing; the render stops with an error, not success.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(Render({"-o", "/dev/full", ThreeTracks()}), 1);
    }
}

// The line input has no end: a render of a list holding it, without a limit, says so at once.
// (Interrupted here, as the user would have to.)
TEST_F(CliRender, ALineInputEntryWithoutALimitIsWarnedAbout) {
    const std::string list = Playlist("live.m3u", {Track("one.wav", 0.1f, 0.5), "line.in"});
    const std::vector<std::string> argv = {
        cliPath(), "render", "--home", home_, "-o", dir_.file("out.wav"), list};
    noctiva::test::RunningProgram render(argv, STDERR_FILENO);
    ASSERT_TRUE(render.started());
    // The warning comes before any audio is rendered: the first line of standard error, long
    // before this wait ends.
    render.readUntil("\n", std::chrono::seconds(10));
    render.signal(SIGINT);
    render.finish();
    const std::string& err = render.output();
    EXPECT_NE(err.find("line.in"), std::string::npos) << err;
    EXPECT_NE(err.find("--max-seconds"), std::string::npos) << err;
}

// On a real device (the test script's sound server with a null sink): SIGINT runs Stop with its
// fade, and the program ends once that fade has run, without starting anything else.
TEST_F(CliRender, AFileThatFailsWhilePlayingEndsItsTrackAndTheListMovesOn) {
    struct Case {
        const char* name;
        bool remove;        // else cut the file short under the playing stream
        std::size_t fails;  // "fail" lines expected
    };
    for (const Case c : {Case{"removed", true, 1}, Case{"truncated", false, 0}}) {
        SCOPED_TRACE(c.name);
        // Two minutes of the first track (8 kHz, so the file stays small), then a short one.
        const std::string first = test::WriteLevelWav(dir_.file("long.wav"), 0.1f, 120.0, "", 8000);
        const std::string list = Playlist("fail.m3u", {first, Track("two.wav", 0.2f, 2.0)});
        const std::vector<std::string> argv = {cliPath(),
                                               "render",
                                               "--home",
                                               home_,
                                               "--start",
                                               "2026-12-12 10:00:00",
                                               "--max-seconds",
                                               "100",
                                               "-o",
                                               dir_.file("out.wav"),
                                               list};
        noctiva::test::RunningProgram render(argv, STDOUT_FILENO);
        ASSERT_TRUE(render.started());
        render.readUntil("\"start\"");
        // Hold the render while the file goes away, so it surely happens mid-track.
        render.signal(SIGSTOP);
        if (c.remove) {
            std::filesystem::remove(first);
        } else {
            std::filesystem::resize_file(first, 1000);
        }
        render.signal(SIGCONT);
        EXPECT_EQ(render.finish(), 0);
        const std::string& out = render.output();

        const auto events = parseEvents(out);
        const auto starts = only(events, "start");
        ASSERT_EQ(starts.size(), 2u) << out;
        EXPECT_EQ(starts[1].file, dir_.file("two.wav"));
        const auto fails = only(events, "fail");
        ASSERT_EQ(fails.size(), c.fails) << out;
        if (c.fails > 0) {
            EXPECT_EQ(fails[0].file, first);
        }
        // The air moved on and stopped after the second track, long before the limit.
        noctiva::test::WavData wav;
        ASSERT_TRUE(noctiva::test::readWav(dir_.file("out.wav"), wav));
        const double lengthMs = static_cast<double>(wav.frames()) * 1000.0 / wav.sampleRate;
        EXPECT_LT(lengthMs, starts[1].tMs + 2100.0);
        EXPECT_LT(lengthMs, 60000.0);
        EXPECT_NEAR(At(wav, starts[1].tMs + 1000.0), 0.2f, 0.003f);
    }
}

TEST_F(CliRender, PlayStopsWithItsFadeOnSigint) {
    if (std::getenv("NOCTIVA_SOUND_SERVER") == nullptr) {
        GTEST_SKIP() << "needs the sound server of scripts/with-sound-server.sh";
    }
    // The signal comes long before the first track's own fade point (at 5 s), however late the
    // sound server starts the stream, so the one fade is the stop's. (A track that runs out
    // during the stop's fade is covered offline, where the timing is exact.)
    const std::string list =
        Playlist("play.m3u", {Track("one.wav", 0.1f, 6.0), Track("two.wav", 0.2f, 5.0)});
    const std::vector<std::string> argv = {cliPath(), "play",    "--home", home_,
                                           "--fade",  "music=1", list};
    noctiva::test::RunningProgram play(argv, STDOUT_FILENO);
    ASSERT_TRUE(play.started());
    // Wait for the first start line, then let it play a little before the signal.
    play.readUntil("\"start\"");
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    const auto signalled = std::chrono::steady_clock::now();
    play.signal(SIGINT);
    const int exitStatus = play.finish();
    const std::string& out = play.output();
    const double tookMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalled)
            .count();
    EXPECT_EQ(exitStatus, 0);
    const auto events = parseEvents(out);
    EXPECT_EQ(only(events, "start").size(), 1u) << out;
    const auto stops = only(events, "stop");
    const auto fades = only(events, "fade");
    ASSERT_EQ(stops.size(), 1u) << out;
    ASSERT_EQ(fades.size(), 1u) << out;
    // On a live device the stop is dated when it is asked for and the fade from the frame its
    // ramp starts on, which is the next device period at the latest (about 7.5 ms here; a slow
    // sanitizer build can take that long between the two).
    EXPECT_GE(fades[0].tMs, stops[0].tMs - 1.0);
    EXPECT_LE(fades[0].tMs, stops[0].tMs + 10.0);
    // The 1 s fade, then the program ends (with room for a slow machine).
    EXPECT_GE(tookMs, 900.0);
    EXPECT_LT(tookMs, 3000.0);
}

}  // namespace
}  // namespace noctiva::automation
