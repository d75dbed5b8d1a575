// The jingle-list reader on arbitrary bytes: taken only with exactly nine lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/jingle_list_file.hpp"
#include "config/stored_lines_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto slots = noctiva::config::parseJingleList(bytes);
    if (slots.has_value() != (noctiva::config::storedLines(bytes).size() == 9)) {
        std::abort();
    }
    return 0;
}
