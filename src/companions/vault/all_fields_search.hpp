#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// The operator's search box: the text is searched in every field (title, artist, album, genre,
// comment, year and time, each with its own rule) and the answers merged, each file once, in the
// store's order, at most `limit`.
std::vector<TrackRecord> searchAllFields(Store& store, std::string_view text, std::size_t limit);

// Whether `a` comes before `b` in the order every search answers in.
bool comesBefore(const TrackRecord& a, const TrackRecord& b);

}  // namespace noctiva::companions::vault
