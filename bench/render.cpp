// One hour of MP3 playout rendered offline by `noctiva-cli render` (5 s mix point, 3 s auto-fade,
// the default equaliser and compressor on every deck), and the same tracks mixed by the ffmpeg
// command (decode, `acrossfade` of 5 s between consecutive tracks, the deck's ten equaliser bands
// two octaves wide), both into 32-bit float WAV files.
//
// Argument 0: the equaliser flat (the default; a flat band of the deck passes the signal
// untouched, while ffmpeg's filters still run). Argument 1: every band a few dB up or down, from
// a profile on our side and as the filters' gains on ffmpeg's, so both do the filtering.
//
// Counters: x_realtime is one hour over the wall time of the run; cpu_s and x_realtime_cpu count
// the processor time the program used (user + system), which the other work on a shared machine
// does not inflate. The render runs on one thread (offline mode has no decoder threads); ffmpeg
// is held to one thread too. The 21 tracks of 3 minutes are generated once into
// /tmp/noctiva-bench-render (about a minute the first time).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/user_messages.hpp"
#include "config/profile.hpp"
#include "config/profile_files.hpp"

extern char** environ;

namespace {

constexpr int kTracks = 21;
constexpr int kTrackSeconds = 180;
constexpr double kMixSeconds = 5.0;
constexpr double kHourSeconds = 3600.0;
constexpr int kEqBandCentres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 13000, 14700};
constexpr std::array<std::int32_t, 10> kEqGains = {2, -1, 1, 3, -2, 1, 2, -1, 1, 2};

// The profile messages have nowhere to go in a benchmark but standard error.
class StderrMessages final : public noctiva::base::UserMessages {
  public:
    void showMessage(std::string_view text, std::string_view, noctiva::base::MessageIcon) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    bool askYesNo(std::string_view, std::string_view) override { return false; }
};

const std::string kFolder = "/tmp/noctiva-bench-render";

struct RunResult {
    int exitCode = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// Runs a program with an argument vector (no shell), its output to /dev/null; measures the wall
// time and the processor time of the child.
RunResult run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    RunResult result;
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return result;
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string trackPath(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "/track%02d.mp3", i);
    return kFolder + name;
}

// Tracks of two detuned tones each (a different pitch per track and per channel), MP3 at 192
// kbit/s.
bool makeTracks() {
    std::filesystem::create_directories(kFolder);
    for (int i = 0; i < kTracks; ++i) {
        if (std::filesystem::exists(trackPath(i))) {
            continue;
        }
        const double f = 110.0 * (1.0 + 0.17 * i);
        char expr[256];
        std::snprintf(expr, sizeof expr,
                      "aevalsrc=0.3*sin(2*PI*%.2f*t)+0.1*sin(2*PI*%.2f*t)|0.3*sin(2*PI*%.2f*t)+0.1*"
                      "sin(2*PI*%.2f*t)"
                      ":s=44100:d=%d",
                      f, f * 2.5, f * 1.01, f * 3.01, kTrackSeconds);
        const std::string partial = trackPath(i) + ".part.mp3";
        if (run({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", expr,
                 "-c:a", "libmp3lame", "-b:a", "192k", partial})
                .exitCode != 0) {
            return false;
        }
        std::filesystem::rename(partial, trackPath(i));
    }
    // The profile with the equaliser's bands set.
    StderrMessages messages;
    noctiva::config::ProfileFiles files(kFolder + "/home/", messages);
    noctiva::config::ProfileState profile;
    profile.settings = noctiva::config::defaultProfile(kFolder + "/home/");
    profile.settings.Equalizer.Gains = kEqGains;
    std::filesystem::create_directories(kFolder + "/home/Profile");
    std::filesystem::create_directories(kFolder + "/home/Presets/Schedule");
    if (!files.SaveProfile(kFolder + "/home/Profile/eq.prf", profile, {})) {
        return false;
    }
    std::ofstream list(kFolder + "/hour.m3u", std::ios::binary);
    list << "#EXTM3U\r\n";
    for (int i = 0; i < kTracks; ++i) {
        list << "#EXTINF:" << kTrackSeconds << ",Bench - Track " << i << "\r\n"
             << trackPath(i) << "\r\n";
    }
    return static_cast<bool>(list);
}

// noctiva-cli is built beside the benchmarks: <build>/src/cli/noctiva-cli.
std::string cliPath() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

void report(benchmark::State& state, const RunResult& r, const std::string& output) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(output, ec);
    std::filesystem::remove(output, ec);
    if (r.exitCode != 0) {
        state.SkipWithError("the program failed");
        return;
    }
    state.SetIterationTime(r.wallSeconds);
    state.counters["wall_s"] = r.wallSeconds;
    state.counters["cpu_s"] = r.cpuSeconds;
    state.counters["x_realtime"] = kHourSeconds / r.wallSeconds;
    state.counters["x_realtime_cpu"] = kHourSeconds / r.cpuSeconds;
    state.counters["output_s"] = static_cast<double>(bytes) / (44100.0 * 8);
}

void BM_NoctivaRenderHour(benchmark::State& state) {
    if (!makeTracks()) {
        state.SkipWithError("ffmpeg could not make the tracks");
        return;
    }
    const std::string output = kFolder + "/noctiva.wav";
    std::vector<std::string> argv = {cliPath(),         "render",  "--home",
                                     kFolder + "/home", "--start", "2026-12-12 10:00:00"};
    if (state.range(0) == 1) {
        argv.insert(argv.end(), {"--profile", kFolder + "/home/Profile/eq.prf"});
    }
    argv.insert(argv.end(), {"--mix", "music=5", "--fade", "music=3", "--max-seconds", "3600", "-o",
                             output, kFolder + "/hour.m3u"});
    for (auto _ : state) {
        report(state, run(argv), output);
    }
}

void BM_FfmpegMixHour(benchmark::State& state) {
    if (!makeTracks()) {
        state.SkipWithError("ffmpeg could not make the tracks");
        return;
    }
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y", "-loglevel",
                                     "error",  "-threads", "1"};
    for (int i = 0; i < kTracks; ++i) {
        argv.insert(argv.end(), {"-i", trackPath(i)});
    }
    // [0][1] cross-faded, that with [2], and so on; then the ten bands, then the first hour.
    std::string graph;
    std::string last = "[0:a]";
    char step[128];
    for (int i = 1; i < kTracks; ++i) {
        std::snprintf(step, sizeof step, "%s[%d:a]acrossfade=d=%g:c1=tri:c2=tri[x%d];",
                      last.c_str(), i, kMixSeconds, i);
        graph += step;
        last = "[x" + std::to_string(i) + "]";
    }
    graph += last;
    for (int b = 0; b < 10; ++b) {
        std::snprintf(
            step, sizeof step, "%sequalizer=f=%d:t=o:w=2:g=%d", b == 0 ? "" : ",",
            kEqBandCentres[b],
            state.range(0) == 1 ? static_cast<int>(kEqGains[static_cast<std::size_t>(b)]) : 0);
        graph += step;
    }
    graph += ",atrim=duration=3600[out]";
    const std::string output = kFolder + "/ffmpeg.wav";
    argv.insert(argv.end(), {"-filter_threads", "1", "-filter_complex", graph, "-map", "[out]",
                             "-ar", "44100", "-c:a", "pcm_f32le", output});
    for (auto _ : state) {
        report(state, run(argv), output);
    }
}

BENCHMARK(BM_NoctivaRenderHour)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegMixHour)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
