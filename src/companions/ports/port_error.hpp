#pragma once

#include <stdexcept>

namespace noctiva::companions::ports {

// A port, its folder or the shared area that cannot be made or opened safely.
class PortError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace noctiva::companions::ports
