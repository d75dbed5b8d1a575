#pragma once

#include <cstddef>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

struct CopiedLibrary {
    std::size_t folders = 0;
    std::size_t tracks = 0;
};

// Copies the folders and every record of `from` into `to`, `batch` records per transaction;
// records already in `to` under the same paths are replaced. Throws StoreError from either.
CopiedLibrary copyLibrary(Store& from, Store& to, std::size_t batch = 1000);

}  // namespace noctiva::companions::vault
