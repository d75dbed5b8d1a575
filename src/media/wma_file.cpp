/*
 * Reads the ASF header at the start of a WMA file and fills a TWMAfile from it. After the header
 * object's GUID, size and object count, each object inside it is read through its own Cursor
 * bounded at that object's end, and the format fields and tag texts found are gathered into a
 * RawHeader. Only after the walk are these values checked against plausible ranges and copied into
 * the object, so a failed or invalid read leaves it as reset. False means a short read at header
 * level; a file that is not ASF, or fails the checks, gives true with valid() false.
 */
#include "media/wma_file.hpp"

#include <array>
#include <cstring>
#include <vector>

#include "base/text_paths.hpp"
#include "media/channel_names.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

namespace {

using Guid = std::array<std::uint8_t, 16>;

// GUIDs as they stand in the file (the first three groups little-endian).
constexpr Guid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                  0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kStreamProperties = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kExtendedContentDescription = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                              0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// Strings longer than this many characters are cut.
constexpr std::size_t kMaxStringChars = 250;

// Reads forward through the header, never past the end it was given; any short read marks it
// failed and every later read returns zeros.
class Cursor {
  public:
    Cursor(ByteSource& source, std::uint64_t end) : source_(source), end_(end) {}
    std::uint64_t position() const { return pos_; }
    void seek(std::uint64_t pos) { pos_ = pos; }
    void skip(std::uint64_t n) { pos_ += n; }
    bool failed() const { return failed_; }

    // A zero-length read reads nothing and only reports whether the cursor has already failed.
    bool bytes(std::uint8_t* out, std::size_t n) {
        if (n == 0) {
            return !failed_;
        }
        // pos_ > end_ is tested first so that end_ - pos_ cannot wrap around; seek and skip can
        // move the position past the end.
        if (failed_ || pos_ > end_ || end_ - pos_ < n ||
            !source_.readExact(pos_, std::span(out, n))) {
            failed_ = true;
            // Zeroed output makes u16 and u32 return 0 after a failure rather than uninitialised
            // bytes.
            std::memset(out, 0, n);
            return false;
        }
        pos_ += n;
        return true;
    }
    std::uint16_t u16() {
        std::uint8_t b[2];
        bytes(b, 2);
        return le16(b);
    }
    std::uint32_t u32() {
        std::uint8_t b[4];
        bytes(b, 4);
        return le32(b);
    }
    // A UTF-16LE string of `length` bytes; at most 250 characters are kept.
    std::string utf16(std::uint32_t length) {
        // Example: a 1000-byte field keeps 500 bytes (250 UTF-16 characters) and skips the other
        // 500, so the cursor still ends after the whole field.
        const std::size_t keep = std::min<std::size_t>(length, kMaxStringChars * 2);
        std::vector<std::uint8_t> raw(keep);
        if (!bytes(raw.data(), keep)) {
            return {};
        }
        skip(length - keep);
        return utf16leToUtf8(raw);
    }

  private:
    ByteSource& source_;
    std::uint64_t end_;
    std::uint64_t pos_ = 0;
    bool failed_ = false;
};

struct RawHeader {
    std::uint32_t maxBitRate = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::string texts[7];  // title, artist, album, track, year, genre, comment
};

// Matched without regard to letter case; each name's index is its slot in RawHeader::texts, so
// WM/TRACK fills texts[3].
constexpr const char* kExtendedNames[7] = {"WM/TITLE", "WM/AUTHOR", "WM/ALBUMTITLE", "WM/TRACK",
                                           "WM/YEAR",  "WM/GENRE",  "WM/DESCRIPTION"};

void readContentDescription(Cursor& in, RawHeader& raw) {
    // The walk stopped after reading a 4-byte size; these four bytes complete the object header
    // before the five 16-bit lengths.
    in.skip(4);
    std::uint16_t lengths[5];
    for (auto& length : lengths) {
        length = in.u16();
    }
    std::string strings[5];
    for (int i = 0; i < 5; ++i) {
        // A zero length leaves the string empty without any read.
        if (lengths[i] != 0) {
            strings[i] = in.utf16(lengths[i]);
        }
    }
    // Of the five strings only the first, second and fourth are kept, as title, artist and
    // comment; the rest are read only to move past them.
    raw.texts[0] = strings[0];
    raw.texts[1] = strings[1];
    raw.texts[6] = strings[3];
}

void readExtendedContentDescription(Cursor& in, RawHeader& raw) {
    in.skip(4);
    const std::uint16_t count = in.u16();
    // Stops at the first failed read instead of looping up to 65535 times over zeros.
    for (std::uint16_t i = 0; i < count && !in.failed(); ++i) {
        const std::uint16_t nameLength = in.u16();
        // Trimmed and lowered so the match against kExtendedNames ignores letter case and
        // surrounding control characters.
        const std::string name = base::asciiLower(std::string(trimControls(in.utf16(nameLength))));
        const std::uint16_t type = in.u16();
        const std::uint16_t valueLength = in.u16();
        // Only values of type 0 are read as UTF-16 text; a value of any other type is skipped
        // whole by its length.
        if (type != 0) {
            in.skip(valueLength);
            continue;
        }
        const std::string value = in.utf16(valueLength);
        // There is no break: a name met again overwrites the earlier value, and an extended object
        // placed after the content description object overrides its title, artist and comment.
        for (int k = 0; k < 7; ++k) {
            if (name == base::asciiLower(kExtendedNames[k])) {
                raw.texts[k] = value;
            }
        }
    }
}

}  // namespace

const char* TWMAfile::channelName() const {
    return media::channelName(channels_);
}

bool TWMAfile::read(ByteSource& source) {
    reset();
    const std::uint64_t fileSize = source.size();
    Cursor in(source, fileSize);
    Guid guid{};
    // A file shorter than 16 bytes is an input failure and gives false.
    if (!in.bytes(guid.data(), guid.size())) {
        return false;
    }
    if (guid != kHeaderObject) {
        // Not an ASF header: the read itself succeeded, so true with valid() still false.
        return true;
    }
    std::uint8_t sizeBytes[8];
    in.bytes(sizeBytes, 8);
    // The header object begins at offset 0, so its size is also the offset where it ends; every
    // object must end within it.
    const std::uint64_t headerEnd = le64(sizeBytes);
    const std::uint32_t objects = in.u32();
    // Two bytes after the object count are not used here.
    in.skip(2);
    RawHeader raw;
    for (std::uint32_t i = 0; i < objects && !in.failed(); ++i) {
        const std::uint64_t start = in.position();
        // Objects lie inside the header object; one that claims to end before it starts (or
        // past the header) ends the walk.
        if (start + 24 > headerEnd) {
            break;
        }
        in.bytes(guid.data(), guid.size());
        const std::uint32_t size = in.u32();
        // A size under 24 could not hold the object's own GUID and size, and a size of 0 would
        // keep the walk in place.
        if (size < 24 || start + size > headerEnd) {
            break;
        }
        // The bounded cursor keeps an object's fields from being read out of the next object; its
        // failures do not mark `in` failed, so a truncated object only loses its own fields.
        Cursor object(source, start + size);
        object.seek(in.position());
        // The skips below are counted from the current position, 20 bytes into the object.
        if (guid == kFileProperties) {
            object.skip(80);
            raw.maxBitRate = object.u32();
        } else if (guid == kStreamProperties) {
            object.skip(60);
            raw.channels = object.u16();
            raw.sampleRate = object.u32();
            raw.bytesPerSecond = object.u32();
        } else if (guid == kContentDescription) {
            readContentDescription(object, raw);
        } else if (guid == kExtendedContentDescription) {
            readExtendedContentDescription(object, raw);
        }
        // The walk resumes at the object's declared end, however much was read inside it.
        in.seek(start + size);
    }
    if (in.failed()) {
        return false;
    }
    fileSize_ = fileSize;
    const bool valid = raw.maxBitRate > 0 && raw.maxBitRate < 320000 &&
                       (raw.channels == 1 || raw.channels == 2) && raw.sampleRate >= 8000 &&
                       raw.sampleRate <= 96000 && raw.bytesPerSecond > 0 &&
                       raw.bytesPerSecond < 40000;
    if (!valid) {
        // Zeroed again so an invalid header leaves the object exactly as reset.
        fileSize_ = 0;
        return true;
    }
    valid_ = true;
    channels_ = raw.channels;
    sampleRate_ = raw.sampleRate;
    // Example: a 4,000,000-byte file with a maximum bit rate of 128000 gives 4,000,000 × 8 /
    // 128000 = 250 seconds; the whole file size is used, header included.
    duration_ = static_cast<double>(fileSize) * 8 / raw.maxBitRate;
    // Example: 16000 bytes per second gives 16000 × 8 / 1000 = 128 kbit/s.
    bitRate_ = raw.bytesPerSecond * 8 / 1000;
    // The null slot is the track text, which is turned into a number rather than stored; a text
    // that is not a plain decimal gives 0.
    std::string* texts[7] = {&title_, &artist_, &album_, nullptr, &year_, &genre_, &comment_};
    for (int k = 0; k < 7; ++k) {
        const std::string trimmed(trimControls(raw.texts[k]));
        if (texts[k] != nullptr) {
            *texts[k] = trimmed;
        } else {
            track_ = numberOrZero(trimmed);
        }
    }
    return true;
}

bool TWMAfile::read(const std::string& path) {
    FileSource file(path);
    if (!file.isOpen()) {
        // An unopenable file leaves the object reset and counts as an input failure.
        reset();
        return false;
    }
    return read(file);
}

}  // namespace noctiva::media
