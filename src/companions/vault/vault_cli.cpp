/*
 * Runs the library's command-line side: runCommandLine picks the command from the first argument
 * and hands the whole list to scan, search or hidden, or the rest of it to the migrate command.
 * scan and search read their options with readOptions, find the library with libraryFile, open it
 * with openStore, and turn a StoreError into a message and exit code 1, while wrong arguments give
 * 2. Results and summaries go to out; messages and the progress lines, drawn only when err is a
 * terminal, go to err.
 */
#include "companions/vault/vault_cli.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "base/data_folder.hpp"
#include "base/json_string.hpp"
#include "base/utf8.hpp"
#include "base/version.hpp"
#include "companions/vault/loudness_pass.hpp"
#include "companions/vault/migrate_command.hpp"
#include "companions/vault/pg_connection.hpp"
#include "companions/vault/scanner.hpp"
#include "companions/vault/store.hpp"
#include "media/time_format.hpp"
#include "media/titles.hpp"
#if defined(NOCTIVA_VAULT_HIDDEN_SERVER)
#include "companions/vault/search_server.hpp"
#endif

namespace noctiva::companions::vault {

namespace {

// Printed to err after an unknown command, an unknown option or a missing name or text, and to out
// when help is asked for.
constexpr const char* kUsage =
    "usage: vault                 open the music library window\n"
    "       vault scan [--db FILE] FOLDER...\n"
    "                             add the folders to the library and read their new and\n"
    "                             changed files; files gone are dropped; then measure the\n"
    "                             loudness of the tracks not measured yet (not with\n"
    "                             --no-loudness)\n"
    "       vault search [--db FILE] [--field 0-6] [--json] TEXT\n"
    "                             search one field: 0 title (the default), 1 artist, 2 album,\n"
    "                             3 year, 4 genre, 5 comment, 6 time\n"
    "       vault migrate --from FILE.dfs --to postgresql://user@host/database\n"
    "                             copy a library file into a library on a PostgreSQL server\n"
    "       vault hidden HANDLE DB\n"
    "                             serve the player's quick search (started by the player)\n"
    "       vault --help | --version\n"
    "The library is FILE, or Database/Vault.dfs in the data folder ($NOCTIVA_HOME, else\n"
    "~/.local/share/Mixtorra). FILE may also be a postgresql://user@host/database address of\n"
    "a library several studios share (the password from ~/.pgpass or PGPASSWORD).\n";

// What readOptions gathers for one command; the defaults hold when an option is absent, so a plain
// `vault search TEXT` searches titles in the default library.
struct Options {
    std::string db;
    int field = 0;
    bool json = false;
    bool measureLoudness = true;  // scan: the loudness pass after the tags
    // The arguments that are not options, in their order: the folders for scan, the words of the
    // search text for search.
    std::vector<std::string> rest;
};

// Reads the options a command allows; false (with the message written) on a wrong argument.
bool readOptions(const std::vector<std::string>& args, bool searchOptions, Options& options,
                 std::FILE* err) {
    // args[0] is the command's own name, used only in messages; runCommandLine calls this only
    // with a non-empty list.
    const std::string& command = args[0];
    bool onlyNames = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument, a lone "-" and everything after "--" count as names, so `vault search
        // -- --db` searches for the text "--db".
        if (onlyNames || a.empty() || a[0] != '-' || a == "-") {
            options.rest.push_back(a);
        } else if (a == "--") {
            onlyNames = true;
        } else if (a == "--db" || (searchOptions && a == "--field")) {
            if (i + 1 == args.size()) {
                std::fprintf(err, "vault %s: %s needs a value\n", command.c_str(), a.c_str());
                return false;
            }
            const std::string& value = args[++i];
            if (a == "--db") {
                options.db = value;
                continue;
            }
            int field = -1;
            // from_chars must use the whole value and land in 0..6: "3x" stops early and "7" is
            // out of range, so both are rejected, and a value too large for int sets ec.
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), field);
            if (ec != std::errc() || end != value.data() + value.size() || field < 0 || field > 6) {
                std::fprintf(err, "vault search: --field takes 0 to 6, not '%s'\n", value.c_str());
                return false;
            }
            options.field = field;
        } else if (searchOptions && a == "--json") {
            options.json = true;
        } else if (!searchOptions && a == "--no-loudness") {
            options.measureLoudness = false;
        } else {
            // Options are split by command: --json or --field given to scan, or --no-loudness
            // given to search, end here; unlike a missing value, this error also prints the usage.
            std::fprintf(err, "vault %s: unknown option '%s'\n%s", command.c_str(), a.c_str(),
                         kUsage);
            return false;
        }
    }
    return true;
}

// The library file to open: the one named, or the default one (its folder made when missing).
std::string libraryFile(const Options& options) {
    // A named file or PostgreSQL address is used as given; only the default path needs its data
    // folder made, so the default file has a folder to live in on a first run.
    if (!options.db.empty()) {
        return options.db;
    }
    base::ensureDataFolder(base::defaultDataFolder());
    return defaultLibraryFile();
}

// Exit codes: 2 for wrong arguments or no folder, 1 for a missing folder or a StoreError, 0
// otherwise, also when files were skipped or folders were unreachable.
int scan(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options options;
    if (!readOptions(args, false, options, err)) {
        return 2;
    }
    if (options.rest.empty()) {
        std::fprintf(err, "vault scan: name at least one folder\n%s", kUsage);
        return 2;
    }
    // Every folder is checked before anything is stored, so a typing error changes nothing.
    std::vector<std::string> folders;
    for (const std::string& given : options.rest) {
        // Each name passes through libraryFolder first; the checked result is what gets stored and
        // scanned, while the messages name the folder as the user typed it.
        const std::string folder = libraryFolder(given);
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            std::fprintf(err, "vault scan: %s is not a folder\n", given.c_str());
            return 1;
        }
        folders.push_back(folder);
    }
    // Progress is drawn only on a terminal: "\r\033[K" moves to the start of the line and erases
    // it, which in a log file would only leave control bytes.
    const bool terminal = ::isatty(::fileno(err)) != 0;
    ScanOptions scanOptions;
    // A skip message first clears any progress line drawn in place, so it starts at the left edge;
    // the next progress line is then drawn below it.
    scanOptions.onSkipped = [&](const std::string& path, const std::string& why) {
        std::fprintf(err, "%svault scan: skipped %s: %s\n", terminal ? "\r\033[K" : "",
                     path.c_str(), why.c_str());
    };
    if (terminal) {
        scanOptions.onProgress = [&](const ScanProgress& p) {
            std::fprintf(err, "\r\033[Kreading %zu of %zu (%zu read, %zu skipped)", p.done,
                         p.toRead, p.counts.read, p.counts.skipped);
            std::fflush(err);
        };
    }
    try {
        // The folders are recorded in the store first, then scanned; a StoreError anywhere in this
        // block, the loudness pass included, becomes exit code 1.
        auto store = openStore(libraryFile(options));
        for (const std::string& folder : folders) {
            store->addFolder(folder);
        }
        const ScanResult result = scanFolders(*store, folders, scanOptions);
        // Erases the last progress line so the messages and the summary below start on a clean
        // line.
        if (terminal) {
            std::fputs("\r\033[K", err);
        }
        // An unreachable folder is only reported; it does not change the exit code.
        for (const std::string& folder : result.unreachable) {
            std::fprintf(err, "vault scan: %s could not be read; its records are kept\n",
                         folder.c_str());
        }
        std::fprintf(out, "found %zu, read %zu, skipped %zu, unchanged %zu, removed %zu\n",
                     result.counts.found, result.counts.read, result.counts.skipped,
                     result.counts.unchanged, result.counts.removed);
        // Flushed before the loudness pass, which may run long, so the summary is visible, also
        // through a pipe, while the pass runs.
        std::fflush(out);
        if (options.measureLoudness) {
            // A pass of its own after the tags: decoding whole files takes far longer, and the
            // library can be searched meanwhile.
            LoudnessPassOptions passOptions;
            if (terminal) {
                passOptions.onProgress = [&](std::size_t done, std::size_t total) {
                    std::fprintf(err, "\r\033[Kmeasuring loudness %zu of %zu", done, total);
                    std::fflush(err);
                };
            }
            const LoudnessPassResult pass = measureLoudness(*store, passOptions);
            if (terminal) {
                std::fputs("\r\033[K", err);
            }
            // Nothing is written when no track needed measuring, so a rescan of an already
            // measured library prints only the summary.
            if (pass.measured + pass.failed > 0) {
                std::fprintf(err, "vault scan: loudness measured for %zu, could not be for %zu\n",
                             pass.measured, pass.failed);
            }
        }
        return 0;
    } catch (const StoreError& e) {
        std::fprintf(err, "vault scan: %s\n", e.what());
        return 1;
    }
}

// Plain output is one line per track: the composed artist and title, the formatted duration and
// the path, separated by tabs so the columns can be cut apart.
void printResults(const std::vector<TrackRecord>& results, bool json, std::FILE* out) {
    if (!json) {
        for (const TrackRecord& r : results) {
            const std::string time = media::FormatDuration(static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(r.durationMs, 0, 4294967295LL)));
            std::fprintf(out, "%s\t%s\t%s\n", media::ComposeTitle(r.artist, r.title).c_str(),
                         time.c_str(), r.path.c_str());
        }
        return;
    }
    std::string text = "{\"results\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TrackRecord& r = results[i];
        // The first object follows the bracket on a new line, later ones follow a comma; with no
        // results the output is {"results": []} on one line.
        text += i == 0 ? "\n" : ",\n";
        // Texts go through JsonString for quoting, while duration_ms is written as a bare number,
        // so it stays a JSON number.
        text += "  {\"artist\": " + base::JsonString(r.artist) +
                ", \"title\": " + base::JsonString(r.title) +
                ", \"album\": " + base::JsonString(r.album) +
                ", \"year\": " + base::JsonString(r.year) +
                ", \"genre\": " + base::JsonString(r.genre) +
                ", \"comment\": " + base::JsonString(r.comment) +
                ", \"path\": " + base::JsonString(r.path) +
                ", \"duration_ms\": " + std::to_string(r.durationMs) + "}";
    }
    text += results.empty() ? "]}\n" : "\n]}\n";
    std::fputs(text.c_str(), out);
}

// Exit codes as for scan: 2 for wrong arguments or no text, 1 for a missing library file or a
// StoreError.
int search(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options options;
    if (!readOptions(args, true, options, err)) {
        return 2;
    }
    if (options.rest.empty()) {
        std::fprintf(err, "vault search: give the text to search for\n%s", kUsage);
        return 2;
    }
    // Words given as separate arguments are one text, as typed in the search box.
    std::string text;
    // `vault search the beatles` searches for "the beatles", the same text a single quoted
    // argument gives.
    for (const std::string& word : options.rest) {
        text += (text.empty() ? "" : " ") + word;
    }
    const std::string file = libraryFile(options);
    std::error_code error;
    // A library file that does not exist is reported before openStore is called; a PostgreSQL
    // address has no file to check and goes straight to openStore.
    if (!pg::isPostgresUri(file) && !std::filesystem::exists(file, error)) {
        std::fprintf(err, "vault search: there is no library at %s (run vault scan first)\n",
                     file.c_str());
        return 1;
    }
    try {
        auto store = openStore(file);
        // readOptions allows only 0..6, so the cast stays within the fields listed in the usage;
        // kMaxResults caps the number of results printed.
        printResults(store->search(static_cast<SearchField>(options.field), text, kMaxResults),
                     options.json, out);
        return 0;
    } catch (const StoreError& e) {
        std::fprintf(err, "vault search: %s\n", e.what());
        return 1;
    }
}

// Takes exactly the handle and the library, both given by the player; the handle is checked even
// in a build without the server, which then answers 2.
int hidden(const std::vector<std::string>& args, std::FILE* err) {
    if (args.size() != 3) {
        std::fprintf(err, "vault hidden: give the player's handle and the library file\n%s",
                     kUsage);
        return 2;
    }
    std::int32_t handle = 0;
    const std::string& number = args[1];
    // The whole argument must be a 32-bit integer: "12a" stops early and a number outside the
    // int32 range sets ec, and both are rejected with 2.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), handle);
    if (ec != std::errc() || end != number.data() + number.size()) {
        std::fprintf(err, "vault hidden: '%s' is no window handle\n", number.c_str());
        return 2;
    }
#if defined(NOCTIVA_VAULT_HIDDEN_SERVER)
    try {
        auto store = openStore(args[2]);
        // The server's own return value becomes the exit code.
        return runHiddenServer(*store, handle);
    } catch (const StoreError& e) {
        std::fprintf(err, "vault hidden: %s\n", e.what());
        return 1;
    }
#else
    std::fputs("hidden server not built\n", err);
    return 2;
#endif
}

}  // namespace

// The default path under the data folder; libraryFile makes sure that folder exists before this
// path is used.
std::string defaultLibraryFile() {
    return base::defaultDataFolder() + "Database/Vault.dfs";
}

// Any argument at all selects the command line, even an unknown one, so it meets the usage message
// instead of opening the window.
bool isCommandLine(const std::vector<std::string>& args) {
    return !args.empty();
}

int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // Reached only when called without isCommandLine's check; the usage then goes to err as an
    // error.
    if (args.empty()) {
        std::fputs(kUsage, err);
        return 2;
    }
    const std::string& command = args[0];
    // Help that was asked for goes to out with code 0, unlike the usage printed on errors.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, out);
        return 0;
    }
    if (command == "--version") {
        std::fprintf(out, "vault %s\n", base::kVersionText);
        return 0;
    }
    if (command == "scan") {
        return scan(args, out, err);
    }
    if (command == "search") {
        return search(args, out, err);
    }
    if (command == "hidden") {
        return hidden(args, err);
    }
    if (command == "migrate") {
        // migrate gets the arguments after its name, while the other commands get the list with
        // the name at [0] for their messages.
        return runMigrateCommand(std::span<const std::string>(args).subspan(1), out, err);
    }
    std::fprintf(err, "vault: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
}

}  // namespace noctiva::companions::vault
