#include "audio/mp3_length.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "audio/forward_reader.hpp"

namespace noctiva::audio {
namespace {

// Where the first frame is looked for after the ID3v2 tag, and how far a walk that lost the
// frame chain searches for it again.
constexpr std::uint64_t kFirstFrameSearch = std::uint64_t{256} * 1024;
constexpr std::uint64_t kResyncSearch = std::uint64_t{64} * 1024;

// kbit/s by [MPEG 1 / MPEG 2 and 2.5][layer I, II, III][bit-rate index].
constexpr std::uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

struct FrameHeader {
    bool mpeg1 = false;
    int version = 0;  // bits 4-3 of byte 1: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 0;    // 1, 2 or 3
    int sampleRate = 0;
    int bitRateIndex = 0;
    bool padding = false;
    bool mono = false;

    int samples() const { return layer == 1 ? 384 : (layer == 3 && !mpeg1) ? 576 : 1152; }
    std::uint32_t lengthAt(int index, bool pad) const {
        const std::uint32_t kbps = kBitRates[mpeg1 ? 0 : 1][layer - 1][index];
        if (layer == 1) {
            return (12 * kbps * 1000 / static_cast<std::uint32_t>(sampleRate) + (pad ? 1 : 0)) * 4;
        }
        const std::uint32_t coefficient = (layer == 3 && !mpeg1) ? 72 : 144;
        return coefficient * kbps * 1000 / static_cast<std::uint32_t>(sampleRate) + (pad ? 1 : 0);
    }
    std::uint32_t length() const { return lengthAt(bitRateIndex, padding); }
    bool sameStream(const FrameHeader& o) const { return layer == o.layer; }
};

// Free-format frames (bit-rate index 0) have no length in their header and are not counted.
bool parseHeader(const std::uint8_t* p, FrameHeader& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return false;
    }
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitRateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        rateIndex == 3) {
        return false;
    }
    h.version = version;
    h.mpeg1 = version == 3;
    h.layer = 4 - layerBits;
    h.sampleRate = kMpeg1Rates[static_cast<std::size_t>(rateIndex)] / (version == 3   ? 1
                                                                       : version == 2 ? 2
                                                                                      : 4);
    h.bitRateIndex = bitRateIndex;
    h.padding = ((p[2] >> 1) & 1) != 0;
    h.mono = ((p[3] >> 6) & 3) == 3;
    return true;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// A frame at `pos` whose successor is a frame of the same stream, or whose end is the end of the
// audio: a lone pair of sync bytes in the data is not taken for a frame.
bool confirmedFrame(ForwardReader& in, std::uint64_t pos, std::uint64_t audioEnd, FrameHeader& h) {
    const std::uint8_t* p = in.at(pos, 4);
    if (p == nullptr || !parseHeader(p, h)) {
        return false;
    }
    const std::uint64_t next = pos + h.length();
    if (next == audioEnd) {
        return true;
    }
    FrameHeader n;
    const std::uint8_t* q = next + 4 <= audioEnd ? in.at(next, 4) : nullptr;
    return q != nullptr && parseHeader(q, n) && n.sameStream(h);
}

std::optional<std::uint64_t> findFrame(ForwardReader& in, std::uint64_t from, std::uint64_t limit,
                                       std::uint64_t audioEnd, FrameHeader& h) {
    for (std::uint64_t pos = from; pos < limit && pos + 4 <= audioEnd; ++pos) {
        if (confirmedFrame(in, pos, audioEnd, h)) {
            return pos;
        }
    }
    return std::nullopt;
}

std::uint64_t id3v2End(ForwardReader& in) {
    std::uint64_t pos = 0;
    // Some taggers leave more than one tag in front.
    while (const std::uint8_t* t = in.at(pos, 10)) {
        if (std::memcmp(t, "ID3", 3) != 0) {
            break;
        }
        const std::uint64_t size = (static_cast<std::uint64_t>(t[6] & 0x7F) << 21) |
                                   ((t[7] & 0x7F) << 14) | ((t[8] & 0x7F) << 7) | (t[9] & 0x7F);
        pos += 10 + size + ((t[5] & 0x10) != 0 ? 10 : 0);
    }
    return pos;
}

struct InfoFrame {
    bool found = false;
    bool constantRate = false;  // "Info": every frame at the first frame's bit rate
    std::int64_t frames = -1;   // -1: no frame count
    std::int64_t bytes = -1;    // -1: no stream size
    int delay = 0;
    int padding = 0;
};

// The Xing/Info header of the first frame and the LAME tag after it.
InfoFrame readInfoFrame(ForwardReader& in, std::uint64_t pos, const FrameHeader& h) {
    InfoFrame info;
    const std::uint32_t sideInfo = h.mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
    const std::uint64_t x = pos + 4 + sideInfo;
    const std::uint8_t* tag = in.at(x, 8);
    if (h.layer != 3 || tag == nullptr ||
        (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0)) {
        return info;
    }
    info.found = true;
    info.constantRate = std::memcmp(tag, "Info", 4) == 0;
    const std::uint32_t flags = be32(tag + 4);
    std::uint64_t at = x + 8;
    if ((flags & 1) != 0) {
        if (const std::uint8_t* f = in.at(at, 4)) {
            info.frames = be32(f);
        }
        at += 4;
    }
    if ((flags & 2) != 0) {
        if (const std::uint8_t* b = in.at(at, 4)) {
            info.bytes = be32(b);
        }
        at += 4;
    }
    at += ((flags & 4) != 0 ? 100 : 0) + ((flags & 8) != 0 ? 4 : 0);
    // LAME tag: 9 bytes of encoder version, then revision, low-pass, replay gain (8), flags, ABR
    // rate, and at offset 21 the 12-bit delay and 12-bit padding.
    const std::uint8_t* lame = in.at(at, 24);
    if (lame != nullptr &&
        (std::memcmp(lame, "LAME", 4) == 0 || std::memcmp(lame, "Lavc", 4) == 0 ||
         std::memcmp(lame, "Lavf", 4) == 0)) {
        info.delay = (lame[21] << 4) | (lame[22] >> 4);
        info.padding = ((lame[22] & 0x0F) << 8) | lame[23];
    }
    return info;
}

// Whether `frames` frames of this stream could fill `bytes` bytes: every frame lies between the
// lowest and the highest bit rate's length. A count outside that, with room for a factor of two
// of junk or missing data, was not written for this file.
bool plausibleFrameCount(std::int64_t frames, std::uint64_t bytes, const FrameHeader& h) {
    if (frames <= 0) {
        return false;
    }
    const auto smallest = static_cast<double>(h.lengthAt(1, false));
    const auto largest = static_cast<double>(h.lengthAt(14, true));
    const auto n = static_cast<double>(frames);
    const auto b = static_cast<double>(bytes);
    return n * smallest <= 2.0 * b + largest && n * largest * 2.0 >= b;
}

// Whether the header still describes this file. Files joined end to end keep the first one's
// header, and tools that cut or extend a file often leave it as it was; such a count would end
// the track early. The stream size the header gives must be the file's, and a constant-rate
// stream's count must fill it; otherwise the frames are counted.
bool headerDescribesFile(const InfoFrame& info, std::uint64_t streamBytes, std::uint64_t audioBytes,
                         const FrameHeader& h) {
    if (!plausibleFrameCount(info.frames, audioBytes, h)) {
        return false;
    }
    // A few frames of slack: encoders differ on whether the size counts the info frame.
    const double slack = 4.0 * h.lengthAt(14, true);
    if (info.bytes >= 0 &&
        std::abs(static_cast<double>(info.bytes) - static_cast<double>(streamBytes)) > slack) {
        return false;
    }
    if (info.constantRate) {
        const double perFrame = static_cast<double>(h.lengthAt(h.bitRateIndex, false));
        const double filled = static_cast<double>(info.frames) * perFrame;
        return std::abs(filled - static_cast<double>(audioBytes)) <=
               slack + 0.01 * static_cast<double>(audioBytes);
    }
    return true;
}

// Samples counted per sample rate, so frames at another rate can be converted at the end.
class SampleTally {
  public:
    void add(const FrameHeader& h) {
        for (std::size_t i = 0; i < rates_.size(); ++i) {
            if (rates_[i] == h.sampleRate || rates_[i] == 0) {
                rates_[i] = h.sampleRate;
                samples_[i] += h.samples();
                return;
            }
        }
    }
    std::int64_t at(int rate) const {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < rates_.size() && rates_[i] != 0; ++i) {
            total += rates_[i] == rate ? samples_[i] : samples_[i] * rate / rates_[i];
        }
        return total;
    }

  private:
    std::array<int, 9> rates_{};
    std::array<std::int64_t, 9> samples_{};
};

}  // namespace

std::optional<std::int64_t> mp3DecodedLength(const std::string& path) {
    ForwardReader in(path);
    if (!in.isOpen()) {
        return std::nullopt;
    }
    std::uint64_t audioEnd = in.size();
    if (audioEnd >= 128) {
        const std::uint8_t* v1 = in.at(audioEnd - 128, 3);
        if (v1 != nullptr && std::memcmp(v1, "TAG", 3) == 0) {
            audioEnd -= 128;
        }
    }
    // The ID3v1 check read the end of the file; the walk starts again from the front.
    ForwardReader walk(path);
    const std::uint64_t start = id3v2End(walk);
    FrameHeader first;
    const auto found = findFrame(walk, start, start + kFirstFrameSearch, audioEnd, first);
    if (!found) {
        return std::nullopt;
    }
    std::uint64_t pos = *found;
    const InfoFrame info = readInfoFrame(walk, pos, first);
    std::int64_t trim = 0;
    if (info.found) {
        // The info frame holds no audio; the decoder skips it.
        const std::uint64_t audioStart = pos + first.length();
        if (headerDescribesFile(info, audioEnd - pos, audioEnd - audioStart, first)) {
            const std::int64_t total = info.frames * first.samples() - info.delay - info.padding;
            return total > 0 ? std::optional<std::int64_t>(total) : std::nullopt;
        }
        // The decoder still takes the tag's delay from the front and its padding from the end.
        trim = static_cast<std::int64_t>(info.delay) + info.padding;
        pos = audioStart;
    }
    SampleTally tally;
    FrameHeader h;
    while (pos + 4 <= audioEnd) {
        const std::uint8_t* p = walk.at(pos, 4);
        if (p != nullptr && parseHeader(p, h) && h.sameStream(first) &&
            pos + h.length() <= audioEnd) {
            tally.add(h);
            pos += h.length();
            continue;
        }
        // Damage or junk between frames: the decoder finds the next frame, so does the count.
        const auto next = findFrame(walk, pos + 1, pos + 1 + kResyncSearch, audioEnd, h);
        if (!next) {
            break;
        }
        pos = *next;
    }
    const std::int64_t total = tally.at(first.sampleRate) - trim;
    return total > 0 ? std::optional<std::int64_t>(total) : std::nullopt;
}

}  // namespace noctiva::audio
