#include "companions/vault/pg_schema.hpp"

#include <array>

#include "companions/vault/pg_json.hpp"
#include "companions/vault/store.hpp"
#include "companions/vault/text_words.hpp"

namespace noctiva::companions::vault::pg {
namespace {

// Step k brings version k to version k + 1. Released steps never change: a database upgraded
// by an earlier program went through them as they stand.
constexpr std::array<const char*, 3> kSqlSteps = {
    // 1: folders and tracks, keyed by the machine that scanned them and the path there. The
    // folded and split texts come from the program, so every store folds and splits alike.
    R"sql(
CREATE TABLE vault_schema (version integer NOT NULL);
INSERT INTO vault_schema (version) VALUES (0);
CREATE TABLE vault_folders (
    host text NOT NULL,
    folder text NOT NULL,
    position bigserial NOT NULL,
    PRIMARY KEY (host, folder)
);
CREATE TABLE vault_tracks (
    host text NOT NULL,
    path text NOT NULL,
    title text NOT NULL,
    artist text NOT NULL,
    album text NOT NULL,
    year text NOT NULL,
    genre text NOT NULL,
    comment text NOT NULL,
    duration_ms bigint NOT NULL,
    kind text NOT NULL,
    size_bytes bigint NOT NULL,
    mtime_ns bigint NOT NULL,
    loudness_lufs double precision,
    true_peak_dbtp double precision,
    folded_artist text NOT NULL,
    folded_title text NOT NULL,
    time_text text NOT NULL,
    title_words text NOT NULL,
    artist_words text NOT NULL,
    album_words text NOT NULL,
    genre_words text NOT NULL,
    comment_words text NOT NULL,
    PRIMARY KEY (host, path)
);
CREATE INDEX vault_tracks_by_path ON vault_tracks (path, host);
CREATE INDEX vault_tracks_in_order
    ON vault_tracks (folded_artist COLLATE "C", folded_title COLLATE "C", path COLLATE "C");
)sql",
    // 2: word prefixes found through text search vectors. The words are stored blank-separated
    // and hold no blanks, so splitting them back gives the program's words unchanged.
    R"sql(
ALTER TABLE vault_tracks
    ADD COLUMN title_search tsvector
        GENERATED ALWAYS AS (array_to_tsvector(string_to_array(title_words, ' '))) STORED,
    ADD COLUMN artist_search tsvector
        GENERATED ALWAYS AS (array_to_tsvector(string_to_array(artist_words, ' '))) STORED,
    ADD COLUMN album_search tsvector
        GENERATED ALWAYS AS (array_to_tsvector(string_to_array(album_words, ' '))) STORED,
    ADD COLUMN genre_search tsvector
        GENERATED ALWAYS AS (array_to_tsvector(string_to_array(genre_words, ' '))) STORED,
    ADD COLUMN comment_search tsvector
        GENERATED ALWAYS AS (array_to_tsvector(string_to_array(comment_words, ' '))) STORED;
CREATE INDEX vault_tracks_title_search ON vault_tracks USING gin (title_search);
CREATE INDEX vault_tracks_artist_search ON vault_tracks USING gin (artist_search);
CREATE INDEX vault_tracks_album_search ON vault_tracks USING gin (album_search);
CREATE INDEX vault_tracks_genre_search ON vault_tracks USING gin (genre_search);
CREATE INDEX vault_tracks_comment_search ON vault_tracks USING gin (comment_search);
)sql",
    // 3: a counter of writes per machine; their sum moves on with every write, so a copy of the
    // library kept in memory knows when it is stale. One row per machine keeps machines that
    // scan at once from colliding on it.
    R"sql(
CREATE TABLE vault_revision (host text PRIMARY KEY, value bigint NOT NULL);
)sql",
};

// 3 → 4: the folded texts and the words come from the program, whose folding came to drop
// accents, read ё as е and join words at apostrophes and dots. Every row is folded again, in
// one statement.
void refoldTexts(Connection& connection) {
    const Result rows = connection.exec(
        "SELECT host, path, title, artist, album, genre, comment FROM vault_tracks");
    std::string json = "[";
    for (int row = 0; row < rows.rows(); ++row) {
        const auto field = [&](const char* name, std::string_view text) {
            json += ',';
            appendJsonString(json, name);
            json += ':';
            appendJsonString(json, text);
        };
        json += row == 0 ? "{" : ",{";
        appendJsonString(json, "h");
        json += ':';
        appendJsonString(json, rows.text(row, 0));
        field("p", rows.text(row, 1));
        field("fa", foldText(rows.text(row, 3)));
        field("ft", foldText(rows.text(row, 2)));
        field("tw", indexText(rows.text(row, 2)));
        field("aw", indexText(rows.text(row, 3)));
        field("lw", indexText(rows.text(row, 4)));
        field("gw", indexText(rows.text(row, 5)));
        field("cw", indexText(rows.text(row, 6)));
        json += '}';
    }
    json += ']';
    connection.exec(
        "UPDATE vault_tracks t SET folded_artist = r.fa, folded_title = r.ft, title_words = r.tw, "
        "artist_words = r.aw, album_words = r.lw, genre_words = r.gw, comment_words = r.cw "
        "FROM json_to_recordset($1::json) AS r(h text, p text, fa text, ft text, tw text, "
        "aw text, lw text, gw text, cw text) WHERE t.host = r.h AND t.path = r.p",
        Params().add(json));
}

void runStep(Connection& connection, int from) {
    if (from < static_cast<int>(kSqlSteps.size())) {
        connection.execScript(kSqlSteps.at(static_cast<std::size_t>(from)));
    } else {
        refoldTexts(connection);
    }
}

// Any constant will do, as long as only vault's schema changes take this lock.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7301946512)";

std::string newerSchemaMessage(const std::string& display, int found) {
    return "The library at " + display + " has schema version " + std::to_string(found) +
           ", newer than this vault knows (" + std::to_string(kSchemaVersion) +
           "); update vault on this machine";
}

}  // namespace

int schemaVersion(Connection& connection) {
    Result exists = connection.exec("SELECT to_regclass('vault_schema') IS NOT NULL");
    if (exists.text(0, 0) != "t") {
        return 0;
    }
    Result version = connection.exec("SELECT max(version) FROM vault_schema");
    return version.isNull(0, 0) ? 0 : static_cast<int>(version.integer(0, 0));
}

void migrateSchema(Connection& connection, const std::string& display, int target) {
    if (target > kSchemaVersion) {
        throw StoreError(newerSchemaMessage(display, target));
    }
    connection.exec("BEGIN");
    try {
        connection.exec(kSchemaLock);
        const int found = schemaVersion(connection);
        if (found > kSchemaVersion) {
            throw StoreError(newerSchemaMessage(display, found));
        }
        for (int version = found; version < target; ++version) {
            runStep(connection, version);
        }
        if (found < target) {
            connection.exec("UPDATE vault_schema SET version = $1::integer",
                            Params().add(std::int64_t{target}));
        }
        connection.exec("COMMIT");
    } catch (...) {
        connection.rollbackQuietly();
        throw;
    }
}

}  // namespace noctiva::companions::vault::pg
