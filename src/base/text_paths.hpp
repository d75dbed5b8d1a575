#pragma once

#include <string>
#include <string_view>

namespace noctiva::base {

// Path parts of texts stored in playlists and settings. Old files carry Windows paths, new ones
// POSIX paths, so both "\" and "/" separate folders here. All texts are UTF-8.

// The part after the last separator (or after a drive's colon).
std::string filePart(std::string_view path);
// The extension of the file part with its dot ("" when none), as written.
std::string extensionOf(std::string_view path);
// Everything up to and including the last separator ("" when none).
std::string folderOf(std::string_view path);
// The path without the extension of its file part.
std::string withoutExtension(std::string_view path);
// The path with its extension replaced (ext given with its dot).
std::string withExtension(std::string_view path, std::string_view ext);

bool isSeparator(char c);
// "C:\..." or "c:/...": a path written with a drive letter.
bool hasDriveLetter(std::string_view path);

// ASCII letters only.
std::string asciiLower(std::string_view text);
// ASCII and Cyrillic letters (А–Я, Ё and the other letters of CP1251) in UTF-8.
std::string foldCase(std::string_view utf8);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace noctiva::base
