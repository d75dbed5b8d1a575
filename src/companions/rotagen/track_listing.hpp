#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::rotagen {

// A library given as a tab-separated text instead of a database, for scripts and for stations
// that keep their catalogue elsewhere. One track a line, seven columns:
//   path, artist, title, genre, year, comment, duration in whole seconds
// Empty lines and lines beginning with "#" are skipped. A line with another number of columns
// or a duration that is no number is refused with its line number (std::runtime_error).
std::vector<vault::TrackRecord> parseTrackListing(std::string_view text);

// Reads the listing file; std::runtime_error when it cannot be read or parsed.
std::vector<vault::TrackRecord> readTrackListing(const std::string& path);

}  // namespace noctiva::companions::rotagen
