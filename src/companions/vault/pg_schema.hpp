#pragma once

#include "companions/vault/pg_connection.hpp"

namespace noctiva::companions::vault::pg {

// The schema this program writes. Each version is reached from the one before by one step.
inline constexpr int kSchemaVersion = 4;

// The schema's version in the connected database; 0 when it holds no library yet.
int schemaVersion(Connection& connection);

// Brings the library's schema up to `target` in one transaction, creating it in an empty
// database; several programs opening one database at once take turns. A schema newer than this
// program knows is refused with StoreError, and so is a target past kSchemaVersion. Other
// failures throw Failure.
void migrateSchema(Connection& connection, const std::string& display, int target = kSchemaVersion);

}  // namespace noctiva::companions::vault::pg
