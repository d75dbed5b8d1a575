/*
 * Maps a library location to a store. PostgreSQL addresses are refused with an error naming only
 * the scheme, and an empty location is refused; anything else opens as a SQLite file.
 */
#include <memory>
#include <string>

#include "companions/vault/sqlite_store.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

std::unique_ptr<Store> openStore(const std::string& location) {
    if (location.starts_with("postgresql://") || location.starts_with("postgres://")) {
        throw StoreError("A shared server library (" + location.substr(0, location.find(':')) +
                         ") is not built into this program");
    }
    if (location.empty()) {
        throw StoreError("No music library file was given");
    }
    return std::make_unique<SqliteStore>(location);
}

}  // namespace noctiva::companions::vault
