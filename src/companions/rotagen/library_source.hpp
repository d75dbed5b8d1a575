#pragma once

#include <string>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::rotagen {

// Every track of a store, in the store's own order (the same for every store of one library).
std::vector<vault::TrackRecord> tracksOf(vault::Store& store);

}  // namespace noctiva::companions::rotagen
