/*
 * Supports tests that need real files and programs: a uniquely named scratch folder removed with
 * its contents, a shell-free way to run a program and optionally capture its standard output, tone
 * files made by ffmpeg through runProgram, and a reader that turns 16-bit PCM or 32-bit float WAV
 * data into interleaved floats. makeTone and readWav pair up: a test makes a tone, decodes it, and
 * checks the samples.
 */
#include "support/fixtures.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

extern char** environ;

namespace noctiva::test {

TempDir::TempDir() {
    const char* root = std::getenv("NOCTIVA_TEST_TMP");
    std::filesystem::path base = root ? root : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(base);
    std::random_device rd;
    for (;;) {
        // Names look like t<pid>-<random>; create_directory returns false when the name already
        // exists, so the loop tries new random names until one is free, and throws on any other
        // failure.
        auto candidate = base / ("t" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

int runProgram(const std::vector<std::string>& argv, std::string* capture) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture != nullptr) {
        if (::pipe(pipefd) != 0) {
            return -1;
        }
        // The child writes its stdout into the pipe and closes the read end it inherited.
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capture != nullptr) {
        ::close(pipefd[1]);
        if (rc == 0) {
            char buf[4096];
            ssize_t n = 0;
            // Draining before waitpid matters: a child whose output fills the pipe would otherwise
            // block and never exit.
            while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) {
                capture->append(buf, static_cast<std::size_t>(n));
            }
        }
        ::close(pipefd[0]);
    }
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string makeTone(const std::string& path, const ToneSpec& tone) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v",    "error",
                                     "-y",     "-f",       "lavfi", "-i"};
    // One expression per channel, so each channel carries the tone at full amplitude (ffmpeg's
    // own mono-to-stereo upmix would lower it by 3 dB).
    char one[160];
    // Example: frequency 1000 and amplitude 0.5 give "0.500000*sin(2*PI*1000.000000*t)"; with
    // channels 2 the expression is that text twice, joined by "|".
    if (tone.frequency > 0) {
        std::snprintf(one, sizeof one, "%.6f*sin(2*PI*%.6f*t)", tone.amplitude, tone.frequency);
    } else {
        std::snprintf(one, sizeof one, "0");
    }
    std::string expr = one;
    for (int c = 1; c < tone.channels; ++c) {
        expr += std::string("|") + one;
    }
    char tail[96];
    std::snprintf(tail, sizeof tail, ":s=%d:d=%.6f", tone.sampleRate, tone.seconds);
    argv.push_back("aevalsrc=" + expr + tail);
    // Codec arguments go after the source and before the output path; with none, ffmpeg picks the
    // format from the extension.
    argv.insert(argv.end(), tone.codec.begin(), tone.codec.end());
    argv.push_back(path);
    // A non-fatal expectation: the path is returned even when ffmpeg failed.
    EXPECT_EQ(runProgram(argv), 0) << "ffmpeg could not make " << path;
    return path;
}

namespace {

std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

bool readWav(const std::string& path, WavData& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    int format = 0;
    int bits = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const std::uint32_t size = le32(b.data() + pos + 4);
        const unsigned char* body = b.data() + pos + 8;
        // Format tag, channels, rate and bits per sample sit at body offsets 0, 2, 4 and 14; for
        // tag 0xFFFE the tag is taken again from offset 24 when the chunk is long enough.
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16) {
            format = le16(body);
            out.channels = le16(body + 2);
            out.sampleRate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
            if (format == 0xFFFE && size >= 40) {
                format = le16(body + 24);
            }
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            // Clamps to the bytes actually present, so a truncated file, such as a recording cut
            // off, still yields what it holds.
            const std::size_t avail = std::min<std::size_t>(size, b.size() - pos - 8);
            out.samples.clear();
            // A data chunk met before any fmt chunk leaves format 0 and is rejected.
            if (format == 1 && bits == 16) {
                for (std::size_t i = 0; i + 1 < avail; i += 2) {
                    // Dividing by 32768 maps -32768 to -1.0 and 32767 to about 0.99997.
                    out.samples.push_back(static_cast<std::int16_t>(le16(body + i)) / 32768.0f);
                }
            } else if (format == 3 && bits == 32) {
                for (std::size_t i = 0; i + 3 < avail; i += 4) {
                    float f = 0;
                    std::memcpy(&f, body + i, 4);
                    out.samples.push_back(f);
                }
            } else {
                return false;
            }
            return out.channels > 0;
        }
        // Chunks of odd size carry a pad byte: a 5-byte chunk at pos puts the next header at pos +
        // 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace noctiva::test
