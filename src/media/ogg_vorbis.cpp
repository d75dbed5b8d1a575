#include "media/ogg_vorbis.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "base/text_paths.hpp"
#include "media/channel_names.hpp"
#include "media/id3v2.hpp"
#include "media/ogg_page.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

namespace {

// Comment texts are read cut to this many bytes, name and "=" included.
constexpr std::size_t kMaxCommentBytes = 250;
// The last page is looked for in this many windows from the end of the file.
constexpr int kLastPageWindows = 50;
constexpr std::size_t kWindowSize = 251;
constexpr std::size_t kWindowStep = 241;
// Pages before the last one over which the stream's bit rate is measured when the last page's
// granule position cannot be trusted.
constexpr int kRatePages = 4;

bool isOggS(const std::uint8_t* p) {
    return std::memcmp(p, "OggS", 4) == 0;
}

// Reads a page header at `offset`: up to 282 bytes, zero-filled where the file ends.
std::array<std::uint8_t, kOggMaxHeader> readPageHeader(ByteSource& source, std::uint64_t offset) {
    std::array<std::uint8_t, kOggMaxHeader> page{};
    source.readAt(offset, page);
    return page;
}

std::optional<std::uint32_t> readU32(ByteSource& source, std::uint64_t offset) {
    std::uint8_t b[4];
    if (!source.readExact(offset, b)) {
        return std::nullopt;
    }
    return le32(b);
}

// One comment text: "NAME=value" sets a known field; a text without "=" is the vendor.
void parseComment(std::string_view raw, OggLayout& layout) {
    std::string_view text = trimControls(raw);
    text = text.substr(0, text.find('\0'));
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        if (layout.vendor.empty()) {
            layout.vendor = validUtf8Prefix(text);
        }
        return;
    }
    std::string name(text.substr(0, eq));
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    for (std::size_t k = 0; k < kVorbisFieldNames.size(); ++k) {
        if (name == kVorbisFieldNames[k]) {
            layout.fields[k] = validUtf8Prefix(trimControls(text.substr(eq + 1)));
        }
    }
}

// Reads the vendor text and the comment fields from `pos` up to `end`, the end of the comment
// packet. Every length and the field count are checked against the bytes left in the packet
// before they are used: a count or a length that cannot fit means a damaged header, and the
// reading stops there at once (a count of 0xFFFFFFFF would otherwise walk the whole file).
void readComments(ByteSource& source, std::uint64_t pos, std::uint64_t end, OggLayout& layout) {
    const auto left = [&] { return pos < end ? end - pos : 0; };
    layout.tagEndPosition = pos;
    std::uint32_t count = 0;
    for (std::uint64_t i = 0; i <= count; ++i) {
        const auto length = left() >= 4 ? readU32(source, pos) : std::nullopt;
        if (!length || *length > left() - 4) {
            return;
        }
        pos += 4;
        std::array<std::uint8_t, kMaxCommentBytes> text{};
        const std::size_t n = source.readAt(
            pos, std::span(text.data(), std::min<std::size_t>(*length, kMaxCommentBytes)));
        parseComment(std::string_view(reinterpret_cast<const char*>(text.data()), n), layout);
        pos += *length;
        if (i == 0) {
            const auto fields = left() >= 4 ? readU32(source, pos) : std::nullopt;
            // Each field takes at least its 4-byte length.
            if (!fields || *fields > (left() - 4) / 4) {
                layout.tagEndPosition = pos;
                return;
            }
            count = *fields;
            layout.fieldCount = count;
            pos += 4;
        }
        layout.tagEndPosition = pos;
    }
    layout.commentsComplete = true;
}

// The end of the comment packet, which starts the second page: its lacing values up to the first
// one below 255. A packet that goes on to the next page is bounded by the file only.
std::uint64_t commentPacketEnd(const OggLayout& layout) {
    const auto& page = layout.secondPage;
    std::uint64_t length = 0;
    for (std::size_t k = kOggHeaderSize; k < page.size(); ++k) {
        length += page[k];
        if (page[k] < 255) {
            return std::min(layout.fileSize, layout.secondPagePosition + page.size() + length);
        }
    }
    return layout.fileSize;
}

// Where the last page starts; none when no page is found in the windows from the end.
std::optional<std::uint64_t> lastPageOffset(ByteSource& source) {
    const std::uint64_t size = source.size();
    for (int i = 1; i <= kLastPageWindows; ++i) {
        const std::uint64_t back = kWindowStep * static_cast<std::uint64_t>(i) + 10;
        if (back > size) {
            break;
        }
        const std::uint64_t start = size - back;
        std::array<std::uint8_t, kWindowSize> window{};
        if (!source.readExact(start, window)) {
            break;
        }
        for (int k = static_cast<int>(kWindowStep); k >= 0; --k) {
            if (isOggS(window.data() + k)) {
                return start + static_cast<std::uint64_t>(k);
            }
        }
    }
    return std::nullopt;
}

struct PageFacts {
    std::uint64_t granule = 0;
    std::uint64_t size = 0;  // header, lacing values and body
    int packetsEnded = 0;    // lacing values below 255
};

PageFacts pageFacts(const std::array<std::uint8_t, kOggMaxHeader>& page) {
    PageFacts facts;
    facts.granule = le64(page.data() + 6);
    facts.size = kOggHeaderSize + page[26];
    for (std::size_t i = 0; i < page[26]; ++i) {
        facts.size += page[kOggHeaderSize + i];
        facts.packetsEnded += page[kOggHeaderSize + i] < 255 ? 1 : 0;
    }
    return facts;
}

// The page that ends where the page at `next` begins, looked for in the bytes before it.
std::optional<std::uint64_t> previousPageOffset(ByteSource& source, std::uint64_t next) {
    constexpr std::uint64_t kLookBack = 16384;
    const std::uint64_t from = next > kLookBack ? next - kLookBack : 0;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(next - from));
    if (block.size() < kOggHeaderSize || !source.readExact(from, block)) {
        return std::nullopt;
    }
    for (std::size_t k = block.size() - kOggHeaderSize + 1; k-- > 0;) {
        if (isOggS(block.data() + k) &&
            pageFacts(readPageHeader(source, from + k)).size == next - (from + k)) {
            return from + k;
        }
    }
    return std::nullopt;
}

// The last page's granule position, or where it cannot be right (running backwards from the page
// before, or further than the packets of the page can carry), an estimate from the page before
// at the stream's own bit rate up to there.
std::int64_t lastGranule(ByteSource& source, std::uint64_t audioStart, int longBlockBits) {
    const auto last = lastPageOffset(source);
    if (!last) {
        return 0;
    }
    const PageFacts facts = pageFacts(readPageHeader(source, *last));
    const auto previous = previousPageOffset(source, *last);
    if (!previous) {
        return static_cast<std::int64_t>(facts.granule);
    }
    const std::uint64_t before = le64(readPageHeader(source, *previous).data() + 6);
    const std::uint64_t reach = static_cast<std::uint64_t>(facts.packetsEnded)
                                << std::clamp(longBlockBits - 1, 5, 12);
    if (facts.granule >= before && facts.granule - before <= reach) {
        return static_cast<std::int64_t>(facts.granule);
    }
    // The stream's own rate over the pages just before, or failing them over all it holds.
    std::uint64_t from = *previous;
    std::uint64_t fromGranule = before;
    std::uint64_t fromEnd = *last;
    for (int i = 0; i < kRatePages; ++i) {
        const auto earlier = previousPageOffset(source, from);
        if (!earlier) {
            break;
        }
        const std::uint64_t granule = le64(readPageHeader(source, *earlier).data() + 6);
        if (granule == 0 || granule == ~std::uint64_t{0} || granule > fromGranule) {
            break;
        }
        fromEnd = from;
        from = *earlier;
        fromGranule = granule;
    }
    double perByte = 0;
    if (fromEnd < *last && fromGranule < before) {
        perByte = static_cast<double>(before - fromGranule) / static_cast<double>(*last - fromEnd);
    } else if (*last > audioStart && before < (std::uint64_t{1} << 40)) {
        perByte = static_cast<double>(before) / static_cast<double>(*last - audioStart);
    } else {
        return 0;  // nothing to measure the rate on: the bit-rate estimate takes over
    }
    return static_cast<std::int64_t>(
        std::llround(static_cast<double>(before) + perByte * static_cast<double>(facts.size)));
}

}  // namespace

bool readOggLayout(ByteSource& source, OggLayout& layout) {
    layout = OggLayout{};
    layout.fileSize = source.size();
    const auto v2 = id3v2Size(source);
    layout.id3v2Size = v2.value_or(0);
    const auto first = readPageHeader(source, layout.id3v2Size);
    if (!isOggS(first.data())) {
        return false;
    }
    const std::uint64_t identAt = layout.id3v2Size + kOggHeaderSize + first[26];
    if (!source.readExact(identAt, layout.identification) || layout.identification[0] != 1 ||
        std::memcmp(layout.identification.data() + 1, "vorbis", 6) != 0) {
        return false;
    }
    layout.secondPagePosition = identAt + layout.identification.size();
    const auto second = readPageHeader(source, layout.secondPagePosition);
    layout.secondPage.assign(second.begin(), second.begin() + kOggHeaderSize + second[26]);
    const std::uint64_t commentAt = layout.secondPagePosition + layout.secondPage.size();
    std::uint8_t id[7];
    if (source.readExact(commentAt, id) && id[0] == 3 && std::memcmp(id + 1, "vorbis", 6) == 0) {
        layout.commentHeader = true;
        readComments(source, commentAt + 7, commentPacketEnd(layout), layout);
    }
    layout.samples = lastGranule(source, layout.id3v2Size, layout.identification[28] >> 4);
    return true;
}

bool TOggVorbis::read(ByteSource& source) {
    reset();
    OggLayout layout;
    if (!readOggLayout(source, layout)) {
        return false;
    }
    fileSize_ = layout.fileSize;
    id3v2Size_ = layout.id3v2Size;
    const auto& ident = layout.identification;
    channels_ = ident[11];
    sampleRate_ = le32(ident.data() + 12);
    const auto nominal = static_cast<std::int32_t>(le32(ident.data() + 20));
    nominalBitRate_ =
        nominal > 0 ? static_cast<std::uint16_t>(std::min(65535.0, std::round(nominal / 1000.0)))
                    : 0;
    samples_ = layout.samples;
    const auto& f = layout.fields;
    title_ = f[0];
    artist_ = !f[1].empty() ? f[1] : f[7];
    album_ = f[2];
    std::string_view track = f[3];
    track_ = static_cast<std::uint8_t>(numberOrZero(track.substr(0, track.find('/'))) % 256);
    date_ = f[4];
    genre_ = f[5];
    comment_ = !f[6].empty() ? f[6] : f[8];
    vendor_ = layout.vendor;
    return true;
}

bool TOggVorbis::read(const std::string& path) {
    FileSource file(path);
    if (!file.isOpen()) {
        reset();
        openFailed_ = true;
        return false;
    }
    return read(file);
}

const char* TOggVorbis::channelName() const {
    return media::channelName(channels_);
}

double TOggVorbis::duration() const {
    if (samples_ > 0) {
        return sampleRate_ != 0 ? static_cast<double>(samples_) / sampleRate_ : 0.0;
    }
    if (nominalBitRate_ != 0 && channels_ != 0) {
        return static_cast<double>(fileSize_ - id3v2Size_) / nominalBitRate_ / channels_ / 125.0 *
               2;
    }
    return 0;
}

std::uint32_t TOggVorbis::averageBitRate() const {
    const double seconds = duration();
    if (seconds <= 0) {
        return 0;
    }
    const double rate = std::round(static_cast<double>(fileSize_ - id3v2Size_) / seconds / 125.0);
    return rate < 4294967295.0 ? static_cast<std::uint32_t>(rate) : 0;
}

bool TOggVorbis::valid() const {
    return (channels_ == 1 || channels_ == 2) && sampleRate_ != 0 && duration() > 0.1 &&
           averageBitRate() != 0;
}

}  // namespace noctiva::media
