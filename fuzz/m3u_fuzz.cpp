// The M3U readers on arbitrary bytes: both must agree on the number of entries they see and
// every record must hold texts within its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "playlists/m3u_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<noctiva::playlists::M3uRecord> buffer(64);
    const std::size_t count = noctiva::playlists::parseM3u(bytes, "/lists/a.m3u", buffer);
    if (count > buffer.size()) {
        std::abort();
    }
    std::int64_t totalMs = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& r = buffer[i];
        if (static_cast<unsigned char>(r.Title[0]) > 30 ||
            static_cast<unsigned char>(r.Artist[0]) > 30 || r.DurationMs < 0) {
            std::abort();
        }
        (void)noctiva::playlists::fieldText(r.Path);
        totalMs += r.DurationMs;
    }
    const std::int64_t seconds = noctiva::playlists::parseM3uDuration(bytes);
    if (count < buffer.size() && seconds * 1000 != totalMs) {
        std::abort();
    }
    return 0;
}
