// MPEG audio frame search with Xing and VBRI headers over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "media/byte_source.hpp"
#include "media/mpeg_audio.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noctiva::media;
    MemorySource source(std::span(data, size));
    TMPEGaudio mpeg;
    mpeg.read(source);
    (void)mpeg.channelModeName();
    (void)mpeg.bitRate();
    (void)mpeg.sampleRate();
    return 0;
}
