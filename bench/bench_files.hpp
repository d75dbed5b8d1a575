#pragma once

// Fixture files for the benchmarks: made by running ffmpeg (no shell) and read back whole.

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace noctiva::bench {

// Runs a program with an argument vector; true when it exited with 0.
inline bool RunProgram(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 440 Hz stereo MP3 of `seconds` at 128 kbit/s, encoded at `path`; its bytes, empty when
// ffmpeg failed.
inline std::string EncodeSineMp3(const std::string& path, int seconds) {
    if (!RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "sine=f=440:r=44100:d=" + std::to_string(seconds), "-ac", "2", "-c:a",
                     "libmp3lame", "-b:a", "128k", path})) {
        return {};
    }
    return ReadAll(path);
}

// The ID3v1 tag of library file `i`: its own title, one of 37 artists, year 2024, a genre.
inline std::string NumberedId3v1Tag(int i) {
    std::string title = "Title " + std::to_string(i);
    std::string artist = "Artist " + std::to_string(i % 37);
    title.resize(30, '\0');
    artist.resize(30, '\0');
    std::string tag =
        "TAG" + title + artist + std::string(30, '\0') + "2024" + std::string(30, '\0');
    tag.push_back(static_cast<char>(i % 148));
    return tag;
}

}  // namespace noctiva::bench
