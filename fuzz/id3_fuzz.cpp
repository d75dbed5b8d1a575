// ID3v1 block and ID3v2 header readers over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "media/byte_source.hpp"
#include "media/id3v1.hpp"
#include "media/id3v2.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noctiva::media;
    MemorySource source(std::span(data, size));
    (void)id3v2Size(source);
    (void)hasId3v1(source);
    TagRecord record;
    if (readListTag(source, record)) {
        // Every text getter must cope with any bytes.
        (void)record.titleText();
        (void)record.artistText();
        (void)record.albumText();
        (void)record.yearText();
        (void)record.commentText();
        (void)record.genreText();
    }
    return 0;
}
