// RIFF WAVE header reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "media/byte_source.hpp"
#include "media/wav_file.hpp"

// read's outcome goes unchecked, so channelName also runs on whatever a refused or partial header
// left; only a crash or sanitizer report fails an input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noctiva::media;
    MemorySource source(std::span(data, size));
    TWAVfile wav;
    wav.read(source);
    (void)wav.channelName();
    return 0;
}
