/*
 * Keeps the library in one SQLite file. Track rows carry the texts as read plus folded sort keys
 * and the shown duration, and a full-text table holds each track's words under the same rowid as
 * its track id. Each write runs inside a Transaction, drops the track's old words before it adds
 * new ones, and bumps the revision row before it commits. Statement wraps one prepared statement:
 * bind, then step until it returns false, or run, and reset before binding again. Opening the file
 * brings an older layout up to kSchemaVersion inside one transaction.
 */
#include "companions/vault/sqlite_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "companions/vault/text_words.hpp"
#include "media/time_format.hpp"

namespace noctiva::companions::vault {

namespace {

// Column order that Statement::record reads back by offset; a change here must be made there too.
constexpr const char* kTrackColumns =
    "path, title, artist, album, year, genre, comment, duration_ms, kind, size_bytes, mtime_ns, "
    "loudness_lufs, true_peak_dbtp";

// The end of the range of paths under a folder: "folder/" up to "folder0" ('0' follows '/').
std::pair<std::string, std::string> pathRangeUnder(const std::string& folder) {
    // Example: "/music/" trims to "/music" and gives ["/music/", "/music0"), so "/music/a.mp3" is
    // in, while "/musical/x.mp3" is out ('a' sorts after '0') and so is "/music" itself. Trailing
    // slashes are trimmed down to one character, so "/" stays the root.
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    if (base == "/") {
        return {"/", "0"};
    }
    return {base + "/", base + "0"};
}

// Null for Year and Time, which are not in the word index; search uses that null to pick the range
// query.
const char* fieldColumn(SearchField field) {
    switch (field) {
        case SearchField::Title:
            return "title";
        case SearchField::Artist:
            return "artist";
        case SearchField::Album:
            return "album";
        case SearchField::Genre:
            return "genre";
        case SearchField::Comment:
            return "comment";
        case SearchField::Year:
        case SearchField::Time:
            break;
    }
    return nullptr;
}

// A full-text query asking for every word as a prefix within one column. The words hold only
// letters and digits; they are quoted all the same so no word can read as query syntax.
std::string prefixQuery(const char* column, const std::vector<std::string>& words) {
    // Example: column "title" with words "ки" and "но" gives {title} : ("ки"* AND "но"*), every
    // word a prefix within that column only.
    std::string query = "{";
    query += column;
    query += "} : (";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            query += " AND ";
        }
        query += '"';
        for (char c : words[i]) {
            query += c;
            if (c == '"') {
                query += '"';
            }
        }
        query += "\"*";
    }
    query += ")";
    return query;
}

}  // namespace

// One prepared statement, finalised with its owner.
class SqliteStore::Statement {
  public:
    Statement(SqliteStore& store, const char* sql) : store_(store) {
        // A failed prepare throws through fail, so no Statement exists with an unprepared handle.
        if (sqlite3_prepare_v2(store.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            store.fail("prepare");
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as
        // std::string(trimmedBlanks(...)) may end right after the call.
        check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    }
    void bind(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bind(int index, const std::optional<double>& value) {
        check(value ? sqlite3_bind_double(stmt_, index, *value) : sqlite3_bind_null(stmt_, index));
    }
    // True while a row is ready.
    bool step() {
        // Any result other than a row or done throws, so callers only see true or false.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            store_.fail("step");
        }
        return false;
    }
    void run() {
        // Resets after the one step so the statement can be bound and run again; the step's result
        // is not kept.
        step();
        reset();
    }
    void reset() {
        // Clearing the bindings sets every parameter back to NULL, so a later use cannot pick up a
        // value left from an earlier one.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string text(int column) const {
        // Text is fetched before its byte count, the order SQLite asks for; a NULL column reads as
        // an empty string.
        const auto* bytes = sqlite3_column_text(stmt_, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                     : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::optional<double> real(int column) const {
        // A NULL loudness or peak comes back as none rather than 0.0.
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
            return std::nullopt;
        }
        return sqlite3_column_double(stmt_, column);
    }
    // The record of a row selected with kTrackColumns from `first` on.
    TrackRecord record(int first = 0) const {
        TrackRecord r;
        r.path = text(first);
        r.title = text(first + 1);
        r.artist = text(first + 2);
        r.album = text(first + 3);
        r.year = text(first + 4);
        r.genre = text(first + 5);
        r.comment = text(first + 6);
        r.durationMs = integer(first + 7);
        r.kind = text(first + 8);
        r.sizeBytes = integer(first + 9);
        r.mtimeNs = integer(first + 10);
        r.loudnessLufs = real(first + 11);
        r.truePeakDbtp = real(first + 12);
        return r;
    }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) {
            store_.fail("bind");
        }
    }
    SqliteStore& store_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A write transaction, rolled back unless committed (an exception leaves the file as it was).
class SqliteStore::Transaction {
  public:
    // IMMEDIATE takes the write lock at BEGIN, so a writer waits (within the busy timeout) or
    // fails there rather than partway through its changes.
    explicit Transaction(SqliteStore& store) : store_(store) { store_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) {
            // Rolls back through sqlite3_exec directly, not exec, so an error here is ignored
            // instead of thrown from a destructor.
            sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        store_.exec("COMMIT");
        done_ = true;
    }

  private:
    SqliteStore& store_;
    bool done_ = false;
};

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
    // NOMUTEX leaves the connection without its own lock, which fits the rule that a store is used
    // from one thread at a time.
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails; its message is preferred, and
        // the handle is closed before throwing.
        std::string message = "Cannot open the music library " + path + ": " +
                              (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(message);
    }
    // A scan commits while another connection searches: wait for the other's lock a while
    // instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
    try {
        // The journal mode is set here, outside any transaction; WAL lets searches on another
        // connection read while this one writes.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        createSchema();
    } catch (...) {
        // The constructor throws, so no destructor will run: the handle is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

void SqliteStore::fail(const std::string& what) const {
    throw StoreError("Music library " + path_ + ": " + what + " failed: " + sqlite3_errmsg(db_));
}

void SqliteStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw StoreError("Music library " + path_ + ": " + message);
    }
}

void SqliteStore::createSchema() {
    // The whole layout check and upgrade is one transaction; a failure leaves the file in the
    // layout it had.
    Transaction transaction(*this);
    exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = 0;
    {
        Statement read(*this, "SELECT version FROM schema_version");
        // A fresh file has an empty schema_version table, so version stays 0 and the full layout
        // is created below.
        if (read.step()) {
            version = static_cast<int>(read.integer(0));
        }
    }
    if (version > kSchemaVersion) {
        throw StoreError("The music library " + path_ +
                         " was written by a newer version of the program (layout " +
                         std::to_string(version) + ")");
    }
    // Even a current file goes through createIndexes, which adds the indexes and revision row a
    // file may lack.
    if (version == kSchemaVersion) {
        createIndexes();
        transaction.commit();
        return;
    }
    // With kSchemaVersion 2, the else branch is reached only by layout 1.
    if (version == 0) {
        exec("CREATE TABLE folders (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE)");
        // sort_artist and sort_title hold the folded texts the search order compares byte by
        // byte; time_text is the duration as the player shows it, which the time search matches.
        exec(
            "CREATE TABLE tracks ("
            "id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, title TEXT NOT NULL, "
            "artist TEXT NOT NULL, album TEXT NOT NULL, year TEXT NOT NULL, genre TEXT NOT NULL, "
            "comment TEXT NOT NULL, duration_ms INTEGER NOT NULL, kind TEXT NOT NULL, "
            "size_bytes INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, loudness_lufs REAL, "
            "true_peak_dbtp REAL, sort_artist TEXT NOT NULL, sort_title TEXT NOT NULL, "
            "time_text TEXT NOT NULL)");
        exec("CREATE INDEX tracks_order ON tracks (sort_artist, sort_title, path)");
        createWordTable();
        // The freshly created tables are consistent with the current folding, so nothing is
        // refolded here.
        exec("INSERT INTO schema_version (version) VALUES (2)");
    } else {
        // Layout 1 folded and cut words by older rules (accents kept, ё apart from е, words
        // split at % _ \ ' and .): the folded texts and the word index are made again.
        exec("DROP TABLE track_words");
        createWordTable();
        refoldTexts();
        exec("UPDATE schema_version SET version = 2");
    }
    createIndexes();
    transaction.commit();
}

// prefix='1 2 3' keeps ready prefix indexes for prefixes of length one to three, the first
// keystrokes of a search; detail=column records which column a word is in but no positions, enough
// for the column-filtered prefix queries of search.
void SqliteStore::createWordTable() {
    // The words are cut and folded by indexWords before they get here; the ascii tokenizer
    // then splits only at the blanks between them (every byte above 127 is part of a word, and
    // so are the plain characters % _ \ that a word may hold).
    exec(
        "CREATE VIRTUAL TABLE track_words USING fts5(title, artist, album, genre, comment, "
        "tokenize=\"ascii tokenchars '%_\\'\", prefix='1 2 3', detail=column)");
}

// Called only after the word table was dropped and created again, so every insert below goes into
// an empty table with no rowid clash.
void SqliteStore::refoldTexts() {
    Statement read(*this, "SELECT id, title, artist, album, genre, comment FROM tracks");
    Statement sortKeys(*this, "UPDATE tracks SET sort_artist = ?2, sort_title = ?3 WHERE id = ?1");
    Statement addWords(*this,
                       "INSERT INTO track_words (rowid, title, artist, album, genre, comment) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    while (read.step()) {
        const std::int64_t id = read.integer(0);
        sortKeys.bind(1, id);
        // The SELECT lists title before artist, so column 2 is the artist that goes to sort_artist
        // and column 1 the title.
        sortKeys.bind(2, foldText(read.text(2)));
        sortKeys.bind(3, foldText(read.text(1)));
        sortKeys.run();
        addWords.bind(1, id);
        // SELECT columns 1 to 5 line up with parameters 2 to 6, the word table's own column order.
        for (int column = 1; column <= 5; ++column) {
            addWords.bind(column + 1, indexText(read.text(column)));
        }
        addWords.run();
    }
}

void SqliteStore::createIndexes() {
    // The year and time searches are prefix ranges of these.
    exec("CREATE INDEX IF NOT EXISTS tracks_year ON tracks (year)");
    exec("CREATE INDEX IF NOT EXISTS tracks_time ON tracks (time_text)");
    // Added after the first layout: a file without it gets it (one row) when next opened.
    exec("CREATE TABLE IF NOT EXISTS library_revision (value INTEGER NOT NULL)");
    // Adds the single row only when the table is empty, so reopening the file never adds a second
    // counter.
    exec(
        "INSERT INTO library_revision (value) SELECT 0 WHERE NOT EXISTS "
        "(SELECT 1 FROM library_revision)");
}

void SqliteStore::bumpRevision() {
    exec("UPDATE library_revision SET value = value + 1");
}

std::uint64_t SqliteStore::revision() {
    Statement read(*this, "SELECT value FROM library_revision");
    // A missing row reads as revision 0.
    return read.step() ? static_cast<std::uint64_t>(read.integer(0)) : 0;
}

std::vector<std::string> SqliteStore::folders() {
    Statement read(*this, "SELECT path FROM folders ORDER BY id");
    std::vector<std::string> out;
    while (read.step()) {
        out.push_back(read.text(0));
    }
    return out;
}

void SqliteStore::addFolder(const std::string& folder) {
    // A folder already listed is ignored by the insert, yet the revision still moves.
    Transaction transaction(*this);
    {
        Statement add(*this, "INSERT OR IGNORE INTO folders (path) VALUES (?1)");
        add.bind(1, folder);
        add.run();
    }
    bumpRevision();
    transaction.commit();
}

void SqliteStore::removeFolder(const std::string& folder) {
    Transaction transaction(*this);
    {
        Statement drop(*this, "DELETE FROM folders WHERE path = ?1");
        drop.bind(1, folder);
        drop.run();
    }
    const auto [from, to] = pathRangeUnder(folder);
    // The ids to drop are collected once so the word rows and the track rows go by the same set;
    // the temp table lives with this connection and is emptied before and after use.
    exec("CREATE TEMP TABLE IF NOT EXISTS gone (id INTEGER PRIMARY KEY)");
    exec("DELETE FROM temp.gone");
    {
        Statement collect(*this,
                          "INSERT INTO temp.gone SELECT id FROM tracks WHERE path >= ?1 AND "
                          "path < ?2");
        collect.bind(1, from);
        collect.bind(2, to);
        collect.run();
    }
    // Words go first, while their tracks are still listed in temp.gone alongside them; both happen
    // in the one transaction.
    exec("DELETE FROM track_words WHERE rowid IN (SELECT id FROM temp.gone)");
    exec("DELETE FROM tracks WHERE id IN (SELECT id FROM temp.gone)");
    exec("DELETE FROM temp.gone");
    bumpRevision();
    transaction.commit();
}

std::unordered_map<std::string, FileStamp> SqliteStore::stampsUnder(const std::string& folder) {
    const auto [from, to] = pathRangeUnder(folder);
    // Uses the same path range as removeFolder, so the stamps cover exactly the tracks a folder
    // removal would drop.
    Statement read(*this,
                   "SELECT path, size_bytes, mtime_ns FROM tracks WHERE path >= ?1 AND path < ?2");
    read.bind(1, from);
    read.bind(2, to);
    std::unordered_map<std::string, FileStamp> out;
    while (read.step()) {
        out.emplace(read.text(0), FileStamp{read.integer(1), read.integer(2)});
    }
    return out;
}

void SqliteStore::upsert(std::span<const TrackRecord> records) {
    Transaction transaction(*this);
    // All statements are prepared once and reused for every record, each reset before its next
    // binding.
    Statement findId(*this, "SELECT id FROM tracks WHERE path = ?1");
    Statement dropWords(*this, "DELETE FROM track_words WHERE rowid = ?1");
    Statement write(*this,
                    "INSERT INTO tracks (path, title, artist, album, year, genre, comment, "
                    "duration_ms, kind, size_bytes, mtime_ns, loudness_lufs, true_peak_dbtp, "
                    "sort_artist, sort_title, time_text) VALUES "
                    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
                    "ON CONFLICT (path) DO UPDATE SET title = ?2, artist = ?3, album = ?4, "
                    "year = ?5, genre = ?6, comment = ?7, duration_ms = ?8, kind = ?9, "
                    "size_bytes = ?10, mtime_ns = ?11, loudness_lufs = ?12, "
                    "true_peak_dbtp = ?13, sort_artist = ?14, sort_title = ?15, time_text = ?16 "
                    "RETURNING id");
    Statement addWords(*this,
                       "INSERT INTO track_words (rowid, title, artist, album, genre, comment) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const TrackRecord& r : records) {
        findId.bind(1, r.path);
        // A path already stored loses its old words first, so the row added below does not meet an
        // older one with the same rowid.
        if (findId.step()) {
            dropWords.bind(1, findId.integer(0));
            dropWords.run();
        }
        findId.reset();

        write.bind(1, r.path);
        write.bind(2, r.title);
        write.bind(3, r.artist);
        write.bind(4, r.album);
        // The year is kept trimmed, the form the year search's range compares against.
        write.bind(5, std::string(trimmedBlanks(r.year)));
        write.bind(6, r.genre);
        write.bind(7, r.comment);
        write.bind(8, r.durationMs);
        write.bind(9, r.kind);
        write.bind(10, r.sizeBytes);
        write.bind(11, r.mtimeNs);
        write.bind(12, r.loudnessLufs);
        write.bind(13, r.truePeakDbtp);
        write.bind(14, foldText(r.artist));
        write.bind(15, foldText(r.title));
        // Clamped into the uint32 range FormatDuration takes, so a negative duration shows as zero
        // and a huge one does not wrap.
        const auto ms = std::clamp<std::int64_t>(r.durationMs, 0, 4294967295LL);
        write.bind(16, media::FormatDuration(static_cast<std::uint32_t>(ms)));
        // RETURNING gives the id of the inserted or updated row in one step; no row means the
        // write failed.
        if (!write.step()) {
            fail("store " + r.path);
        }
        const std::int64_t id = write.integer(0);
        // Reset before the word insert, so the upsert's statement is finished before the next one
        // runs.
        write.reset();

        addWords.bind(1, id);
        addWords.bind(2, indexText(r.title));
        addWords.bind(3, indexText(r.artist));
        addWords.bind(4, indexText(r.album));
        addWords.bind(5, indexText(r.genre));
        addWords.bind(6, indexText(r.comment));
        addWords.run();
    }
    bumpRevision();
    transaction.commit();
}

// Resets find before the deletes so its read is finished and it can be bound for the next path; a
// path not stored is skipped.
void SqliteStore::removeOne(Statement& find, Statement& dropIndex, Statement& dropTrack,
                            const std::string& path) {
    find.bind(1, path);
    if (find.step()) {
        const std::int64_t id = find.integer(0);
        find.reset();
        dropIndex.bind(1, id);
        dropIndex.run();
        dropTrack.bind(1, id);
        dropTrack.run();
    } else {
        find.reset();
    }
}

void SqliteStore::remove(std::span<const std::string> paths) {
    Transaction transaction(*this);
    Statement findId(*this, "SELECT id FROM tracks WHERE path = ?1");
    Statement dropWords(*this, "DELETE FROM track_words WHERE rowid = ?1");
    Statement dropTrack(*this, "DELETE FROM tracks WHERE id = ?1");
    for (const std::string& path : paths) {
        removeOne(findId, dropWords, dropTrack, path);
    }
    // The revision moves even when none of the paths was stored.
    bumpRevision();
    transaction.commit();
}

void SqliteStore::setLoudness(const std::string& path, double lufs, double truePeakDbtp) {
    Transaction transaction(*this);
    {
        Statement write(
            *this, "UPDATE tracks SET loudness_lufs = ?2, true_peak_dbtp = ?3 WHERE path = ?1");
        write.bind(1, path);
        write.bind(2, std::optional<double>(lufs));
        write.bind(3, std::optional<double>(truePeakDbtp));
        write.run();
    }
    // No row changed means the path is not stored: the throw rolls the transaction back and the
    // revision stays.
    if (sqlite3_changes(db_) == 0) {
        throw StoreError("The music library holds no file " + path);
    }
    bumpRevision();
    transaction.commit();
}

std::vector<TrackRecord> SqliteStore::search(SearchField field, std::string_view text,
                                             std::size_t limit) {
    std::vector<TrackRecord> out;
    // Too long or not UTF-8 finds nothing, as in every store.
    if (!isSearchableQuery(text)) {
        return out;
    }
    const std::vector<std::string> words = searchWords(text);
    // The words are only checked for emptiness for Year and Time, which match the typed text
    // instead.
    if (words.empty() || limit == 0) {
        return out;
    }
    const std::string select = std::string("SELECT ") + kTrackColumns + " FROM tracks ";
    const std::string order = " ORDER BY sort_artist, sort_title, path LIMIT ?2";
    std::string sql;
    std::string argument;
    if (const char* column = fieldColumn(field)) {
        argument = prefixQuery(column, words);
        // A few matches are fetched and sorted. When more match than are wanted (the first
        // letter typed), walking the order's index and stopping at the limit is far cheaper
        // than sorting them all, and the player waits for this answer.
        Statement counter(*this, "SELECT count(*) FROM track_words WHERE track_words MATCH ?1");
        counter.bind(1, argument);
        counter.step();
        const bool walkInOrder = static_cast<std::uint64_t>(counter.integer(0)) > limit;
        sql = select + (walkInOrder ? "INDEXED BY tracks_order " : "") +
              "WHERE id IN (SELECT rowid FROM track_words WHERE track_words MATCH ?1)" + order;
    } else {
        // Year and time match on their text as typed: a plain prefix, compared byte by byte.
        // Every text that starts with it lies between it and it followed by the byte 0xFF,
        // which UTF-8 never holds, so the prefix is a range of the column's index.
        const char* textColumn = field == SearchField::Year ? "year" : "time_text";
        // Example: Year "199" reads rows from "199" up to "199" with 0xFF appended, so "1990" and
        // "1999" match, "2000" does not.
        sql = select + "WHERE " + textColumn + " >= ?1 AND " + textColumn + " < ?3" + order;
        argument =
            field == SearchField::Time ? timeQueryText(text) : std::string(trimmedBlanks(text));
    }
    Statement read(*this, sql.c_str());
    read.bind(1, argument);
    // Clamped because SQLite takes a signed 64-bit limit while size_t may hold more.
    read.bind(2, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
    // Parameter 3 exists only in the range query, so only it is bound here.
    if (fieldColumn(field) == nullptr) {
        read.bind(3, argument + '\xFF');
    }
    while (read.step()) {
        out.push_back(read.record());
    }
    return out;
}

std::optional<TrackRecord> SqliteStore::find(const std::string& path) {
    Statement read(
        *this, (std::string("SELECT ") + kTrackColumns + " FROM tracks WHERE path = ?1").c_str());
    read.bind(1, path);
    if (!read.step()) {
        return std::nullopt;
    }
    return read.record();
}

std::size_t SqliteStore::count() {
    Statement read(*this, "SELECT count(*) FROM tracks");
    // count(*) always yields one row, so the step's result need not be checked.
    read.step();
    return static_cast<std::size_t>(read.integer(0));
}

void SqliteStore::forEachTrack(const std::function<void(const TrackRecord&)>& visit) {
    // Same order as search, so a walk and a search list tracks alike.
    Statement read(*this, (std::string("SELECT ") + kTrackColumns +
                           " FROM tracks ORDER BY sort_artist, sort_title, path")
                              .c_str());
    while (read.step()) {
        visit(read.record());
    }
}

}  // namespace noctiva::companions::vault
