#pragma once

#include <cstdio>
#include <span>
#include <string>

namespace noctiva::companions::vault {

// `vault migrate --from FILE.dfs --to postgresql://...`: copies a library file into a library on
// a PostgreSQL server. `args` are the words after "migrate". Returns the exit status: 0 when
// copied, 2 for wrong arguments, 1 when a store failed.
int runMigrateCommand(std::span<const std::string> args, std::FILE* out, std::FILE* err);

}  // namespace noctiva::companions::vault
