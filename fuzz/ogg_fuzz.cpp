// Ogg Vorbis header reader and the planning of a comment rewrite over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/byte_source.hpp"
#include "media/ogg_page.hpp"
#include "media/ogg_vorbis.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace noctiva::media;
    MemorySource source(std::span(data, size));
    TOggVorbis ogg;
    if (!ogg.read(source)) {
        return 0;
    }
    (void)ogg.valid();
    (void)ogg.averageBitRate();
    OggLayout layout;
    if (!readOggLayout(source, layout)) {
        __builtin_trap();  // read() succeeded on the same bytes
    }
    ogg.setTitle("title");
    std::string error;
    const auto plan = planCommentRewrite(source, layout, ogg.commentPacket(layout.vendor), error);
    if (plan) {
        // A planned page is a whole, well-formed page that lies within the file's bounds.
        const auto& page = plan->secondPage;
        std::size_t body = 0;
        for (std::size_t i = 0; i < page[26]; ++i) {
            body += page[kOggHeaderSize + i];
        }
        if (page.size() != kOggHeaderSize + page[26] + body || plan->keepBefore > size ||
            plan->resumeAt > size) {
            __builtin_trap();
        }
    }
    return 0;
}
