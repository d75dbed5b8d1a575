#include "media/wav_file.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "media/channel_names.hpp"

namespace noctiva::media {

const char* TWAVfile::channelName() const {
    return media::channelName(channels_);
}

bool TWAVfile::read(ByteSource& source) {
    reset();
    std::array<std::uint8_t, 44> h{};
    if (!source.readExact(0, std::span(h.data(), 40))) {
        return false;
    }
    const bool dataFollows = std::memcmp(h.data() + 36, "data", 4) == 0;
    const std::uint32_t formatSize = le32(h.data() + 16);
    std::uint32_t dataSize = 0;
    if (dataFollows) {
        if (!source.readExact(40, std::span(h.data() + 40, 4))) {
            return false;
        }
        dataSize = le32(h.data() + 40);
    } else {
        // A fact chunk right after the format chunk carries the sample count.
        std::array<std::uint8_t, 4> count{};
        if (!source.readExact(static_cast<std::uint64_t>(formatSize) + 28, count)) {
            return false;
        }
        dataSize = le32(count.data());
    }
    const std::uint16_t channels = le16(h.data() + 22);
    if (std::memcmp(h.data(), "RIFF", 4) != 0 || std::memcmp(h.data() + 8, "WAVE", 4) != 0 ||
        std::memcmp(h.data() + 12, "fmt ", 4) != 0 || (channels != 1 && channels != 2)) {
        return true;
    }
    valid_ = true;
    formatTag_ = le16(h.data() + 20);
    channels_ = channels;
    sampleRate_ = le32(h.data() + 24);
    bytesPerSecond_ = le32(h.data() + 28);
    blockAlign_ = le16(h.data() + 32);
    bitsPerSample_ = le16(h.data() + 34);
    dataSize_ = dataSize;
    const std::uint64_t headerSize = dataFollows ? 44 : static_cast<std::uint64_t>(formatSize) + 40;
    const std::uint32_t riffSize = le32(h.data() + 4);
    // A WAV written to a pipe cannot go back to fill in its sizes: they stay 0 or 0xFFFFFFFF.
    auto unknown = [](std::uint32_t size) { return size == 0 || size == 0xFFFFFFFFu; };
    fileSize_ = unknown(riffSize) ? source.size() : static_cast<std::uint64_t>(riffSize) + 8;
    if (dataFollows) {
        // The samples run to the end of what the file really holds when the header cannot tell
        // or promises more (a file cut short).
        const std::uint64_t present = source.size() > 44 ? source.size() - 44 : 0;
        if (unknown(dataSize) || dataSize > present) {
            dataSize_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(present, 0xFFFFFFFFu));
        }
    }
    headerSize_ = static_cast<std::uint16_t>(fileSize_ < headerSize ? fileSize_ : headerSize);
    return true;
}

bool TWAVfile::read(const std::string& path) {
    FileSource file(path);
    if (!file.isOpen()) {
        reset();
        return false;
    }
    return read(file);
}

}  // namespace noctiva::media
