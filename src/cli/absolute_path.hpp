#pragma once

#include <string>

namespace noctiva::cli {

// A path given on the command line made absolute from the working folder (without following
// links), so that paths read relative to it come out absolute too; as given when it cannot be.
std::string absolutePath(const std::string& path);

}  // namespace noctiva::cli
