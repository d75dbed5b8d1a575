// ASF header reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "media/byte_source.hpp"
#include "media/wma_file.hpp"

// The ASF read result is ignored, so channelName runs after refused headers too; an input fails
// only by crashing or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noctiva::media;
    MemorySource source(std::span(data, size));
    TWMAfile wma;
    wma.read(source);
    (void)wma.channelName();
    return 0;
}
