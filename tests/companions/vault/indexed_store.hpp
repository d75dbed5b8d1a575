#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "companions/vault/search_index.hpp"
#include "companions/vault/sqlite_store.hpp"

namespace noctiva::companions::vault {

// An SQLite library whose searches the index answers, read again whenever the library's
// revision moved on: the shared store tables then check the index by the same rules as every
// store, and that it follows every kind of write.
class IndexedStore final : public Store {
  public:
    explicit IndexedStore(const std::string& file) : store_(file) {}

    std::vector<TrackRecord> search(SearchField field, std::string_view text,
                                    std::size_t limit) override {
        if (store_.revision() != index_.revision() || !built_) {
            index_ = SearchIndex::build(store_);
            built_ = true;
        }
        return index_.searchTracks(field, text, limit);
    }

    std::vector<std::string> folders() override { return store_.folders(); }
    void addFolder(const std::string& folder) override { store_.addFolder(folder); }
    void removeFolder(const std::string& folder) override { store_.removeFolder(folder); }
    std::unordered_map<std::string, FileStamp> stampsUnder(const std::string& folder) override {
        return store_.stampsUnder(folder);
    }
    void upsert(std::span<const TrackRecord> records) override { store_.upsert(records); }
    void remove(std::span<const std::string> paths) override { store_.remove(paths); }
    void setLoudness(const std::string& path, double lufs, double peak) override {
        store_.setLoudness(path, lufs, peak);
    }
    std::optional<TrackRecord> find(const std::string& path) override { return store_.find(path); }
    std::size_t count() override { return store_.count(); }
    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override {
        store_.forEachTrack(visit);
    }
    std::uint64_t revision() override { return store_.revision(); }

  private:
    SqliteStore store_;
    SearchIndex index_;
    bool built_ = false;
};

}  // namespace noctiva::companions::vault
