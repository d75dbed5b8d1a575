#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.hpp"

namespace noctiva::config {

// An INI file with the rules of the Windows private-profile functions, which the program's
// files were always written with: "[Section]" header lines and "Key=Value" lines; section and
// key names matched without regard to letter case (Cyrillic included); the first of duplicate
// sections and keys wins; values read as they stand (everything after the first "=", nothing
// unquoted or trimmed). Lines are read up to CR LF, LF or CR and written with CR LF; the text is
// CP1251 where every character fits, else UTF-8. Writing a key changes only that key's line (or
// adds one), so every other section, key, comment and blank line of the file stays as it was,
// byte for byte: lines the program did not change are written back as they were read (a byte
// that CP1251 leaves unassigned included), and changed lines take the file's own encoding.
class IniFile {
  public:
    IniFile() = default;

    // The file's content from its bytes.
    static IniFile parse(std::string_view fileBytes);
    // Reads the file; false when it does not exist or cannot be read (the object is then empty).
    bool load(const std::string& path);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    // Section names and the keys of a section, in file order (duplicates included).
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // A decimal integer (or "0x" hex); the default when missing or no number.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // The value as readInteger reads it; none when the key is missing or holds no number.
    std::optional<std::int32_t> integerValue(std::string_view section, std::string_view key) const;
    // True for any integer other than 0; the default when missing or no number.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // Bytes from hex digit pairs (either case), up to the end of the value or the first pair that
    // is not two hex digits; none when the key is missing.
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view section,
                                                        std::string_view key) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Written as 1 or 0.
    void writeBool(std::string_view section, std::string_view key, bool value);
    // Two upper-case hex digits a byte, no separators.
    void writeBinary(std::string_view section, std::string_view key,
                     std::span<const std::uint8_t> bytes);

    // The whole file as UTF-8 text with CR LF line ends.
    std::string text() const;
    // The bytes a save writes.
    std::string fileBytes() const;
    // Writes the file through a temporary file renamed into place.
    base::WriteOutcome save(const std::string& path) const;

  private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string text;                   // UTF-8
        std::optional<std::string> stored;  // the bytes as read, while the line is unchanged
        LineKind kind = LineKind::Other;
        std::string foldedName;  // section or key name, trimmed and case-folded
        std::size_t equals = 0;  // position of the "=" of a key line
    };
    struct Range {
        std::size_t begin = 0;  // the header line
        std::size_t end = 0;    // one past the section's last line
    };

    static Line makeLine(std::string text);
    std::optional<Range> findSection(const std::string& foldedSection) const;
    std::optional<std::size_t> findKey(const Range& range, const std::string& foldedKey) const;

    std::vector<Line> lines_;
    bool utf8File_ = false;  // the file as read was UTF-8 (with non-ASCII text or a mark)
    bool byteOrderMark_ = false;
};

// Upper-case hex text of bytes, and the bytes of hex text as readBinary reads it.
std::string toHex(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> fromHex(std::string_view text);

}  // namespace noctiva::config
