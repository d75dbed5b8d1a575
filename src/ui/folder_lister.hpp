#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace noctiva::ui {

// What one folder of the folder tree holds, as the tree shows it.
struct FolderItem {
    enum class Kind : std::uint8_t { Folder, AudioFile };
    QString name;
    Kind kind = Kind::Folder;
    // Folders only: something lies inside (or it cannot be read, so that expanding it says so).
    bool hasChildren = false;
};

struct FolderListing {
    // False when the folder cannot be read (gone, no medium, no permission).
    bool ok = true;
    // Sub-folders first, then the playable files and "line.in", each group by name.
    std::vector<FolderItem> items;
};

// Reads `path`: its sub-folders (hidden ones left out) and the files whose extension is a playable
// one or that are named "line.in". Runs on the lister's thread; `stop` ends it early.
FolderListing listFolder(const QString& path, const std::stop_token& stop = {});

// One worker thread that lists folders, one request after the other, so that a folder of tens of
// thousands of files never holds up the window. `done` is called on the worker thread.
class FolderLister {
  public:
    using Done = std::function<void(std::uint64_t ticket, std::shared_ptr<FolderListing>)>;

    explicit FolderLister(Done done);
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    // Lists `path`; the result comes back to `done` with `ticket`.
    void request(std::uint64_t ticket, const QString& path);

  private:
    void run(const std::stop_token& stop);

    Done done_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::pair<std::uint64_t, QString>> jobs_;
    // Last member: started once the rest exists, stopped and joined before it goes.
    std::jthread thread_;
};

}  // namespace noctiva::ui
