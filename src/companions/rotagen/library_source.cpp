/*
 * Copies every track record a vault store yields into a vector, keeping the store's iteration
 * order.
 */
#include "companions/rotagen/library_source.hpp"

namespace noctiva::companions::rotagen {

std::vector<vault::TrackRecord> tracksOf(vault::Store& store) {
    std::vector<vault::TrackRecord> tracks;
    store.forEachTrack([&](const vault::TrackRecord& track) { tracks.push_back(track); });
    return tracks;
}

}  // namespace noctiva::companions::rotagen
