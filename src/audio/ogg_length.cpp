#include "audio/ogg_length.hpp"

#include <cmath>
#include <cstring>
#include <optional>

#include "audio/forward_reader.hpp"

namespace noctiva::audio {
namespace {

constexpr std::size_t kPageHeader = 27;
constexpr std::uint64_t kResyncSearch = std::uint64_t{64} * 1024;
constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t le64(const std::uint8_t* p) {
    return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

struct Page {
    bool bos = false;
    std::uint64_t granule = kNoGranule;
    std::uint32_t serial = 0;
    int packetsEnded = 0;  // lacing values below 255: packets that end on this page
    std::uint64_t headerSize = 0;
    std::uint64_t bodySize = 0;
};

bool readPage(ForwardReader& in, std::uint64_t pos, Page& page) {
    const std::uint8_t* h = in.at(pos, kPageHeader);
    if (h == nullptr || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0) {
        return false;
    }
    const std::size_t segments = h[26];
    page.bos = (h[5] & 2) != 0;
    page.granule = le64(h + 6);
    page.serial = le32(h + 14);
    const std::uint8_t* lacing = in.at(pos + kPageHeader, segments);
    if (lacing == nullptr) {
        return false;
    }
    page.packetsEnded = 0;
    page.bodySize = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        page.bodySize += lacing[i];
        page.packetsEnded += lacing[i] < 255 ? 1 : 0;
    }
    page.headerSize = kPageHeader + segments;
    return pos + page.headerSize + page.bodySize <= in.size();
}

// One logical Vorbis stream of the chain.
struct Chain {
    std::uint32_t serial = 0;
    int sampleRate = 0;
    std::uint64_t maxPacketSamples = 0;  // half the long block
    std::uint64_t origin = 0;            // granule position of the chain's first sample
    std::uint64_t lastGranule = 0;       // last trusted granule position
    bool started = false;                // an audio page was seen
    std::uint64_t audioBytes = 0;        // page bytes up to the last trusted granule
    std::uint64_t untrustedBytes = 0;    // page bytes after it
    std::uint64_t untrustedPackets = 0;  // packets that ended on those pages
    bool exact = true;

    // Samples of the chain; the bytes after the last trusted granule at the rate so far. None
    // when no granule position of the chain could be trusted.
    std::optional<double> samples() const {
        auto n = static_cast<double>(lastGranule - origin);
        if (untrustedBytes > 0) {
            if (audioBytes == 0 || n <= 0) {
                return std::nullopt;
            }
            n += static_cast<double>(untrustedBytes) * n / static_cast<double>(audioBytes);
        }
        return n;
    }

    void addAudioPage(const Page& page) {
        const std::uint64_t bytes = page.headerSize + page.bodySize;
        if (page.granule == kNoGranule) {
            untrustedBytes += bytes;  // a page that ends no packet: its samples come later
            return;
        }
        const std::uint64_t packets =
            untrustedPackets + static_cast<std::uint64_t>(page.packetsEnded);
        const std::uint64_t reach = packets * maxPacketSamples;
        const bool plausible = page.granule >= lastGranule && page.granule - lastGranule <= reach;
        if (!started && !plausible && page.granule >= lastGranule) {
            // A stream cut out of a longer one starts at a later granule position; what its first
            // page holds is not known exactly.
            started = true;
            origin = page.granule;
            lastGranule = page.granule;
            exact = false;
            return;
        }
        started = true;
        if (!plausible) {
            untrustedBytes += bytes;
            untrustedPackets = packets;
            exact = false;
            return;
        }
        lastGranule = page.granule;
        audioBytes += untrustedBytes + bytes;
        untrustedBytes = 0;
        untrustedPackets = 0;
    }
};

// The Vorbis identification header: the first packet of a chain's first page.
bool readIdentification(ForwardReader& in, std::uint64_t bodyPos, Chain& chain) {
    const std::uint8_t* id = in.at(bodyPos, 30);
    if (id == nullptr || std::memcmp(id, "\x01vorbis", 7) != 0) {
        return false;
    }
    const std::uint32_t rate = le32(id + 12);
    const int longBlockBits = id[28] >> 4;
    if (rate == 0 || rate > 1000000 || longBlockBits < 6 || longBlockBits > 13) {
        return false;
    }
    chain.sampleRate = static_cast<int>(rate);
    chain.maxPacketSamples = (std::uint64_t{1} << longBlockBits) / 2;
    return true;
}

std::uint64_t id3v2End(ForwardReader& in) {
    const std::uint8_t* t = in.at(0, 10);
    if (t == nullptr || std::memcmp(t, "ID3", 3) != 0) {
        return 0;
    }
    return 10 + ((static_cast<std::uint64_t>(t[6] & 0x7F) << 21) | ((t[7] & 0x7F) << 14) |
                 ((t[8] & 0x7F) << 7) | (t[9] & 0x7F));
}

}  // namespace

std::optional<OggLength> oggVorbisLength(const std::string& path) {
    ForwardReader in(path);
    if (!in.isOpen()) {
        return std::nullopt;
    }
    std::uint64_t pos = id3v2End(in);
    int firstRate = 0;
    double total = 0;
    bool exact = true;
    bool any = false;
    bool usable = true;
    Chain chain;
    bool inChain = false;
    auto closeChain = [&] {
        if (inChain && chain.started) {
            const auto samples = chain.samples();
            usable = usable && samples.has_value();
            total += samples.value_or(0) * firstRate / chain.sampleRate;
            exact = exact && chain.exact && chain.untrustedBytes == 0;
            any = true;
        }
    };
    Page page;
    while (pos < in.size()) {
        if (!readPage(in, pos, page)) {
            // Damage between pages: look for the next capture pattern, as a demuxer does.
            std::uint64_t next = pos + 1;
            const std::uint64_t limit = pos + kResyncSearch;
            const std::uint8_t* p = nullptr;
            for (; next < limit; ++next) {
                p = in.at(next, 4);
                if (p == nullptr || std::memcmp(p, "OggS", 4) == 0) {
                    break;
                }
            }
            if (p == nullptr || next >= limit) {
                break;
            }
            exact = false;
            pos = next;
            continue;
        }
        if (page.bos) {
            if (inChain && !chain.started) {
                return std::nullopt;  // a second stream begins beside the first: a multiplex
            }
            closeChain();
            chain = Chain{};
            chain.serial = page.serial;
            inChain = true;
            if (!readIdentification(in, pos + page.headerSize, chain)) {
                return std::nullopt;
            }
            if (firstRate == 0) {
                firstRate = chain.sampleRate;
            }
        } else if (inChain && page.serial == chain.serial && page.granule != 0) {
            // Header pages carry granule position 0; audio pages what has been decoded so far.
            chain.addAudioPage(page);
        } else if (inChain && page.serial != chain.serial) {
            return std::nullopt;
        }
        pos += page.headerSize + page.bodySize;
    }
    closeChain();
    if (!any || !usable) {
        return std::nullopt;
    }
    return OggLength{static_cast<std::int64_t>(std::llround(total)), exact};
}

}  // namespace noctiva::audio
