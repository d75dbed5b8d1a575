#pragma once

#include <filesystem>

namespace noctiva::companions::ports {

// The per-user folder that holds the ports' sockets. Only its owner may enter it (0700), so a
// socket in it can only have been made by that user.
class PortFolder {
  public:
    // $XDG_RUNTIME_DIR/noctiva when the session has a runtime folder, else /tmp/noctiva-<uid>.
    static PortFolder forUser();
    // Creates `path` (0700) when missing; throws PortError when it is no folder, is not ours, or
    // cannot be made private.
    explicit PortFolder(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace noctiva::companions::ports
