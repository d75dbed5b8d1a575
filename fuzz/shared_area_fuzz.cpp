// The shared area's records as the player reads them, from bytes another program wrote: the
// first four bytes are the result count the database sent, the rest the area's image. Whatever
// is accepted must hold texts within their fields and a duration the player can show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "companions/ports/shared_records.hpp"
#include "playlists/found_track.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    std::int32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    const std::span<const std::byte> image(reinterpret_cast<const std::byte*>(data) + 4, size - 4);
    const auto quiet = [](std::string_view) {};
    const auto read = noctiva::companions::ports::readResultRecords(image, count, quiet);
    if (read.countRefused != (count < 0 || count > 15000)) {
        std::abort();
    }
    if (read.records.size() + read.refusedRecords !=
        (read.countRefused ? 0U : std::size_t(count))) {
        std::abort();
    }
    for (const auto& record : read.records) {
        if (noctiva::companions::ports::recordFault(record) || record.DurationMs < 0) {
            std::abort();
        }
        const auto track = noctiva::playlists::foundTrackOf(record);
        if (track.path.size() > 255 * 3 || track.timeText.empty()) {
            std::abort();
        }
    }
    if (const auto query = noctiva::companions::ports::readQueryRecord(image, quiet)) {
        if (query->size() > 30 * 3) {
            std::abort();
        }
    }
    return 0;
}
