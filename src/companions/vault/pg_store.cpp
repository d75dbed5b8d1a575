/*
 * Implements the vault Store on a PostgreSQL server shared by several machines, with each row
 * keyed by the scanning machine's name and the file path. Every public operation builds its SQL,
 * and often a JSON array, up front, then hands a lambda to run for reads or to runWrite for
 * writes. run obtains a connection from live, which reconnects with short pauses, applies a
 * growing cool-down while the server stays away, and migrates the schema on the first success.
 * runWrite wraps the body in a serialisable transaction and bumps this machine's revision row in
 * the same transaction. Reads show one record per path, preferring this machine's own. Paths that
 * are not UTF-8 are refused by upsert and treated as absent everywhere else.
 */
#include "companions/vault/pg_store.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <type_traits>
#include <unordered_set>

#include "base/cp1251.hpp"
#include "base/utf8.hpp"
#include "companions/vault/pg_connection.hpp"
#include "companions/vault/pg_json.hpp"
#include "companions/vault/pg_schema.hpp"
#include "companions/vault/text_words.hpp"
#include "media/time_format.hpp"

namespace noctiva::companions::vault {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Pauses between attempts to reach the server within one operation, then between operations.
constexpr std::array<milliseconds, 4> kReconnectPauses = {milliseconds(0), milliseconds(100),
                                                          milliseconds(250), milliseconds(500)};
// Checked before each attempt, so no new attempt starts once a second has passed since live began;
// an attempt already waiting on a connect time-out can still run past it.
constexpr milliseconds kReconnectBudget{1000};
// After each failed round the cool-down doubles up to the ceiling: 500, 1000, 2000, 4000, 5000,
// 5000 ms.
constexpr milliseconds kFirstCooldown{500};
constexpr milliseconds kLongestCooldown{5000};
// Collisions with other machines' transactions before giving up on one operation.
constexpr int kMostCollisions = 30;

// readRecord reads these by position 0 to 12, so the two must change together.
constexpr const char* kColumns =
    "t.path, t.title, t.artist, t.album, t.year, t.genre, t.comment, t.duration_ms, t.kind, "
    "t.size_bytes, t.mtime_ns, t.loudness_lufs, t.true_peak_dbtp";

// One record per path: this machine's own, else the one from the first machine by name.
constexpr const char* kOneRecordPerPath =
    "(t.host = $1 OR NOT EXISTS (SELECT 1 FROM vault_tracks o WHERE o.path = t.path AND "
    "(o.host = $1 OR o.host COLLATE \"C\" < t.host COLLATE \"C\")))";

// Same columns and byte-order collation as the vault_tracks_in_order index, giving a fixed order
// that does not depend on the server's locale.
constexpr const char* kSearchOrder =
    " ORDER BY t.folded_artist COLLATE \"C\", t.folded_title COLLATE \"C\", t.path COLLATE \"C\"";

using pg::appendJsonString;

// Expects a row laid out as kColumns; loudness and true peak go through real, since those columns
// may be NULL.
TrackRecord readRecord(const pg::Result& result, int row) {
    TrackRecord record;
    record.path = result.text(row, 0);
    record.title = result.text(row, 1);
    record.artist = result.text(row, 2);
    record.album = result.text(row, 3);
    record.year = result.text(row, 4);
    record.genre = result.text(row, 5);
    record.comment = result.text(row, 6);
    record.durationMs = result.integer(row, 7);
    record.kind = result.text(row, 8);
    record.sizeBytes = result.integer(row, 9);
    record.mtimeNs = result.integer(row, 10);
    record.loudnessLufs = result.real(row, 11);
    record.truePeakDbtp = result.real(row, 12);
    return record;
}

// Each field opens with its own comma, so a record must already have a first field, the path,
// written after its brace.
void appendJsonField(std::string& out, std::string_view name, std::string_view text) {
    out.push_back(',');
    appendJsonString(out, name);
    out.push_back(':');
    appendJsonString(out, text);
}

// Integers go as plain JSON numbers, which json_to_recordset reads into the bigint columns.
void appendJsonField(std::string& out, std::string_view name, std::int64_t value) {
    out.push_back(',');
    appendJsonString(out, name);
    out.push_back(':');
    out += std::to_string(value);
}

// Doubles travel as text, which carries the infinities (silence measures -inf LUFS) that JSON's
// numbers cannot.
void appendJsonField(std::string& out, std::string_view name, std::optional<double> value) {
    // Borrows Params' own text for a double, so the JSON carries what a bound parameter would; an
    // absent value becomes JSON null, which json_to_recordset reads as SQL NULL.
    pg::Params text;
    text.add(value);
    out.push_back(',');
    appendJsonString(out, name);
    out.push_back(':');
    if (text.values().front()) {
        appendJsonString(out, *text.values().front());
    } else {
        out += "null";
    }
}

// A text the server can hold: PostgreSQL keeps only UTF-8, so a malformed byte in a tag becomes
// U+FFFD, as the search already reads it.
std::string storableText(std::string_view text) {
    return base::withMalformedReplaced(text);
}

std::string timeText(std::int64_t durationMs) {
    // FormatDuration takes 32 bits, so negative durations count as 0 and longer ones stop at
    // UINT32_MAX.
    const auto clamped = std::clamp<std::int64_t>(durationMs, 0, UINT32_MAX);
    return media::FormatDuration(static_cast<std::uint32_t>(clamped));
}

void appendJsonRecord(std::string& out, const TrackRecord& record) {
    out += "{\"path\":";
    appendJsonString(out, record.path);
    appendJsonField(out, "title", storableText(record.title));
    appendJsonField(out, "artist", storableText(record.artist));
    appendJsonField(out, "album", storableText(record.album));
    // Trimmed so the Year search, which trims its query too, matches by prefix: " 1999 " is stored
    // as "1999" and the query "199" finds it.
    appendJsonField(out, "year", storableText(std::string(trimmedBlanks(record.year))));
    appendJsonField(out, "genre", storableText(record.genre));
    appendJsonField(out, "comment", storableText(record.comment));
    appendJsonField(out, "duration_ms", record.durationMs);
    appendJsonField(out, "kind", storableText(record.kind));
    appendJsonField(out, "size_bytes", record.sizeBytes);
    appendJsonField(out, "mtime_ns", record.mtimeNs);
    appendJsonField(out, "loudness_lufs", record.loudnessLufs);
    appendJsonField(out, "true_peak_dbtp", record.truePeakDbtp);
    appendJsonField(out, "folded_artist", foldText(record.artist));
    appendJsonField(out, "folded_title", foldText(record.title));
    // Stored in advance so the Time search is a plain prefix match on this text.
    appendJsonField(out, "time_text", timeText(record.durationMs));
    appendJsonField(out, "title_words", indexText(record.title));
    appendJsonField(out, "artist_words", indexText(record.artist));
    appendJsonField(out, "album_words", indexText(record.album));
    appendJsonField(out, "genre_words", indexText(record.genre));
    appendJsonField(out, "comment_words", indexText(record.comment));
    out.push_back('}');
}

// $1 is this machine's name and $2 a JSON array from appendJsonRecord. The recordset's column list
// must name every key written there, because a missing key reads as NULL and the NOT NULL columns
// reject it. A conflict on (host, path) overwrites every other column, so sending the same batch
// twice leaves the same rows.
constexpr const char* kUpsert = R"sql(
INSERT INTO vault_tracks (host, path, title, artist, album, year, genre, comment, duration_ms,
    kind, size_bytes, mtime_ns, loudness_lufs, true_peak_dbtp, folded_artist, folded_title,
    time_text, title_words, artist_words, album_words, genre_words, comment_words)
SELECT $1, r.path, r.title, r.artist, r.album, r.year, r.genre, r.comment, r.duration_ms,
    r.kind, r.size_bytes, r.mtime_ns, r.loudness_lufs, r.true_peak_dbtp, r.folded_artist,
    r.folded_title, r.time_text, r.title_words, r.artist_words, r.album_words, r.genre_words,
    r.comment_words
FROM json_to_recordset($2::json) AS r(path text, title text, artist text, album text, year text,
    genre text, comment text, duration_ms bigint, kind text, size_bytes bigint, mtime_ns bigint,
    loudness_lufs double precision, true_peak_dbtp double precision, folded_artist text,
    folded_title text, time_text text, title_words text, artist_words text, album_words text,
    genre_words text, comment_words text)
ON CONFLICT (host, path) DO UPDATE SET
    title = EXCLUDED.title, artist = EXCLUDED.artist, album = EXCLUDED.album,
    year = EXCLUDED.year, genre = EXCLUDED.genre, comment = EXCLUDED.comment,
    duration_ms = EXCLUDED.duration_ms, kind = EXCLUDED.kind, size_bytes = EXCLUDED.size_bytes,
    mtime_ns = EXCLUDED.mtime_ns, loudness_lufs = EXCLUDED.loudness_lufs,
    true_peak_dbtp = EXCLUDED.true_peak_dbtp, folded_artist = EXCLUDED.folded_artist,
    folded_title = EXCLUDED.folded_title, time_text = EXCLUDED.time_text,
    title_words = EXCLUDED.title_words, artist_words = EXCLUDED.artist_words,
    album_words = EXCLUDED.album_words, genre_words = EXCLUDED.genre_words,
    comment_words = EXCLUDED.comment_words
)sql";

// The text search query for these words: each must start a word of the field. The words hold
// only letters and digits; the quoting still doubles quotes and backslashes so that no text can
// change the query's shape.
std::string prefixQuery(const std::vector<std::string>& words) {
    // Words are joined with AND, each quoted and marked as a prefix: {"foo", "ba"} gives 'foo':* &
    // 'ba':*.
    std::string query;
    for (const std::string& word : words) {
        if (!query.empty()) {
            query += " & ";
        }
        query.push_back('\'');
        for (const char c : word) {
            // Doubling keeps a quote inside the literal: o'k becomes 'o''k':*.
            if (c == '\'' || c == '\\') {
                query.push_back(c);
            }
            query.push_back(c);
        }
        query += "':*";
    }
    return query;
}

// The folder as a prefix of the paths under it.
std::string folderPrefix(const std::string& folder) {
    // The slash keeps "/musicx/a.mp3" from counting as under "/music"; "/music/" is kept as it is.
    return folder.ends_with('/') ? folder : folder + "/";
}

// The server cannot be reached (for now).
class Unreachable : public StoreError {
  public:
    using StoreError::StoreError;
};

class PgStore final : public Store {
  public:
    // random_ is seeded once here and only spaces out retries after collisions. The constructor's
    // live call still throws StoreError for a schema it cannot use.
    explicit PgStore(const std::string& uri)
        : target_(pg::parseTarget(uri)), host_(vaultHostName()), random_(std::random_device{}()) {
        // A server that is away now may be back for the first search: the store opens anyway
        // (vault's search server keeps running and recovers by itself), and each operation says
        // the library cannot be reached until then. A schema it cannot use is refused at once.
        try {
            (void)live();
        } catch (const Unreachable&) {
        }
    }

    // position is a bigserial, so folders come back in the order they were first added.
    std::vector<std::string> folders() override {
        return run([&](pg::Connection& connection) {
            const pg::Result result = connection.exec(
                "SELECT folder FROM vault_folders WHERE host = $1 ORDER BY position",
                pg::Params().add(host_));
            std::vector<std::string> folders;
            folders.reserve(static_cast<std::size_t>(result.rows()));
            for (int row = 0; row < result.rows(); ++row) {
                folders.emplace_back(result.text(row, 0));
            }
            return folders;
        });
    }

    // Adding a folder again keeps its row, and so its first position.
    void addFolder(const std::string& folder) override {
        runWrite([&](pg::Connection& connection) {
            connection.exec(
                "INSERT INTO vault_folders (host, folder) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                pg::Params().add(host_).add(folder));
        });
    }

    // Both deletes run in one write transaction, so no reader sees the folder gone while its
    // tracks remain.
    void removeFolder(const std::string& folder) override {
        runWrite([&](pg::Connection& connection) {
            connection.exec("DELETE FROM vault_folders WHERE host = $1 AND folder = $2",
                            pg::Params().add(host_).add(folder));
            // Only this machine's tracks go; other machines' records for the same paths stay.
            connection.exec("DELETE FROM vault_tracks WHERE host = $1 AND starts_with(path, $2)",
                            pg::Params().add(host_).add(folderPrefix(folder)));
        });
    }

    std::unordered_map<std::string, FileStamp> stampsUnder(const std::string& folder) override {
        // Answered without reaching the server.
        if (!base::isValidUtf8(folder)) {
            return {};  // no file under it was stored (see upsert)
        }
        return run([&](pg::Connection& connection) {
            const pg::Result result = connection.exec(
                "SELECT path, size_bytes, mtime_ns FROM vault_tracks "
                "WHERE host = $1 AND starts_with(path, $2)",
                pg::Params().add(host_).add(folderPrefix(folder)));
            std::unordered_map<std::string, FileStamp> stamps;
            for (int row = 0; row < result.rows(); ++row) {
                // (host, path) is the key, so each path comes back once.
                stamps.emplace(result.text(row, 0),
                               FileStamp{result.integer(row, 1), result.integer(row, 2)});
            }
            return stamps;
        });
    }

    void upsert(std::span<const TrackRecord> records) override {
        if (records.empty()) {
            return;
        }
        // One statement cannot update a row twice: of repeated paths, the last record stands.
        std::unordered_set<std::string_view> seen;
        std::vector<const TrackRecord*> unique;
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (seen.insert(it->path).second) {
                unique.push_back(&*it);
            }
        }
        // A path is the file's name on disk and cannot be mended like a tag; the server cannot
        // keep one that is not UTF-8, so the batch is refused with the file named.
        for (const TrackRecord* record : unique) {
            // The whole batch is checked before anything is sent, so one bad path means nothing of
            // the batch is written. The message passes the name through storableText, so the
            // message itself is UTF-8.
            if (!base::isValidUtf8(record->path)) {
                throw StoreError("The library at " + target_.display +
                                 " can keep only UTF-8 file names; rename " +
                                 storableText(record->path));
            }
        }
        std::string json = "[";
        // Walking unique backwards restores the input order without earlier duplicates: A1, B, A2
        // is sent as B, A2.
        for (auto it = unique.rbegin(); it != unique.rend(); ++it) {
            // More than the opening bracket means an element is already written.
            if (json.size() > 1) {
                json.push_back(',');
            }
            appendJsonRecord(json, **it);
        }
        json.push_back(']');
        // The whole batch is one statement in one transaction, one round trip however many records
        // it holds.
        runWrite([&](pg::Connection& connection) {
            connection.exec(kUpsert, pg::Params().add(host_).add(json));
        });
    }

    void remove(std::span<const std::string> paths) override {
        if (paths.empty()) {
            return;
        }
        std::string json = "[";
        for (const std::string& path : paths) {
            if (!base::isValidUtf8(path)) {
                continue;  // never stored (see upsert), so there is nothing to drop
            }
            if (json.size() > 1) {
                json.push_back(',');
            }
            appendJsonString(json, path);
        }
        json.push_back(']');
        runWrite([&](pg::Connection& connection) {
            // The array's elements become a set of texts, so every listed path goes in one
            // statement.
            connection.exec(
                "DELETE FROM vault_tracks WHERE host = $1 AND path IN "
                "(SELECT json_array_elements_text($2::json))",
                pg::Params().add(host_).add(json));
        });
    }

    void setLoudness(const std::string& path, double lufs, double truePeakDbtp) override {
        runWrite([&](pg::Connection& connection) {
            const pg::Result result = connection.exec(
                "UPDATE vault_tracks SET loudness_lufs = $3::double precision, "
                "true_peak_dbtp = $4::double precision WHERE host = $1 AND path = $2",
                pg::Params().add(host_).add(path).add(lufs).add(truePeakDbtp));
            // Throwing here means neither the revision update nor the commit that follow the body
            // runs.
            if (result.affected() == 0) {
                throw StoreError("Cannot store the loudness of " + path +
                                 ": the file is not in this machine's library");
            }
        });
    }

    std::vector<TrackRecord> search(SearchField field, std::string_view text,
                                    std::size_t limit) override {
        if (!isSearchableQuery(text)) {
            return {};
        }
        const std::vector<std::string> words = searchWords(text);
        // Callers cannot ask for more than kMaxResults rows.
        limit = std::min(limit, kMaxResults);
        if (words.empty() || limit == 0) {
            return {};
        }
        std::string condition;
        std::string argument;
        switch (field) {
            case SearchField::Title:
                condition = "t.title_search @@ $2::tsquery";
                argument = prefixQuery(words);
                break;
            case SearchField::Artist:
                condition = "t.artist_search @@ $2::tsquery";
                argument = prefixQuery(words);
                break;
            case SearchField::Album:
                condition = "t.album_search @@ $2::tsquery";
                argument = prefixQuery(words);
                break;
            case SearchField::Genre:
                condition = "t.genre_search @@ $2::tsquery";
                argument = prefixQuery(words);
                break;
            case SearchField::Comment:
                condition = "t.comment_search @@ $2::tsquery";
                argument = prefixQuery(words);
                break;
            // Year and Time compare the stored text's start rather than word vectors.
            case SearchField::Year:
                condition = "starts_with(t.year, $2)";
                argument = std::string(trimmedBlanks(text));
                break;
            case SearchField::Time:
                condition = "starts_with(t.time_text, $2)";
                // Matched against time_text, which upsert fills from FormatDuration.
                argument = timeQueryText(text);
                break;
            // Any other field value finds nothing and never reaches the server.
            default:
                return {};
        }
        // $1 is this machine's name, used by kOneRecordPerPath; $2 is the argument and $3 the
        // limit.
        const std::string sql = std::string("SELECT ") + kColumns + " FROM vault_tracks t WHERE " +
                                condition + " AND " + kOneRecordPerPath + kSearchOrder +
                                " LIMIT $3::bigint";
        return run([&](pg::Connection& connection) {
            const pg::Result result = connection.exec(
                sql.c_str(),
                pg::Params().add(host_).add(argument).add(static_cast<std::int64_t>(limit)));
            std::vector<TrackRecord> records;
            records.reserve(static_cast<std::size_t>(result.rows()));
            for (int row = 0; row < result.rows(); ++row) {
                records.push_back(readRecord(result, row));
            }
            return records;
        });
    }

    std::optional<TrackRecord> find(const std::string& path) override {
        if (!base::isValidUtf8(path)) {
            return std::nullopt;  // never stored (see upsert)
        }
        // DESC on the boolean puts this machine's row first, then other machines in byte order,
        // the same choice kOneRecordPerPath makes. With hosts "a" and "b" and this machine "b",
        // b's record wins; without b, a's.
        const std::string sql = std::string("SELECT ") + kColumns +
                                " FROM vault_tracks t WHERE t.path = $2 "
                                "ORDER BY t.host = $1 DESC, t.host COLLATE \"C\" LIMIT 1";
        return run([&](pg::Connection& connection) -> std::optional<TrackRecord> {
            const pg::Result result =
                connection.exec(sql.c_str(), pg::Params().add(host_).add(path));
            if (result.rows() == 0) {
                return std::nullopt;
            }
            return readRecord(result, 0);
        });
    }

    std::size_t count() override {
        return run([&](pg::Connection& connection) {
            // Counts paths rather than rows, matching the one record per path that searches show.
            const pg::Result result =
                connection.exec("SELECT count(DISTINCT path) FROM vault_tracks");
            return static_cast<std::size_t>(result.integer(0, 0));
        });
    }

    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override {
        // A cursor lives only inside a transaction; REPEATABLE READ keeps every batch on one
        // snapshot, so rows cannot shift or repeat between fetches.
        const std::string sql = std::string("DECLARE tracks NO SCROLL CURSOR FOR SELECT ") +
                                kColumns + " FROM vault_tracks t WHERE " + kOneRecordPerPath +
                                kSearchOrder;
        // run calls the body again after a lost connection; before any record is handed over that
        // is harmless, after it the read fails instead.
        bool visited = false;
        run([&](pg::Connection& connection) {
            // Once records went to the visitor, running again would hand them over twice.
            if (visited) {
                throw StoreError("The connection to the library at " + target_.display +
                                 " was lost while reading it");
            }
            connection.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            try {
                connection.exec(sql.c_str(), pg::Params().add(host_));
                for (;;) {
                    // 2000 rows per round trip bound the memory however large the library grows.
                    const pg::Result batch = connection.exec("FETCH 2000 FROM tracks");
                    if (batch.rows() == 0) {
                        break;
                    }
                    for (int row = 0; row < batch.rows(); ++row) {
                        visited = true;
                        visit(readRecord(batch, row));
                    }
                }
                // Ending the transaction also closes the cursor.
                connection.exec("COMMIT");
            } catch (...) {
                connection.rollbackQuietly();
                throw;
            }
            return true;
        });
    }

    std::uint64_t revision() override {
        return run([&](pg::Connection& connection) {
            const pg::Result result =
                connection.exec("SELECT coalesce(sum(value), 0)::bigint FROM vault_revision");
            return static_cast<std::uint64_t>(result.integer(0, 0));
        });
    }

  private:
    // Runs `body` on a live connection: connects again when the server went away, runs again
    // when a serialisable transaction collided with another, and turns every failure into
    // StoreError. `write` wraps the body in a serialisable transaction.
    template <typename Body>
    auto run(Body&& body, bool write = false) -> std::invoke_result_t<Body&, pg::Connection&> {
        // Counted apart: lost connections allow three tries in all, collisions up to
        // kMostCollisions retries.
        int collisions = 0;
        int losses = 0;
        for (;;) {
            // live's own Unreachable or StoreError is thrown outside the try and goes straight to
            // the caller.
            pg::Connection& connection = live();
            try {
                if (write) {
                    connection.exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
                }
                if constexpr (std::is_void_v<std::invoke_result_t<Body&, pg::Connection&>>) {
                    body(connection);
                    if (write) {
                        connection.exec("COMMIT");
                    }
                    return;
                } else {
                    auto value = body(connection);
                    if (write) {
                        connection.exec("COMMIT");
                    }
                    return value;
                }
            } catch (const pg::Failure& failure) {
                // Dropping the connection makes the next live call connect afresh.
                if (failure.connectionLost()) {
                    connection_.reset();
                    lastReason_ = failure.what();
                    // Every write is idempotent (keyed upserts and deletes), so one cut short,
                    // committed or not, can run again.
                    if (++losses <= 2) {
                        continue;
                    }
                    throw Unreachable(unreachableMessage());
                }
                // Rolled back first, so a retry starts a fresh transaction on the same connection.
                connection.rollbackQuietly();
                if (failure.retryable() && ++collisions <= kMostCollisions) {
                    // The random pause grows with each collision: up to 5 ms after the first, up
                    // to 150 ms after the thirtieth.
                    std::uniform_int_distribution<int> pause(1, 5 * collisions);
                    std::this_thread::sleep_for(milliseconds(pause(random_)));
                    continue;
                }
                throw StoreError("The library at " + target_.display +
                                 " failed: " + failure.what());
            } catch (...) {
                // Covers anything else, such as a visitor's exception or a StoreError from the
                // body: an open transaction is rolled back before it goes on to the caller.
                if (connection_) {
                    connection_->rollbackQuietly();
                }
                throw;
            }
        }
    }

    template <typename Body>
    void runWrite(Body&& body) {
        // The body and the revision bump share one serialisable transaction, so the revision moves
        // exactly when the write commits.
        run(
            [&](pg::Connection& connection) {
                body(connection);
                connection.exec(
                    "INSERT INTO vault_revision (host, value) VALUES ($1, 1) "
                    "ON CONFLICT (host) DO UPDATE SET value = vault_revision.value + 1",
                    pg::Params().add(host_));
            },
            true);
    }

    // The connection, made again when it was lost. While the server stays away, each call
    // within the cool-down fails at once, and the cool-down grows, so that a search per
    // keystroke neither hangs nor floods the network.
    pg::Connection& live() {
        if (connection_) {
            return *connection_;
        }
        // Within the cool-down no connection is tried, so the call fails at once.
        if (Clock::now() < retryAfter_) {
            throw Unreachable(unreachableMessage());
        }
        const Clock::time_point start = Clock::now();
        // Up to four attempts per round, after pauses of 0, 100, 250 and 500 ms.
        for (const milliseconds pause : kReconnectPauses) {
            // A cut network makes each attempt wait for the connect time-out: one such wait is
            // enough for one operation.
            if (Clock::now() - start > kReconnectBudget) {
                break;
            }
            std::this_thread::sleep_for(pause);
            try {
                auto fresh = std::make_unique<pg::Connection>(target_);
                // The schema is brought up to date on the first connection that succeeds.
                if (!schemaReady_) {
                    // migrateSchema throws StoreError itself, not Failure, so a schema that is too
                    // new escapes this catch and reaches the caller.
                    pg::migrateSchema(*fresh, target_.display);
                    schemaReady_ = true;
                }
                // Kept only after migration succeeded, so a failed migration leaves no connection
                // behind and the next call tries it again.
                connection_ = std::move(fresh);
                // A success resets the cool-down, so the next outage starts again at 500 ms.
                cooldown_ = kFirstCooldown;
                return *connection_;
            } catch (const pg::Failure& failure) {
                if (!failure.connectionLost()) {
                    throw StoreError("The library at " + target_.display +
                                     " failed: " + failure.what());
                }
                lastReason_ = failure.what();
            }
        }
        retryAfter_ = Clock::now() + cooldown_;
        cooldown_ = std::min(cooldown_ * 2, kLongestCooldown);
        throw Unreachable(unreachableMessage());
    }

    [[nodiscard]] std::string unreachableMessage() const {
        return "The library at " + target_.display + " cannot be reached: " + lastReason_;
    }

    // target_ is parsed from the URI; host_ names this machine's rows; lastReason_ holds the last
    // connection error for messages; retryAfter_ starts at the clock's epoch, so the first call
    // always tries.
    pg::ConnectionTarget target_;
    std::string host_;
    std::unique_ptr<pg::Connection> connection_;
    std::string lastReason_;
    bool schemaReady_ = false;
    Clock::time_point retryAfter_{};
    milliseconds cooldown_ = kFirstCooldown;
    std::minstd_rand random_;
};

}  // namespace

std::string vaultHostName() {
    // A non-empty NOCTIVA_VAULT_HOST takes the place of the system's name; an empty one is
    // ignored.
    if (const char* name = std::getenv("NOCTIVA_VAULT_HOST"); name != nullptr && *name != '\0') {
        return name;
    }
    std::array<char, 256> name{};
    // Passing one byte less than the buffer keeps its last byte zero from initialisation, so even
    // a truncated name ends in a terminator.
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') {
        // An empty or unreadable name falls back to "localhost".
        return "localhost";
    }
    return name.data();
}

std::unique_ptr<Store> openPgStore(const std::string& uri) {
    // Opening succeeds even while the server is away, and only a schema the store cannot use
    // throws here.
    return std::make_unique<PgStore>(uri);
}

}  // namespace noctiva::companions::vault
