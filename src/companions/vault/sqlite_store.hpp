#pragma once

#include <string>

#include "companions/vault/store.hpp"

struct sqlite3;

namespace noctiva::companions::vault {

// The library kept in one SQLite file. Texts are stored as read; their folded words go to a
// full-text index (one column per searchable field) whose tokenizer only splits at the blanks
// that searchWords put there, so that SQLite and every other store agree on what a word is.
// The file runs in WAL mode: a scan writing through one connection never blocks searches
// reading through another.
class SqliteStore final : public Store {
  public:
    // Opens or creates the file; throws StoreError when it cannot be opened or was written by a
    // newer version of the program.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::vector<std::string> folders() override;
    void addFolder(const std::string& folder) override;
    void removeFolder(const std::string& folder) override;

    std::unordered_map<std::string, FileStamp> stampsUnder(const std::string& folder) override;
    void upsert(std::span<const TrackRecord> records) override;
    void remove(std::span<const std::string> paths) override;
    void setLoudness(const std::string& path, double lufs, double truePeakDbtp) override;

    std::vector<TrackRecord> search(SearchField field, std::string_view text,
                                    std::size_t limit) override;
    std::optional<TrackRecord> find(const std::string& path) override;
    std::size_t count() override;
    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override;
    std::uint64_t revision() override;

    // The layout this program writes; a file with a higher number is refused.
    static constexpr int kSchemaVersion = 2;

  private:
    class Statement;
    class Transaction;

    void createSchema();
    void createIndexes();
    void createWordTable();
    // Folds the sort texts and fills the word index again from every track's texts.
    void refoldTexts();
    void exec(const char* sql);
    // Called inside each write transaction, so the count moves with the change it counts.
    void bumpRevision();
    [[noreturn]] void fail(const std::string& what) const;
    void removeOne(Statement& find, Statement& dropIndex, Statement& dropTrack,
                   const std::string& path);

    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace noctiva::companions::vault
