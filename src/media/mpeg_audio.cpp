#include "media/mpeg_audio.hpp"

#include <cmath>
#include <cstring>
#include <vector>

#include "media/id3v1.hpp"
#include "media/id3v2.hpp"

namespace noctiva::media {

namespace {

// kbit/s by version id (0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1), layer id (1 III, 2 II,
// 3 I) and bit-rate index; MPEG 2.5 shares the MPEG 2 rows.
constexpr std::uint16_t kBitRates[4][4][16] = {
    {{0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    {{0}, {0}, {0}, {0}},
    {{0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    {{0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}},
};

constexpr std::uint32_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

constexpr const char* kModeNames[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};

// Room after a block so that the confirming header and a Xing header of a frame found near the
// end of the block can be looked at; it holds zeros, which never form a header.
constexpr std::size_t kBlockSlack = 4096;

}  // namespace

void TMPEGaudio::reset() {
    fileLength_ = 0;
    streamBytes_ = 0;
    frame_ = Frame{};
    vbr_ = Vbr{};
}

bool TMPEGaudio::isValidHeader(const std::uint8_t* b) {
    return b[0] == 0xFF && b[1] > 0xDF && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
           b[2] < 0xF0 && b[2] > 0x0F && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

void TMPEGaudio::decode(const std::uint8_t* b) {
    std::memcpy(frame_.header.data(), b, 4);
    frame_.versionId = static_cast<std::uint8_t>((b[1] >> 3) & 3);
    frame_.layerId = static_cast<std::uint8_t>((b[1] >> 1) & 3);
    frame_.bitRateIndex = static_cast<std::uint16_t>(b[2] >> 4);
    frame_.sampleRateIndex = static_cast<std::uint16_t>((b[2] >> 2) & 3);
    frame_.padding = ((b[2] >> 1) & 1) != 0;
    frame_.modeId = static_cast<std::uint8_t>(b[3] >> 6);
}

std::uint16_t TMPEGaudio::tableBitRate() const {
    return kBitRates[frame_.versionId & 3][frame_.layerId & 3][frame_.bitRateIndex & 15];
}

std::uint32_t TMPEGaudio::sampleRate() const {
    return kSampleRates[frame_.versionId & 3][frame_.sampleRateIndex & 3];
}

unsigned TMPEGaudio::coefficient() const {
    if (frame_.versionId == 3) {
        return frame_.layerId == 3 ? 48 : 144;
    }
    switch (frame_.layerId) {
        case 3:
            return 24;
        case 1:
            return 72;
        default:
            return 144;
    }
}

unsigned TMPEGaudio::paddingSize() const {
    if (!frame_.padding) {
        return 0;
    }
    return frame_.layerId == 3 ? 4 : 1;
}

std::uint16_t TMPEGaudio::frameLength() const {
    const std::uint32_t rate = sampleRate();
    if (rate == 0) {
        return 0;
    }
    const std::uint64_t length =
        static_cast<std::uint64_t>(coefficient()) * tableBitRate() * 1000 / rate + paddingSize();
    return static_cast<std::uint16_t>(length);
}

unsigned TMPEGaudio::sideOffset() const {
    const bool mono = frame_.modeId == 3;
    if (frame_.versionId == 3) {
        return mono ? 21 : 36;
    }
    return mono ? 13 : 21;
}

void TMPEGaudio::readVbr(const std::uint8_t* at) {
    vbr_ = Vbr{};
    if (std::memcmp(at, "Xing", 4) == 0) {
        vbr_.found = true;
        std::memcpy(vbr_.id.data(), at, 4);
        vbr_.frames = static_cast<std::int32_t>(be32(at + 8));
        vbr_.bytes = static_cast<std::int32_t>(be32(at + 12));
        vbr_.scale = at[119];
        vbr_.vendor.assign(reinterpret_cast<const char*>(at + 120), 8);
        vbr_.vendor = vbr_.vendor.substr(0, vbr_.vendor.find('\0'));
    }
    if (std::memcmp(at, "VBRI", 4) == 0) {
        vbr_.found = true;
        std::memcpy(vbr_.id.data(), at, 4);
        vbr_.scale = at[9];
        vbr_.bytes = static_cast<std::int32_t>(be32(at + 10));
        vbr_.frames = static_cast<std::int32_t>(be32(at + 14));
    }
}

bool TMPEGaudio::search(const std::uint8_t* block, std::size_t count) {
    for (std::size_t pos = 0; pos < kSearchPositions && pos + 4 <= count; ++pos) {
        if (!isValidHeader(block + pos)) {
            continue;
        }
        decode(block + pos);
        const std::size_t next = pos + frameLength();
        if (next + 4 <= count && isValidHeader(block + next)) {
            frame_.found = true;
            frame_.position = static_cast<std::int32_t>(pos);
            frame_.size = frameLength();
            readVbr(block + pos + sideOffset());
            return true;
        }
    }
    return false;
}

bool TMPEGaudio::read(ByteSource& source) {
    reset();
    const auto v2 = id3v2Size(source);
    const auto v1 = hasId3v1(source);
    if (!v2 || !v1) {
        return false;
    }
    fileLength_ = source.size();
    const std::uint64_t around = *v2 + (*v1 ? 128 : 0);
    streamBytes_ = fileLength_ > around ? fileLength_ - around : 0;
    std::vector<std::uint8_t> block(kBlockSize + kBlockSlack);
    std::size_t count = source.readAt(*v2, std::span(block.data(), kBlockSize));
    bool found = search(block.data(), count);
    if (!found && count == kBlockSize) {
        // The first frame may lie further in (a tag or junk this reader does not know): look
        // again in the middle of the stream.
        std::fill(block.begin(), block.end(), 0);
        count = source.readAt((fileLength_ - *v2) / 2, std::span(block.data(), kBlockSize));
        found = search(block.data(), count);
    }
    if (!found) {
        const std::uint64_t length = fileLength_;
        reset();
        fileLength_ = length;
    }
    return true;
}

bool TMPEGaudio::read(const std::string& path) {
    FileSource file(path);
    if (!file.isOpen()) {
        reset();
        return false;
    }
    return read(file);
}

const char* TMPEGaudio::channelModeName() const {
    return kModeNames[frame_.modeId <= 4 ? frame_.modeId : 4];
}

bool TMPEGaudio::vbrFitsTheFile(double kbps) const {
    // The bytes it counts are the stream's, give or take what a tagger put around them, and the
    // average rate lies within the rates a frame of this stream can have.
    const auto stream = static_cast<double>(streamBytes_);
    const auto bytes = static_cast<double>(vbr_.bytes);
    const auto lowest = static_cast<double>(kBitRates[frame_.versionId & 3][frame_.layerId & 3][1]);
    const auto highest =
        static_cast<double>(kBitRates[frame_.versionId & 3][frame_.layerId & 3][14]);
    return bytes * 2.0 >= stream && bytes <= stream * 2.0 + 4096 && kbps >= lowest * 0.5 &&
           kbps <= highest * 1.1;
}

std::uint16_t TMPEGaudio::bitRate() const {
    if (!vbr_.found || vbr_.frames <= 0) {
        return tableBitRate();
    }
    const double rate = sampleRate();
    double value = std::nearbyint((static_cast<double>(vbr_.bytes) / vbr_.frames - paddingSize()) *
                                  rate / coefficient() / 1000.0);
    // A frame or byte count that a damaged or stale header got wrong says nothing of the stream:
    // the first frame's rate is shown instead.
    if (!std::isfinite(value) || !vbrFitsTheFile(value)) {
        return tableBitRate();
    }
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(value));
}

}  // namespace noctiva::media
