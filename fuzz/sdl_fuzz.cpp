// The schedule reader on arbitrary bytes: three lines a row, the last row possibly incomplete.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/schedule_file.hpp"
#include "config/stored_lines_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto rows = noctiva::config::parseSchedule(bytes);
    const auto lines = noctiva::config::storedLines(bytes);
    if (rows.size() != (lines.size() + 2) / 3) {
        std::abort();
    }
    return 0;
}
