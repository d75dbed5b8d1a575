#include "companions/vault/migrate_command.hpp"

#include <filesystem>
#include <memory>

#include "companions/vault/library_migration.hpp"
#include "companions/vault/pg_connection.hpp"
#include "companions/vault/pg_store.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {
namespace {

constexpr const char* kUsage =
    "usage: vault migrate --from FILE.dfs --to postgresql://user@host[:port]/database\n"
    "Copies the library file's folders and tracks into the library on the server, as this\n"
    "machine's files. The password comes from ~/.pgpass or PGPASSWORD.\n";

}  // namespace

int runMigrateCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string from;
    std::string to;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kUsage;
            return 0;
        }
        const bool takesValue = args[i] == "--from" || args[i] == "--to";
        if (!takesValue || i + 1 >= args.size()) {
            err << "vault migrate: unexpected argument \"" << args[i] << "\"\n" << kUsage;
            return 2;
        }
        (args[i] == "--from" ? from : to) = args[i + 1];
        ++i;
    }
    if (from.empty() || to.empty()) {
        err << "vault migrate: both --from and --to are needed\n" << kUsage;
        return 2;
    }
    if (!pg::isPostgresUri(to)) {
        err << "vault migrate: --to must be a postgresql:// address\n";
        return 2;
    }
    // Opening a missing library file would create an empty one and copy nothing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(from, error)) {
        err << "vault migrate: there is no library file " << from << "\n";
        return 1;
    }
    try {
        const std::unique_ptr<Store> source = openStore(from);
        const std::unique_ptr<Store> target = openPgStore(to);
        const CopiedLibrary copied = copyLibrary(*source, *target);
        out << "Copied " << copied.folders << " folders and " << copied.tracks
            << " tracks; the library on the server now holds " << target->count() << " tracks\n";
        return 0;
    } catch (const StoreError& failure) {
        err << "vault migrate: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace noctiva::companions::vault
