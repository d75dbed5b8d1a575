// Rewriting the comment header of an Ogg Vorbis file.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "media/ogg_page.hpp"
#include "media/ogg_vorbis.hpp"
#include "media/replacement_file.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

namespace {

// Vorbis comment lengths and counts are little-endian; e.g. 260 is appended as 04 01 00 00.
void appendU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

// The packet ends after the last field with no framing byte, because planCommentRewrite keeps the
// old packet's tail. A track of 0 and the last two slots are always left out, so the alternative
// artist and comment fields that read falls back to are never written.
std::string TOggVorbis::commentPacket(const std::string& vendor) const {
    const std::string track = track_ != 0 ? std::to_string(track_) : std::string();
    const std::string_view values[kVorbisFieldNames.size()] = {trimControls(title_),
                                                               trimControls(artist_),
                                                               trimControls(album_),
                                                               track,
                                                               trimControls(date_),
                                                               trimControls(genre_),
                                                               trimControls(comment_),
                                                               {},
                                                               {}};
    // The count written must equal the number of fields appended below, so it skips the same empty
    // values.
    std::uint32_t count = 0;
    for (const auto& v : values) {
        count += v.empty() ? 0 : 1;
    }
    std::string packet("\x03vorbis", 7);
    appendU32(packet, static_cast<std::uint32_t>(vendor.size()));
    packet += vendor;
    appendU32(packet, count);
    for (std::size_t k = 0; k < kVorbisFieldNames.size(); ++k) {
        if (values[k].empty()) {
            continue;
        }
        const std::string field = std::string(kVorbisFieldNames[k]) + "=" + std::string(values[k]);
        appendU32(packet, static_cast<std::uint32_t>(field.size()));
        packet += field;
    }
    return packet;
}

std::optional<OggRewrite> planCommentRewrite(ByteSource& source, const OggLayout& layout,
                                             const std::string& packet, std::string& error) {
    const auto& page = layout.secondPage;
    // Bit 0 of the header type marks a page that continues an earlier packet, so such a page
    // cannot begin with the comment header.
    if (!layout.commentHeader || page.size() < kOggHeaderSize ||
        std::memcmp(page.data(), "OggS", 4) != 0 || (page[5] & 0x01) != 0) {
        error = "no Vorbis comment header at the start of the second page";
        return std::nullopt;
    }
    const std::size_t segments = page[26];
    const std::uint8_t* lacing = page.data() + kOggHeaderSize;
    // The comment packet is the first packet of the page: it ends at the first lacing value
    // below 255. Without one it continues on the next page, which this rewrite does not handle.
    std::size_t p = 0;
    while (p < segments && lacing[p] == 255) {
        ++p;
    }
    if (p == segments) {
        error = "the comment header does not end on the second page";
        return std::nullopt;
    }
    // Example: lacing 255,255,30,200 gives p = 2, oldPacket = 540 (the comment packet) and body =
    // 740 (the whole page body, including the later packet).
    std::uint64_t oldPacket = 0;
    std::uint64_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        body += lacing[i];
        if (i <= p) {
            oldPacket += lacing[i];
        }
    }
    const std::uint64_t packetStart = layout.secondPagePosition + page.size();
    const std::uint64_t bodyEnd = packetStart + body;
    // The parsed fields must end after the 7-byte packet id and inside the old packet, and the
    // whole old page body must lie in the file.
    if (!layout.commentsComplete || layout.tagEndPosition < packetStart + 7 ||
        layout.tagEndPosition > packetStart + oldPacket || bodyEnd > source.size()) {
        error = "the comment header's fields run past its packet or the file";
        return std::nullopt;
    }
    // The framing byte (and anything else after the last field) stays in the packet.
    const std::uint64_t keptTail = packetStart + oldPacket - layout.tagEndPosition;
    const std::uint64_t newPacket = packet.size() + keptTail;
    // The new packet takes size/255 values of 255 plus a final value below 255, which is 0 when
    // the size is a multiple of 255; e.g. 600 bytes give 255,255,90. The page's later packets keep
    // their own lacing values.
    const std::uint64_t newSegments = newPacket / 255 + 1 + (segments - p - 1);
    if (newSegments > kOggMaxSegments) {
        error = "the new comments do not fit in one Ogg page";
        return std::nullopt;
    }

    OggRewrite plan;
    // Only the second page is replaced, so the sequence numbers of the pages after it stay valid.
    plan.keepBefore = layout.secondPagePosition;
    plan.resumeAt = bodyEnd;
    auto& out = plan.secondPage;
    out.assign(page.begin(), page.begin() + kOggHeaderSize);
    out[26] = static_cast<std::uint8_t>(newSegments);
    // The CRC is computed over the whole page with its checksum field zeroed, then stored there
    // little-endian.
    std::memset(out.data() + kOggChecksumOffset, 0, 4);
    out.insert(out.end(), newPacket / 255, 255);
    out.push_back(static_cast<std::uint8_t>(newPacket % 255));
    out.insert(out.end(), lacing + p + 1, lacing + segments);
    out.insert(out.end(), packet.begin(), packet.end());
    const std::size_t tailStart = out.size();
    // The tail is every old byte from the end of the last parsed field to the end of the page
    // body: the rest of the comment packet plus any later packets on the page.
    out.resize(tailStart + (bodyEnd - layout.tagEndPosition));
    if (!source.readExact(layout.tagEndPosition,
                          std::span(out.data() + tailStart, out.size() - tailStart))) {
        error = "the file could not be read";
        return std::nullopt;
    }
    const std::uint32_t crc = oggCrc(out);
    for (int i = 0; i < 4; ++i) {
        out[kOggChecksumOffset + i] = static_cast<std::uint8_t>((crc >> (8 * i)) & 0xFF);
    }
    return plan;
}

bool TOggVorbis::writeComments(const std::string& givenPath) {
    writeError_.clear();
    // The new file replaces what a symbolic link points to, not the link itself.
    std::error_code ec;
    // When the path cannot be resolved (for example, it does not exist), the given path is used,
    // and the open below reports the failure.
    const std::filesystem::path resolved = std::filesystem::canonical(givenPath, ec);
    const std::string path = ec ? givenPath : resolved.string();
    FileSource source(path);
    struct stat st {};
    if (!source.isOpen() || ::stat(path.c_str(), &st) != 0) {
        writeError_ = "the file cannot be opened";
        return false;
    }
    OggLayout layout;
    if (!readOggLayout(source, layout)) {
        writeError_ = "not an Ogg Vorbis file";
        return false;
    }
    // The vendor text read from the file is written back unchanged.
    const auto plan = planCommentRewrite(source, layout, commentPacket(layout.vendor), writeError_);
    if (!plan) {
        return false;
    }
    // The original's read-only state is not kept: saving a tag makes the file writable, as the
    // editor always has.
    ReplacementFile target(path, (st.st_mode & 07777) | S_IWUSR, st.st_uid, st.st_gid);
    // Because of short-circuiting, commit is reached only when the prefix, the new page and the
    // rest of the file were all written.
    if (!target.isOpen() || !target.copy(source, 0, plan->keepBefore) ||
        !target.write(plan->secondPage) ||
        !target.copy(source, plan->resumeAt, source.size() - plan->resumeAt) || !target.commit()) {
        writeError_ =
            std::string("the new file could not be written: ") + std::strerror(target.error());
        return false;
    }
    return true;
}

}  // namespace noctiva::media
