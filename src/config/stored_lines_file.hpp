#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.hpp"

namespace noctiva::config {

// The lines of a stored text file (CR LF, LF or CR line ends; CP1251 or UTF-8); false when the
// file does not exist or cannot be read.
bool readStoredLines(const std::string& path, std::vector<std::string>& lines);
std::vector<std::string> storedLines(std::string_view fileBytes);

// Writes the lines, each ended by CR LF, as every save is written (base::writeFileAtomically).
base::WriteOutcome writeStoredLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace noctiva::config
