#include "config/notes_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/text_paths.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::config {

namespace {

// The longest file name the usual Linux file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// FNV-1a: small and the same on every build, which a stored name needs (std::hash is not
// promised to be).
std::uint64_t stableHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace

std::string NotesFilePath(const std::string& dataFolder, const std::string& audioPath) {
    std::string name = base::withExtension(audioPath, ".txt");
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':') {
            c = '_';
        }
    }
    if (name.size() > kMaxNameBytes) {
        char hash[18];
        std::snprintf(hash, sizeof hash, "_%016llx",
                      static_cast<unsigned long long>(stableHash(name)));
        // Cut on a character boundary so the name stays valid UTF-8.
        std::size_t keep = kMaxNameBytes - (sizeof hash - 1) - 4;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0U) == 0x80U) {
            --keep;
        }
        name = name.substr(0, keep) + hash + ".txt";
    }
    return dataFolder + "Txt/" + name;
}

bool ReadNotes(const std::string& notesPath, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    if (!playlists::readStoredFile(notesPath, bytes)) {
        return false;
    }
    const std::string text = playlists::decodeStoredFile(bytes);
    for (const std::string_view line : playlists::splitStoredLines(text)) {
        lines.emplace_back(line);
    }
    return true;
}

base::WriteOutcome SaveNotes(const std::string& notesPath, const std::vector<std::string>& lines) {
    base::WriteOutcome outcome;
    if (lines.empty()) {
        if (std::remove(notesPath.c_str()) != 0 && errno != ENOENT) {
            outcome.failedStep = base::WriteStep::Create;
            outcome.error = errno;
        }
        return outcome;
    }
    // The folder may have been removed while the program ran, or never made in an old data
    // folder; a missing folder is no reason to lose what the operator typed.
    const std::string folder = base::folderOf(notesPath);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            outcome.failedStep = base::WriteStep::Create;
            outcome.error = ec.value();
            return outcome;
        }
    }
    return base::writeFileAtomically(notesPath, playlists::storedLinesText(lines));
}

}  // namespace noctiva::config
