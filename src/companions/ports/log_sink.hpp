#pragma once

#include <functional>
#include <string_view>

namespace noctiva::companions::ports {

// Where the ports and the shared area report what they refused. Each owner passes its own;
// the default writes one line to standard error.
using LogSink = std::function<void(std::string_view line)>;

LogSink stderrLog();

}  // namespace noctiva::companions::ports
