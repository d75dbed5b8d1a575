#include <memory>
#include <string>

#include "companions/vault/pg_connection.hpp"
#include "companions/vault/pg_store.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

std::unique_ptr<Store> openStore(const std::string& location) {
    if (pg::isPostgresUri(location)) {
        return openPgStore(location);
    }
    if (location.empty()) {
        throw StoreError("No music library file was given");
    }
    return std::make_unique<SqliteStore>(location);
}

}  // namespace noctiva::companions::vault
