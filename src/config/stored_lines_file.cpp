/*
 * Reads and writes files as lists of text lines. Reading decodes the stored bytes to text and then
 * splits it into lines. Writing joins the lines in the stored form and hands the text to
 * base::writeFileAtomically.
 */
#include "config/stored_lines_file.hpp"

#include "playlists/stored_text.hpp"

namespace noctiva::config {

std::vector<std::string> storedLines(std::string_view fileBytes) {
    // Decoding runs first, so line ends are looked for in the decoded text.
    const std::string text = playlists::decodeStoredFile(fileBytes);
    std::vector<std::string> lines;
    for (std::string_view line : playlists::splitStoredLines(text)) {
        lines.emplace_back(line);
    }
    return lines;
}

bool readStoredLines(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!playlists::readStoredFile(path, bytes)) {
        return false;
    }
    lines = storedLines(bytes);
    return true;
}

base::WriteOutcome writeStoredLines(const std::string& path,
                                    const std::vector<std::string>& lines) {
    return base::writeFileAtomically(path, playlists::storedLinesText(lines));
}

}  // namespace noctiva::config
