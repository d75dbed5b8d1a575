#pragma once
// A library held in memory, for tests and benchmarks of the search server and the player's
// link: it answers searches by the store's rules (every word of the text starts a word of the
// field; ordered by artist, title, path) for Latin text.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::test {

class MemoryStore : public companions::vault::Store {
  public:
    using TrackRecord = companions::vault::TrackRecord;
    using SearchField = companions::vault::SearchField;

    MemoryStore() = default;
    explicit MemoryStore(std::vector<TrackRecord> tracks) { upsert(tracks); }

    // Lines "artist<TAB>title<TAB>path<TAB>duration ms".
    static MemoryStore fromFile(const std::string& path) {
        std::vector<TrackRecord> tracks;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> parts;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
                 start = tab + 1) {
                parts.push_back(line.substr(start, tab - start));
            }
            parts.push_back(line.substr(start));
            if (parts.size() == 4) {
                TrackRecord track;
                track.artist = parts[0];
                track.title = parts[1];
                track.path = parts[2];
                track.durationMs = std::stoll(parts[3]);
                tracks.push_back(track);
            }
        }
        return MemoryStore(std::move(tracks));
    }

    std::vector<std::string> folders() override { return {}; }
    void addFolder(const std::string&) override {}
    void removeFolder(const std::string&) override {}
    std::unordered_map<std::string, companions::vault::FileStamp> stampsUnder(
        const std::string&) override {
        return {};
    }
    void upsert(std::span<const TrackRecord> records) override {
        for (const TrackRecord& record : records) {
            Entry entry{record, {}};
            for (int field = 0; field < 7; ++field) {
                entry.words[field] = words(fieldOf(record, static_cast<SearchField>(field)));
            }
            entries_.push_back(std::move(entry));
        }
        ++revision_;
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.track.artist, a.track.title, a.track.path) <
                   std::tie(b.track.artist, b.track.title, b.track.path);
        });
    }
    void remove(std::span<const std::string>) override {}
    void setLoudness(const std::string&, double, double) override {}

    std::vector<TrackRecord> search(SearchField field, std::string_view text,
                                    std::size_t limit) override {
        ++searches;
        lastField = field;
        lastText = std::string(text);
        const std::vector<std::string> wanted = words(text);
        std::vector<TrackRecord> found;
        if (wanted.empty()) {
            return found;
        }
        for (const Entry& entry : entries_) {
            if (found.size() == limit) {
                break;
            }
            const auto& have = entry.words[static_cast<int>(field)];
            const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
                return std::any_of(have.begin(), have.end(),
                                   [&](const std::string& h) { return h.starts_with(w); });
            });
            if (all) {
                found.push_back(entry.track);
            }
        }
        return found;
    }
    std::optional<TrackRecord> find(const std::string&) override { return std::nullopt; }
    std::size_t count() override { return entries_.size(); }
    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override {
        for (const Entry& entry : entries_) {
            visit(entry.track);
        }
    }

    std::uint64_t revision() override { return revision_; }

    int searches = 0;
    SearchField lastField = SearchField::Title;
    std::string lastText;

  private:
    struct Entry {
        TrackRecord track;
        std::vector<std::string> words[7];
    };

    static std::string fieldOf(const TrackRecord& r, SearchField field) {
        switch (field) {
            case SearchField::Title:
                return r.title;
            case SearchField::Artist:
                return r.artist;
            case SearchField::Album:
                return r.album;
            case SearchField::Year:
                return r.year;
            case SearchField::Genre:
                return r.genre;
            case SearchField::Comment:
                return r.comment;
            case SearchField::Time:
                return {};
        }
        return {};
    }

    static std::vector<std::string> words(std::string_view text) {
        std::vector<std::string> out;
        std::string word;
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || u >= 0x80) {
                word.push_back(static_cast<char>(std::tolower(u)));
            } else if (!word.empty()) {
                out.push_back(std::move(word));
                word.clear();
            }
        }
        if (!word.empty()) {
            out.push_back(std::move(word));
        }
        return out;
    }

    std::vector<Entry> entries_;
    std::uint64_t revision_ = 0;
};

}  // namespace noctiva::test
