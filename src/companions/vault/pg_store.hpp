#pragma once

#include <memory>
#include <string>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// The library on a PostgreSQL server, shared by the studios' machines. `uri` is a
// "postgresql://user@host[:port]/database" address; the password comes from ~/.pgpass or
// PGPASSWORD (an address carrying one is refused). Creates or upgrades the schema. Each file is
// kept under this machine's name and its path: the folders, stamps and writes are this machine's
// own, while searches, counts and the generator's walk see the whole library, one record per
// path (this machine's own where several machines hold one). Writes are serialisable
// transactions, run again when they collide with another machine's; a lost server is connected
// again with growing pauses, each operation meanwhile failing with StoreError. A server away at
// the opening is no error yet (the first operation says so); a malformed address, a password in
// it or a schema newer than this program's are.
std::unique_ptr<Store> openPgStore(const std::string& uri);

// The name this machine's files are kept under: $NOCTIVA_VAULT_HOST when set, else the host name.
std::string vaultHostName();

}  // namespace noctiva::companions::vault
