#pragma once
// A small library folder made for the tests: tagged MP3, Ogg Vorbis, WMA and WAV files with
// Cyrillic and Latin texts, damaged files and a file of another kind.
#include <filesystem>
#include <string>

#include "support/fixtures.hpp"

namespace noctiva::test {

struct LibraryTree {
    std::string root;
    std::string queenMp3, kinoMp3, ariaOgg, kinoWma, jingleWav;
    std::string noiseMp3, emptyOgg, cutWma;
};

// Writes an ID3v1 tag (CP1251 texts, genre by its index) onto a file.
void tagMp3(const std::string& path, const std::string& title, const std::string& artist,
            const std::string& album, const std::string& year, const std::string& comment,
            int genre);

LibraryTree makeLibraryTree(const std::string& root);

}  // namespace noctiva::test
