/*
 * Resolves where the library comes from and loads it as track records, either from a listing or
 * from an opened vault store.
 */
#include "companions/rotagen/program/library_loading.hpp"

#include <filesystem>
#include <stdexcept>

#include "companions/rotagen/library_source.hpp"
#include "companions/rotagen/track_listing.hpp"

namespace noctiva::companions::rotagen {

std::string defaultDatabasePath(const std::string& dataFolder) {
    return (std::filesystem::path(dataFolder) / "Database" / "Vault.dfs").string();
}

std::vector<vault::TrackRecord> loadLibrary(const std::string& location) {
    // The suffix test is case-sensitive, so "x.TSV" is opened as a database.
    if (location.ends_with(".tsv")) {
        return readTrackListing(location);
    }
    const bool server =
        location.starts_with("postgresql://") || location.starts_with("postgres://");
    std::error_code ec;
    // Server URLs skip the file check. The error code makes an unreadable path count as missing
    // instead of throwing.
    if (!server && !std::filesystem::is_regular_file(location, ec)) {
        throw std::runtime_error("музыкальная база «" + location + "» не найдена");
    }
    const auto store = vault::openStore(location);
    return tracksOf(*store);
}

}  // namespace noctiva::companions::rotagen
