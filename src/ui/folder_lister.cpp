/*
 * Lists one folder for the browser: listFolder reads it with opendir, keeps sub-folders and files
 * with an audio extension or named line.in, and returns folders then files, each group sorted by
 * name. FolderLister runs these listings on its own thread. request queues a ticket and path under
 * the mutex and wakes the thread, which takes jobs in order, lists outside the lock, and hands the
 * ticket and a shared listing to the done callback. A stop request ends the wait or the listing,
 * and a listing cut short is not delivered.
 */
#include "ui/folder_lister.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "media/audio_extensions.hpp"

namespace noctiva::ui {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

bool isShownFile(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        // Lower-cased only to compare with the fixed name; the extension goes to IsAudioExtension
        // as written, dot included.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    if (lower == "line.in") {
        return true;
    }
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && media::IsAudioExtension(name.substr(dot));
}

// True when the folder holds anything at all, or when it cannot be read: its expand button then
// lets the operator find out why.
bool folderHasEntries(const std::string& path) {
    const DirHandle dir(opendir(path.c_str()));
    if (!dir) {
        return true;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (!isDotEntry(entry->d_name)) {
            return true;
        }
    }
    return false;
}

enum class EntryType { Folder, File, Other };

EntryType typeOf(const std::string& folder, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return EntryType::Folder;
        case DT_REG:
            return EntryType::File;
        case DT_LNK:
        case DT_UNKNOWN: {
            // Links are followed, as a file manager shows them.
            struct stat info {};
            // stat follows the link, so a link to a folder lists as a folder, and a broken link,
            // which fails stat, is left out.
            if (stat((folder + entry.d_name).c_str(), &info) != 0) {
                return EntryType::Other;
            }
            if (S_ISDIR(info.st_mode)) {
                return EntryType::Folder;
            }
            return S_ISREG(info.st_mode) ? EntryType::File : EntryType::Other;
        }
        default:
            return EntryType::Other;
    }
}

// Sorts by the name as the operator reads it: letter case ignored, in the user's language.
void sortByName(std::vector<FolderItem>& items) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const FolderItem& item : items) {
        // Folded first: the "C" locale's collation would otherwise put all capitals first.
        keys.push_back(collator.sortKey(item.name.toCaseFolded()));
    }
    // The keys stay where they are; only their numbers move.
    std::vector<std::uint32_t> order(items.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byKey = keys[a].compare(keys[b]);
        // Equal keys, such as names that differ only in case, fall back to the raw string order,
        // so the result does not depend on how sort handles ties.
        return byKey != 0 ? byKey < 0 : items[a].name < items[b].name;
    });
    std::vector<FolderItem> sorted;
    sorted.reserve(items.size());
    for (const std::uint32_t i : order) {
        sorted.push_back(std::move(items[i]));
    }
    items = std::move(sorted);
}

}  // namespace

FolderListing listFolder(const QString& path, const std::stop_token& stop) {
    FolderListing listing;
    std::string folder = QFile::encodeName(path).toStdString();
    // Entry names are appended straight to the folder path, so it must end in a slash.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    const DirHandle dir(opendir(folder.c_str()));
    if (!dir) {
        listing.ok = false;
        return listing;
    }
    std::vector<FolderItem> folders;
    std::vector<FolderItem> files;
    while (const dirent* entry = readdir(dir.get())) {
        if (stop.stop_requested()) {
            // Returns with no items; whatever was read so far is dropped.
            return listing;
        }
        const std::string_view name(entry->d_name);
        // Skips hidden entries along with "." and "..", which also start with a dot.
        if (name.empty() || name.front() == '.') {
            continue;
        }
        const EntryType type = typeOf(folder, *entry);
        if (type == EntryType::Folder) {
            folders.push_back({QFile::decodeName(entry->d_name), FolderItem::Kind::Folder,
                               folderHasEntries(folder + entry->d_name)});
        } else if (type == EntryType::File && isShownFile(name)) {
            files.push_back({QFile::decodeName(entry->d_name), FolderItem::Kind::AudioFile, false});
        }
    }
    sortByName(folders);
    sortByName(files);
    listing.items = std::move(folders);
    listing.items.reserve(listing.items.size() + files.size());
    // Folders come first, then files; the two groups are never sorted together.
    std::move(files.begin(), files.end(), std::back_inserter(listing.items));
    return listing;
}

FolderLister::FolderLister(Done done)
    : done_(std::move(done)), thread_([this](const std::stop_token& stop) { run(stop); }) {}

FolderLister::~FolderLister() = default;

void FolderLister::request(std::uint64_t ticket, const QString& path) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.emplace_back(ticket, path);
    }
    // Notified after the lock is released, so the woken thread does not block on it straight away.
    wake_.notify_one();
}

void FolderLister::run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        std::pair<std::uint64_t, QString> job;
        {
            std::unique_lock lock(mutex_);
            // The stop-aware wait returns false only when stop comes while the queue is empty,
            // which ends the thread.
            if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto listing = std::make_shared<FolderListing>(listFolder(job.second, stop));
        if (stop.stop_requested()) {
            return;
        }
        // The callback is called on the lister thread, not on the thread that called request.
        done_(job.first, std::move(listing));
    }
}

}  // namespace noctiva::ui
