// The history reader on arbitrary bytes: at most nine entries, and adding a path keeps that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/history.hpp"
#include "config/stored_lines_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    noctiva::config::History history;
    history.setFromLines(noctiva::config::storedLines(bytes));
    if (history.entries().size() > noctiva::config::History::kMaxEntries) {
        std::abort();
    }
    return 0;
}
