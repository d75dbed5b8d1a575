/*
 * Runs the migrate subcommand. It reads --from and --to pairs in any order and checks that the
 * target is a PostgreSQL address and the source an existing regular file. It then opens both
 * stores and copies the one into the other, reporting counts on out and problems on err.
 */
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

int runMigrateCommand(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
    std::string from;
    std::string to;
    std::size_t i = 0;
    while (i < args.size()) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, out);
            return 0;
        }
        // Every argument other than help must be --from or --to with a value after it; a repeated
        // option keeps its last value.
        const bool takesValue = args[i] == "--from" || args[i] == "--to";
        if (!takesValue || i + 1 >= args.size()) {
            std::fprintf(err, "vault migrate: unexpected argument '%s'\n%s", args[i].c_str(),
                         kUsage);
            return 2;
        }
        (args[i] == "--from" ? from : to) = args[i + 1];
        i += 2;
    }
    // An empty value given explicitly counts as missing too.
    if (from.empty() || to.empty()) {
        std::fprintf(err, "vault migrate: both --from and --to are needed\n%s", kUsage);
        return 2;
    }
    if (!pg::isPostgresUri(to)) {
        std::fputs("vault migrate: --to must be a postgresql:// address\n", err);
        return 2;
    }
    // Opening a missing library file would create an empty one and copy nothing.
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing, so an unreadable path
    // gets this message as well.
    if (!std::filesystem::is_regular_file(from, error)) {
        std::fprintf(err, "vault migrate: there is no library file %s\n", from.c_str());
        return 1;
    }
    try {
        const std::unique_ptr<Store> source = openStore(from);
        const std::unique_ptr<Store> target = openPgStore(to);
        // The default batch size is used, and target->count() reports every track the server
        // holds, including ones it held before.
        const CopiedLibrary copied = copyLibrary(*source, *target);
        std::fprintf(out,
                     "copied %zu folders and %zu tracks; the library on the server holds %zu "
                     "tracks\n",
                     copied.folders, copied.tracks, target->count());
        return 0;
    } catch (const StoreError& failure) {
        std::fprintf(err, "vault migrate: %s\n", failure.what());
        return 1;
    }
}

}  // namespace noctiva::companions::vault
