#pragma once

#include <string>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::rotagen {

// The music database the player hands over when it gives none: <data folder>/Database/Vault.dfs.
std::string defaultDatabasePath(const std::string& dataFolder);

// The library at `location`: a tab-separated listing when the name ends in ".tsv", else a
// music database. A database that does not exist is refused rather than created empty.
// std::runtime_error with a message for the operator when it cannot be read.
std::vector<vault::TrackRecord> loadLibrary(const std::string& location);

}  // namespace noctiva::companions::rotagen
