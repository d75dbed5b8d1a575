/*
 * Supplies the default log sink, which writes each reported line plus a newline to standard error
 * in one fwrite.
 */
#include "companions/ports/log_sink.hpp"

#include <cstdio>
#include <string>

namespace noctiva::companions::ports {

LogSink stderrLog() {
    return [](std::string_view line) {
        const std::string text = std::string(line) + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
}

}  // namespace noctiva::companions::ports
