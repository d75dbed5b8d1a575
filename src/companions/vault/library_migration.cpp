/*
 * Copies one store into another: folders first, then tracks streamed from the source and written
 * in groups of batch records.
 */
#include "companions/vault/library_migration.hpp"

#include <algorithm>
#include <vector>

namespace noctiva::companions::vault {

CopiedLibrary copyLibrary(Store& from, Store& to, std::size_t batch) {
    // With 0, the size check after each push could never match and every record would wait for the
    // final write.
    batch = std::max<std::size_t>(batch, 1);
    CopiedLibrary copied;
    for (const std::string& folder : from.folders()) {
        to.addFolder(folder);
        ++copied.folders;
    }
    std::vector<TrackRecord> pending;
    pending.reserve(batch);
    from.forEachTrack([&](const TrackRecord& record) {
        pending.push_back(record);
        if (pending.size() == batch) {
            to.upsert(pending);
            copied.tracks += pending.size();
            pending.clear();
        }
    });
    // Writes the last partial group, which is empty when the source has no tracks or its count
    // divides evenly by batch.
    to.upsert(pending);
    copied.tracks += pending.size();
    return copied;
}

}  // namespace noctiva::companions::vault
