/*
 * Turns INI bytes into a list of Line records, each holding its UTF-8 text, its kind (section
 * header, key or other) with a trimmed, case-folded name, and, while unchanged, the bytes it was
 * read from. parse decides the file's encoding once, and load wraps it. Lookups go through
 * findSection, which takes a header and the lines up to the next header, then findKey inside that
 * range. Writes edit one line in place or insert a new one, dropping the stored bytes of any line
 * whose text changed. fileBytes rebuilds the file from stored bytes and re-encoded text, and save
 * writes that result atomically.
 */
#include "config/ini_file.hpp"

#include <algorithm>

#include "base/cp1251.hpp"
#include "base/text_paths.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::config {

namespace {

// Only spaces and tabs are stripped, not CR, LF or other whitespace; empty or all-blank text gives
// an empty view, e.g. " \tKey " gives "Key".
std::string_view trimSpaces(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Every section and key comparison goes through this form, so lookups and writes must fold the
// same way or they would miss existing lines.
std::string foldName(std::string_view name) {
    return base::foldCase(trimSpaces(name));
}

// A value is one line: a line break inside it would start a new key or section.
std::string oneLine(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        // Each CR and each LF becomes its own space, so the length stays the same: "a\r\nb"
        // becomes "a  b" with two spaces.
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

// -1 marks any character that is not a hex digit; both callers stop on it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "0x" needs at least one digit after it (size above 2), so a bare "0x" falls through to the
// decimal parser. Hex covers the full 32 unsigned bits and is reinterpreted as int32, so
// "0xFFFFFFFF" gives -1 and "0x80000000" gives INT32_MIN.
std::optional<std::int32_t> parseIniInteger(std::string_view text) {
    const std::string_view trimmed = trimSpaces(text);
    if (trimmed.size() > 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X')) {
        std::uint64_t value = 0;
        for (char c : trimmed.substr(2)) {
            const int digit = hexDigit(c);
            // Checking before the multiply keeps value at most 0xFFFFFFFF, so value * 16 + 15
            // stays far inside 64 bits; a number that grows past 32 bits fails on the next digit
            // or at the check after the loop.
            if (digit < 0 || value > 0xFFFFFFFFull) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<std::uint64_t>(digit);
        }
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return playlists::parseInt32(trimmed);
}

}  // namespace

// High nibble first, upper case: the bytes {0x0A, 0xFF} give "0AFF".
std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

// Reads whole pairs only, so a lone trailing character is dropped ("ABC" gives {0xAB}). Nothing is
// trimmed, so a value starting with a space gives no bytes at all.
std::vector<std::uint8_t> fromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// A header is any line whose trimmed text starts with "["; its name runs to the first "]", or to
// the end of the line when there is none. A line whose trimmed text starts with ";" is a comment.
// Any other line containing "=" is a key named by the text before its first "=". All other lines
// stay Other, blank lines included. The equals position is measured in the untrimmed text, because
// value() and writeString cut there.
IniFile::Line IniFile::makeLine(std::string text) {
    Line line;
    line.text = std::move(text);
    const std::string_view trimmed = trimSpaces(line.text);
    if (trimmed.starts_with('[')) {
        std::string_view name = trimmed.substr(1);
        if (const std::size_t close = name.find(']'); close != std::string_view::npos) {
            name = name.substr(0, close);
        }
        line.kind = LineKind::Section;
        line.foldedName = foldName(name);
    } else if (!trimmed.starts_with(';')) {
        if (const std::size_t equals = line.text.find('='); equals != std::string::npos) {
            line.kind = LineKind::Key;
            line.equals = equals;
            line.foldedName = foldName(std::string_view(line.text).substr(0, equals));
        }
    }
    return line;
}

IniFile IniFile::parse(std::string_view fileBytes) {
    IniFile ini;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // The mark is taken only when the rest is valid UTF-8; otherwise its bytes stay as part of the
    // first line's content.
    if (fileBytes.starts_with(kUtf8Bom) && base::isValidUtf8(fileBytes.substr(kUtf8Bom.size()))) {
        ini.byteOrderMark_ = true;
        fileBytes.remove_prefix(kUtf8Bom.size());
    }
    // Decoding the whole file decides its encoding; each line keeps its own bytes besides.
    const std::string text = playlists::decodeStoredFile(fileBytes);
    const bool nonAscii = std::any_of(fileBytes.begin(), fileBytes.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // With no mark, the file counts as UTF-8 only when it holds non-ASCII bytes and decoding
    // returned them unchanged. A pure-ASCII file therefore counts as CP1251, and new non-ASCII
    // text is written in CP1251 wherever it fits.
    ini.utf8File_ = ini.byteOrderMark_ || (nonAscii && text == fileBytes);
    // Lines are split from the raw bytes rather than the decoded text, so that each stored copy is
    // exactly what was read.
    for (std::string_view stored : playlists::splitStoredLines(fileBytes)) {
        Line line = makeLine(ini.utf8File_ ? std::string(stored) : base::cp1251ToUtf8(stored));
        line.stored = std::string(stored);
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

// On failure the object is reset to a default IniFile: no lines, no mark, not UTF-8. A later save
// then writes only what was set afterwards.
bool IniFile::load(const std::string& path) {
    std::string bytes;
    if (!playlists::readStoredFile(path, bytes)) {
        *this = IniFile();
        return false;
    }
    *this = parse(bytes);
    return true;
}

std::optional<IniFile::Range> IniFile::findSection(const std::string& foldedSection) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != LineKind::Section || lines_[i].foldedName != foldedSection) {
            continue;
        }
        Range range{i, i + 1};
        while (range.end < lines_.size() && lines_[range.end].kind != LineKind::Section) {
            ++range.end;
        }
        return range;
    }
    return std::nullopt;
}

// The search starts after the header line, and the first key with the name wins.
std::optional<std::size_t> IniFile::findKey(const Range& range,
                                            const std::string& foldedKey) const {
    for (std::size_t i = range.begin + 1; i < range.end; ++i) {
        if (lines_[i].kind == LineKind::Key && lines_[i].foldedName == foldedKey) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto range = findSection(foldName(section));
    if (!range) {
        return std::nullopt;
    }
    const auto at = findKey(*range, foldName(key));
    if (!at) {
        return std::nullopt;
    }
    const Line& line = lines_[*at];
    // Everything after the first "=" is returned untrimmed, so "Key = 5 " gives " 5 ";
    // parseIniInteger trims before parsing.
    return line.text.substr(line.equals + 1);
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(foldName(section)).has_value();
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        if (line.kind == LineKind::Section) {
            std::string_view name = trimSpaces(line.text).substr(1);
            // A header with no "]" keeps the rest of its line, since find returns npos and
            // substr(0, npos) takes everything. Names keep their spelling as written and are not
            // folded.
            name = trimSpaces(name.substr(0, name.find(']')));
            names.emplace_back(name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const auto range = findSection(foldName(section))) {
        // Only the first section with the name is listed, matching what value() can reach.
        for (std::size_t i = range->begin + 1; i < range->end; ++i) {
            if (lines_[i].kind == LineKind::Key) {
                names.emplace_back(
                    trimSpaces(std::string_view(lines_[i].text).substr(0, lines_[i].equals)));
            }
        }
    }
    return names;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto found = value(section, key);
    // An empty value counts as found, so "Key=" gives "" rather than the default.
    return found ? std::move(*found) : std::string(defaultValue);
}

std::optional<std::int32_t> IniFile::integerValue(std::string_view section,
                                                  std::string_view key) const {
    const auto found = value(section, key);
    if (!found) {
        return std::nullopt;
    }
    return parseIniInteger(*found);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    return integerValue(section, key).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default goes in as 1 or 0, so a missing or non-numeric value returns it unchanged; "2"
    // and "-1" both read as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::optional<std::vector<std::uint8_t>> IniFile::readBinary(std::string_view section,
                                                             std::string_view key) const {
    const auto found = value(section, key);
    if (!found) {
        return std::nullopt;
    }
    // A key that is present but holds no hex gives an empty vector, not none.
    return fromHex(*found);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string foldedSection = foldName(section);
    const std::string foldedKey = foldName(key);
    const std::string safeValue = oneLine(value);
    auto range = findSection(foldedSection);
    if (!range) {
        // A missing section is appended at the very end of the file, with no blank line before it,
        // and gets its key directly after the header.
        lines_.push_back(makeLine("[" + std::string(trimSpaces(section)) + "]"));
        lines_.push_back(makeLine(std::string(trimSpaces(key)) + "=" + safeValue));
        return;
    }
    if (const auto at = findKey(*range, foldedKey)) {
        Line& line = lines_[*at];
        const std::string before = line.text;
        // Everything up to and including "=" is kept, so the key's spelling and spacing stay:
        // "Volume = 5" written with 7 becomes "Volume =7".
        line.text.resize(line.equals + 1);
        line.text += safeValue;
        // Rewriting the same value keeps the stored bytes, so that line is still written back byte
        // for byte.
        if (line.text != before) {
            line.stored.reset();
        }
        return;
    }
    // A new key goes after the section's last key, before any blank or comment lines that
    // separate it from the next section.
    std::size_t insertAt = range->begin + 1;
    // For example, with the header at 3, keys at 4 and 5, a blank line at 6 and the next header at
    // 7, insertAt is 6. A section without keys gets the new key right after its header.
    for (std::size_t i = range->begin + 1; i < range->end; ++i) {
        if (lines_[i].kind == LineKind::Key) {
            insertAt = i + 1;
        }
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  makeLine(std::string(trimSpaces(key)) + "=" + safeValue));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    // Always decimal, even when the old value was written in hex.
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::writeBinary(std::string_view section, std::string_view key,
                          std::span<const std::uint8_t> bytes) {
    writeString(section, key, toHex(bytes));
}

std::string IniFile::text() const {
    std::size_t size = 0;
    for (const auto& line : lines_) {
        // Every line is ended with CR LF, the last one included, whatever ending the file used
        // when it was read.
        size += line.text.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto& line : lines_) {
        text += line.text;
        text += "\r\n";
    }
    return text;
}

std::string IniFile::fileBytes() const {
    // The mark is written back only when parse found and took it.
    std::string bytes = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    for (const auto& line : lines_) {
        if (line.stored) {
            bytes += *line.stored;
        } else if (utf8File_) {
            bytes += line.text;
        } else if (const auto cp1251 = base::utf8ToCp1251(line.text)) {
            bytes += *cp1251;
        } else {
            // A new text that CP1251 cannot hold makes the whole file UTF-8, so that the file
            // stays one encoding and no character is lost.
            return playlists::storedBytes(text());
        }
        bytes += "\r\n";
    }
    return bytes;
}

base::WriteOutcome IniFile::save(const std::string& path) const {
    // The bytes are rebuilt on every call, so each save reflects all writes made so far.
    return base::writeFileAtomically(path, fileBytes());
}

}  // namespace noctiva::config
