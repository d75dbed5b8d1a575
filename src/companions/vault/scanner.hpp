#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// What a scan did. Files read are stored; skipped ones could not be read or decoded (and any
// older record of them is dropped); unchanged ones kept their size and modification time;
// removed ones were stored but are gone from their folder.
struct ScanCounts {
    std::size_t found = 0;  // library files in the folders
    std::size_t read = 0;
    std::size_t skipped = 0;
    std::size_t unchanged = 0;
    std::size_t removed = 0;
    friend bool operator==(const ScanCounts&, const ScanCounts&) = default;
};

struct ScanProgress {
    std::size_t done = 0;    // files of `toRead` handled so far
    std::size_t toRead = 0;  // new and changed files
    ScanCounts counts;
};

struct ScanOptions {
    // Reading threads; 0 takes one per processor.
    unsigned threads = 0;
    // Records stored per transaction.
    std::size_t batchSize = 256;
    // Called on the scanning thread now and then (at most every 50 ms) and once at the end.
    std::function<void(const ScanProgress&)> onProgress;
    // Called on the scanning thread for each file skipped, with the reason.
    std::function<void(const std::string& path, const std::string& why)> onSkipped;
    // Set from any thread to stop: files not read yet stay as they were stored.
    const std::atomic<bool>* cancel = nullptr;
};

struct ScanResult {
    ScanCounts counts;
    bool cancelled = false;
    // Folders that could not be opened (an unmounted volume, say): their records are kept, since
    // a missing drive is no reason to forget a library.
    std::vector<std::string> unreachable;
};

// Brings the store up to date with the files under `folders`: new and changed files (size or
// modification time differ) are read on worker threads and stored in batches, files gone are
// dropped, unchanged files are not opened. Throws StoreError when the store fails.
ScanResult scanFolders(Store& store, const std::vector<std::string>& folders,
                       const ScanOptions& options = {});

// A folder as the library keeps it: absolute, without "." and ".." parts or a trailing "/".
std::string libraryFolder(const std::string& folder);

}  // namespace noctiva::companions::vault
