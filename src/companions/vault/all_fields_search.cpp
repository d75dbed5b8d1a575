/*
 * Answers one typed text across seven fields. Each field is searched through the store with the
 * same limit, and the records are merged by path so a file found in several fields appears once.
 * The merged list is then sorted by folded artist, folded title and path, and cut to the limit.
 */
#include "companions/vault/all_fields_search.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace noctiva::companions::vault {

// Both sides are folded on every comparison, so a sort of n records folds text O(n log n) times;
// the raw path breaks ties, so records with different paths never compare equal.
bool comesBefore(const TrackRecord& a, const TrackRecord& b) {
    const std::string artistA = foldText(a.artist), artistB = foldText(b.artist);
    if (artistA != artistB) {
        return artistA < artistB;
    }
    const std::string titleA = foldText(a.title), titleB = foldText(b.title);
    if (titleA != titleB) {
        return titleA < titleB;
    }
    return a.path < b.path;
}

std::vector<TrackRecord> searchAllFields(Store& store, std::string_view text, std::size_t limit) {
    std::vector<TrackRecord> merged;
    std::unordered_set<std::string> paths;
    for (const SearchField field :
         {SearchField::Title, SearchField::Artist, SearchField::Album, SearchField::Year,
          SearchField::Genre, SearchField::Comment, SearchField::Time}) {
        // Each field's answer is its first `limit` records, so the merged first `limit` are
        // among them.
        for (TrackRecord& record : store.search(field, text, limit)) {
            // insert reports false for a path already seen, so the record from the earlier field
            // in the list is kept and a later copy dropped.
            if (paths.insert(record.path).second) {
                merged.push_back(std::move(record));
            }
        }
    }
    std::sort(merged.begin(), merged.end(), comesBefore);
    if (merged.size() > limit) {
        merged.resize(limit);
    }
    return merged;
}

}  // namespace noctiva::companions::vault
