/*
 * Splits and rewrites path texts by finding the last '/' or '\' or, failing that, a leading drive
 * letter; the extension is the last dot only when it lies inside the file part. Case folding
 * lowers ASCII and a fixed set of two-byte Cyrillic UTF-8 letters and copies every other byte,
 * which equalsIgnoreCase then compares.
 */
#include "base/text_paths.hpp"

#include <cstdint>

namespace noctiva::base {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool hasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

namespace {

std::size_t fileStart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            return i;
        }
    }
    // With no separator, "C:name.mp3" starts its file part after the colon at index 2, while
    // "name.mp3" starts at 0.
    return hasDriveLetter(path) ? 2 : 0;
}

// Index of the dot that starts the extension, or npos.
std::size_t extensionStart(std::string_view path) {
    const std::size_t start = fileStart(path);
    const std::size_t dot = path.rfind('.');
    // A dot before the file start belongs to a folder, so "a.dir/readme" has no extension;
    // ".hidden" counts as all extension.
    return (dot == std::string_view::npos || dot < start) ? std::string_view::npos : dot;
}

}  // namespace

std::string filePart(std::string_view path) {
    return std::string(path.substr(fileStart(path)));
}

std::string extensionOf(std::string_view path) {
    const std::size_t dot = extensionStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string folderOf(std::string_view path) {
    return std::string(path.substr(0, fileStart(path)));
}

std::string withoutExtension(std::string_view path) {
    // With no extension the position is npos, and substr keeps the whole path.
    return std::string(path.substr(0, extensionStart(path)));
}

std::string withExtension(std::string_view path, std::string_view ext) {
    return withoutExtension(path) + std::string(ext);
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string foldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b >= 'A' && b <= 'Z') {
            out.push_back(static_cast<char>(b - 'A' + 'a'));
            continue;
        }
        // Lead bytes 0xD0 and 0xD1 carry U+0400..U+047F; the code point is rebuilt, lowered and
        // re-encoded, so D0 81 (0x401) becomes 0x451 and is written as D1 91.
        if ((b == 0xD0 || b == 0xD1) && i + 1 < utf8.size()) {
            const auto b1 = static_cast<std::uint8_t>(utf8[i + 1]);
            const unsigned cp = ((b & 0x1Fu) << 6) | (b1 & 0x3Fu);
            unsigned lower = cp;
            if (cp >= 0x410 && cp <= 0x42F) {
                lower = cp + 0x20;  // А..Я -> а..я
            } else if (cp >= 0x400 && cp <= 0x40F) {
                lower = cp + 0x50;  // Ё, Ђ, Є, І, Ї, Ў ... -> ё, ђ, є, і, ї, ў
            }
            out.push_back(static_cast<char>(0xC0 | (lower >> 6)));
            out.push_back(static_cast<char>(0x80 | (lower & 0x3F)));
            ++i;
            continue;
        }
        if (b == 0xD2 && i + 1 < utf8.size() && static_cast<std::uint8_t>(utf8[i + 1]) == 0x90) {
            out += "\xD2\x91";  // Ґ -> ґ
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return foldCase(a) == foldCase(b);
}

}  // namespace noctiva::base
