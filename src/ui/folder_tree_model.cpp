/*
 * Serves the folder tree to Qt views as a tree of Node objects, each owned by its parent, with one
 * desktop node on top and the volumes under it; every index carries its Node pointer. Expanding a
 * volume or folder (listFolder) gives it a new ticket, records ticket → node in listing_ and hands
 * the path to the FolderLister, whose callback is queued back onto the model's thread as
 * onListing. onListing keeps the read items in the node's waiting list and inserts a first batch.
 * The zero-interval feeder_ timer inserts the rest one batch per timeout until finishListing marks
 * the node Listed and emits listed. forget and dropTickets take tickets out of listing_, so a
 * listing or batch that comes later finds nothing and is dropped.
 */
#include "ui/folder_tree_model.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cerrno>

namespace noctiva::ui {

// One item of the tree. In this file children are only appended or cleared as a whole, so `row`,
// set when a node is appended, stays its index in parent->children.
struct FolderTreeModel::Node {
    Node* parent = nullptr;
    int row = 0;
    Kind kind = Kind::Folder;
    QString name;
    QString root;  // volumes: the folder they start at
    VolumeType volumeType = VolumeType::Unknown;
    // What hasChildren answers while Unlisted: true for volumes, the lister's
    // FolderItem::hasChildren for folders, and set again to true when a listed folder is
    // forgotten.
    bool hasChildrenHint = false;
    bool open = false;
    // Unlisted until listFolder, Listing while the worker reads or batches are fed, Listed after
    // finishListing or a failed read; audio files start Listed.
    State state = State::Unlisted;
    // Key into listing_ while a read or feed is pending; 0 means none, which is why nextTicket_
    // starts at 1.
    std::uint64_t ticket = 0;
    std::vector<std::unique_ptr<Node>> children;
    // Read but not yet shown: the rows still to be inserted, from `nextWaiting` on.
    std::vector<FolderItem> waiting;
    std::size_t nextWaiting = 0;
};

namespace {

// Avoids a doubled slash at a root: joinPath("/", "music") gives "/music", joinPath("/media/usb",
// "a.mp3") gives "/media/usb/a.mp3".
QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Accepts only a name that stays a single entry of the same folder: not empty, not "." or "..", no
// slash (which would move the item) and no NUL, which would cut the encoded name short.
bool validNewName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains('/') && !name.contains(QChar(0));
}

// Renames without ever replacing an existing file or folder of the new name: a slip of the
// keyboard must not destroy a track.
bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // With RENAME_NOREPLACE the kernel refuses an existing target with EEXIST, so the check and
    // the rename happen as one step.
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    // EINVAL comes from file systems that do not support the flag and ENOSYS where the call is
    // missing; any other error, EEXIST included, is a real failure.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without the exclusive rename: check first.
    if (QFile::exists(to)) {
        return false;
    }
    // std::rename replaces an existing target, so here only the exists check above keeps the
    // no-replace rule.
    return std::rename(source.constData(), target.constData()) == 0;
}

// The icon theme's icon of that name, or the style's standard icon when the theme has none.
QIcon themed(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

}  // namespace

// Volumes become the desktop's rows in the order given, each with the hint set so it shows an
// expand arrow before it is read. The desktop starts Listed, so its rows come straight from its
// children.
FolderTreeModel::FolderTreeModel(std::vector<Volume> volumes, QObject* parent)
    : QAbstractItemModel(parent), desktop_(std::make_unique<Node>()) {
    desktop_->kind = Kind::Desktop;
    desktop_->name = QStringLiteral("Рабочий стол");
    desktop_->state = State::Listed;
    for (Volume& volume : volumes) {
        auto node = std::make_unique<Node>();
        node->parent = desktop_.get();
        node->row = static_cast<int>(desktop_->children.size());
        node->kind = Kind::Volume;
        node->name = std::move(volume.name);
        node->root = std::move(volume.root);
        node->volumeType = volume.type;
        node->hasChildrenHint = true;
        desktop_->children.push_back(std::move(node));
    }
    // A zero interval fires once per pass of the event loop, after pending events, which is what
    // spreads the batches out.
    feeder_.setInterval(0);
    connect(&feeder_, &QTimer::timeout, this, &FolderTreeModel::feedNextBatch);
    // The listing is moved into the queued lambda, so the shared FolderListing stays alive until
    // onListing runs.
    lister_ = std::make_unique<FolderLister>(
        [this](std::uint64_t ticket, std::shared_ptr<FolderListing> listing) {
            // Back on the window's thread; dropped by Qt if the model is gone by then.
            QMetaObject::invokeMethod(
                this, [this, ticket, listing = std::move(listing)] { onListing(ticket, listing); },
                Qt::QueuedConnection);
        });
}

FolderTreeModel::~FolderTreeModel() {
    // The worker may be reading a folder: stop it before the nodes it reports to go away.
    lister_.reset();
}

// Valid indexes of this model come from indexOf, so the internal pointer is a Node of this tree;
// the invalid root index gives null.
FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::indexOf(const Node* node) const {
    if (node == nullptr) {
        return {};
    }
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

// The invisible root has one row, the desktop; below it, rows map one to one onto children.
QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row == 0 ? indexOf(desktop_.get()) : QModelIndex();
    }
    const Node* node = nodeOf(parent);
    if (node == nullptr || row >= static_cast<int>(node->children.size())) {
        return {};
    }
    return indexOf(node->children[static_cast<std::size_t>(row)].get());
}

// The desktop's parent pointer is null, which indexOf turns into the invalid root index.
QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    return node == nullptr ? QModelIndex() : indexOf(node->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return 1;
    }
    const Node* node = nodeOf(parent);
    return parent.column() == 0 ? static_cast<int>(node->children.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

// Lets the view draw an expand arrow before a folder is read: Unlisted answers from the hint,
// Listing says yes so the arrow stays while rows arrive, Listed answers from the real children, so
// an empty or unreadable folder loses its arrow.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return true;
    }
    const Node* node = nodeOf(parent);
    switch (node->state) {
        case State::Unlisted:
            return node->hasChildrenHint;
        case State::Listing:
            return true;
        case State::Listed:
            return !node->children.empty();
    }
    return false;
}

// Icons are cached in iconByExtension_, under keys starting with ':' for the fixed kinds and under
// the lower-cased extension for audio files; `make` runs only on a miss.
QIcon FolderTreeModel::iconFor(const Node* node) const {
    const auto cached = [this](const QString& key, const auto& make) {
        auto found = iconByExtension_.constFind(key);
        if (found == iconByExtension_.constEnd()) {
            found = iconByExtension_.insert(key, make());
        }
        return *found;
    };
    switch (node->kind) {
        case Kind::Desktop:
            return cached(QStringLiteral(":desktop"),
                          [] { return themed("user-desktop", QStyle::SP_DesktopIcon); });
        case Kind::Volume:
            switch (node->volumeType) {
                case VolumeType::Home:
                    return cached(QStringLiteral(":home"),
                                  [] { return themed("user-home", QStyle::SP_DirHomeIcon); });
                case VolumeType::Removable:
                    return cached(QStringLiteral(":removable"), [] {
                        return themed("drive-removable-media", QStyle::SP_DriveFDIcon);
                    });
                case VolumeType::CdRom:
                    return cached(QStringLiteral(":cd"),
                                  [] { return themed("media-optical", QStyle::SP_DriveCDIcon); });
                case VolumeType::Network:
                    return cached(QStringLiteral(":network"),
                                  [] { return themed("folder-remote", QStyle::SP_DriveNetIcon); });
                default:
                    return cached(QStringLiteral(":disk"),
                                  [] { return themed("drive-harddisk", QStyle::SP_DriveHDIcon); });
            }
        case Kind::Folder:
            if (node->open) {
                return cached(QStringLiteral(":open"),
                              [] { return themed("folder-open", QStyle::SP_DirOpenIcon); });
            }
            return cached(QStringLiteral(":folder"),
                          [] { return themed("folder", QStyle::SP_DirClosedIcon); });
        case Kind::AudioFile:
            break;
    }
    // "line.in" is matched regardless of case and tries the line-input theme icon, then the
    // microphone one, then the style's volume icon.
    if (node->name.compare(QLatin1String("line.in"), Qt::CaseInsensitive) == 0) {
        return cached(QStringLiteral(":line.in"), [] {
            return QIcon::fromTheme(QStringLiteral("audio-input-line"),
                                    themed("audio-input-microphone", QStyle::SP_MediaVolume));
        });
    }
    // One look-up per extension: a folder of thousands of tracks shares a handful of icons.
    const QString extension = node->name.section('.', -1).toLower();
    // section('.', -1) takes the text after the last dot, so "Track.Mp3" shares the "mp3" entry.
    // The MIME type is found from the extension alone, without opening the file; its own icon is
    // tried, then its generic one, then audio-x-generic.
    return cached(extension, [&node] {
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(node->name, QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(),
                                                 themed("audio-x-generic", QStyle::SP_FileIcon)));
    });
}

// Returns nothing for the invalid root; a volume's tooltip is its drive type text and root on two
// lines, other items show their full path, and the desktop's path is empty.
QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = nodeOf(index);
    if (node == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return node->name;
        case Qt::DecorationRole:
            return iconFor(node);
        case Qt::ToolTipRole:
            if (node->kind == Kind::Volume) {
                return driveTypeText(node->volumeType) + '\n' + node->root;
            }
            return pathOf(node);
        case PathRole:
            return pathOf(node);
        case KindRole:
            return static_cast<int>(node->kind);
        case ListedRole:
            // False while batches are still going in, so a caller can tell a partly shown folder
            // from a complete one.
            return node->state == State::Listed;
        default:
            return {};
    }
}

// Renames on disk first and changes the node only if that succeeded. Because pathOf builds paths
// from the names up the tree, everything below a renamed folder follows without further change.
// The same name counts as success without touching the disk.
bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Node* node = nodeOf(index);
    if (node == nullptr || role != Qt::EditRole ||
        (node->kind != Kind::Folder && node->kind != Kind::AudioFile)) {
        return false;
    }
    const QString name = value.toString();
    if (name == node->name) {
        return true;
    }
    // A name the file system cannot take, or one already in use, keeps the old name.
    if (!validNewName(name) ||
        !renameNoReplace(pathOf(node), joinPath(pathOf(node->parent), name))) {
        return false;
    }
    node->name = name;
    emit dataChanged(index, index);
    return true;
}

// Everything except the desktop can be dragged; only folders and audio files are editable,
// matching setData; ItemNeverHasChildren spares the view asking files for children.
Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    if (node == nullptr) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->kind != Kind::Desktop) {
        flags |= Qt::ItemIsDragEnabled;
    }
    if (node->kind == Kind::Folder || node->kind == Kind::AudioFile) {
        flags |= Qt::ItemIsEditable;
    }
    if (node->kind == Kind::AudioFile) {
        flags |= Qt::ItemNeverHasChildren;
    }
    return flags;
}

QStringList FolderTreeModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

// Builds a text/uri-list of local file URLs, the desktop left out and each item once even if
// several of its indexes are given; with nothing left it returns null.
QMimeData* FolderTreeModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        const Node* node = nodeOf(index);
        if (node != nullptr && node->kind != Kind::Desktop) {
            const QUrl url = QUrl::fromLocalFile(pathOf(node));
            if (!urls.contains(url)) {
                urls.push_back(url);
            }
        }
    }
    if (urls.isEmpty()) {
        return nullptr;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime.release();  // the view's drag takes it over
}

// Drags only copy, so dropping elsewhere leaves the items where they are.
Qt::DropActions FolderTreeModel::supportedDragActions() const {
    return Qt::CopyAction;
}

QModelIndex FolderTreeModel::desktopIndex() const {
    return indexOf(desktop_.get());
}

// Recurses up to the volume: its root plus each name on the way down, e.g. root "/media/usb",
// folder "Music", file "a.mp3" gives "/media/usb/Music/a.mp3".
QString FolderTreeModel::pathOf(const Node* node) const {
    switch (node->kind) {
        case Kind::Desktop:
            return {};
        case Kind::Volume:
            return node->root;
        default:
            return joinPath(pathOf(node->parent), node->name);
    }
}

QString FolderTreeModel::pathOf(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node == nullptr ? QString() : pathOf(node);
}

// An invalid index reports Desktop, the same as the top item.
FolderTreeModel::Kind FolderTreeModel::kindOf(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node == nullptr ? Kind::Desktop : node->kind;
}

QString FolderTreeModel::volumeRootOf(const QModelIndex& index) const {
    for (const Node* node = nodeOf(index); node != nullptr; node = node->parent) {
        if (node->kind == Kind::Volume) {
            return node->root;
        }
    }
    return {};
}

bool FolderTreeModel::isListed(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node != nullptr && node->state == State::Listed;
}

// Only an Unlisted volume or folder starts a read, so expanding again while Listing or Listed does
// nothing. Tickets only grow, so a reply for a node that was forgotten and read again cannot match
// the newer request.
void FolderTreeModel::listFolder(const QModelIndex& index) {
    Node* node = nodeOf(index);
    if (node == nullptr || (node->kind != Kind::Volume && node->kind != Kind::Folder) ||
        node->state != State::Unlisted) {
        return;
    }
    node->state = State::Listing;
    node->ticket = nextTicket_++;
    listing_[node->ticket] = node;
    lister_->request(node->ticket, pathOf(node));
}

// Removes the node and every descendant from listing_, so listings still being read or fed for any
// of them are ignored when they arrive.
void FolderTreeModel::dropTickets(Node* node) {
    if (node->ticket != 0) {
        listing_.erase(node->ticket);
        node->ticket = 0;
    }
    for (const auto& child : node->children) {
        dropTickets(child.get());
    }
}

// Tickets go first, then all child rows in one remove; the node returns to Unlisted so the next
// listFolder reads it again. A ticket left in feeding_ is skipped by feedNextBatch once it is out
// of listing_.
void FolderTreeModel::forget(const QModelIndex& index) {
    Node* node = nodeOf(index);
    if (node == nullptr || node->kind == Kind::Desktop || node->kind == Kind::AudioFile) {
        return;
    }
    dropTickets(node);
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    // shrink_to_fit gives back the memory a large folder's item list held.
    node->waiting.clear();
    node->waiting.shrink_to_fit();
    node->nextWaiting = 0;
    if (node->state == State::Listed) {
        // Something was there when it was read; whether there still is shows on the next expand.
        node->hasChildrenHint = true;
    }
    node->state = State::Unlisted;
    node->open = false;
    emit dataChanged(index, index);
}

// Only folders switch icons; the DecorationRole hint lets views repaint just the icon.
void FolderTreeModel::setOpen(const QModelIndex& index, bool open) {
    Node* node = nodeOf(index);
    if (node != nullptr && node->kind == Kind::Folder && node->open != open) {
        node->open = open;
        emit dataChanged(index, index, {Qt::DecorationRole});
    }
}

// Sizes below 1 become 1, so each batch moves at least one item and feeding ends.
void FolderTreeModel::setBatchSizes(int first, int later) {
    firstBatch_ = std::max(1, first);
    laterBatch_ = std::max(1, later);
}

// A ticket no longer in listing_ means the node was forgotten meanwhile and may be deleted, so the
// pointer is not touched.
void FolderTreeModel::onListing(std::uint64_t ticket,
                                const std::shared_ptr<FolderListing>& listing) {
    const auto found = listing_.find(ticket);
    if (found == listing_.end()) {
        return;  // collapsed or refreshed meanwhile
    }
    Node* node = found->second;
    // An unreadable folder becomes Listed with no rows, so its expand arrow goes; listed fires as
    // well, so whoever waits for it is not left waiting.
    if (!listing->ok) {
        listing_.erase(found);
        node->ticket = 0;
        node->state = State::Listed;
        const QModelIndex index = indexOf(node);
        emit dataChanged(index, index);
        emit listingFailed(index);
        emit listed(index);
        return;
    }
    // With 120 items and firstBatch_ 500 the folder finishes here; with 4,500 items 500 go in now
    // and the rest in two timer turns of 2,000.
    node->waiting = std::move(listing->items);
    node->nextWaiting = 0;
    if (insertBatch(node, firstBatch_)) {
        finishListing(node);
    } else {
        // The ticket rather than the node is queued, so a node forgotten before its turn is
        // recognised and skipped.
        feeding_.push_back(ticket);
        feeder_.start();
    }
}

// Appends the next items after the existing children in one insertion, so rows already shown keep
// their numbers; names are moved out of waiting, which is why only entries from nextWaiting on
// still hold data.
bool FolderTreeModel::insertBatch(Node* node, int count) {
    const std::size_t left = node->waiting.size() - node->nextWaiting;
    const std::size_t take = std::min(left, static_cast<std::size_t>(count));
    if (take > 0) {
        const int first = static_cast<int>(node->children.size());
        beginInsertRows(indexOf(node), first, first + static_cast<int>(take) - 1);
        node->children.reserve(node->children.size() + take);
        for (std::size_t i = 0; i < take; ++i) {
            FolderItem& item = node->waiting[node->nextWaiting + i];
            auto child = std::make_unique<Node>();
            child->parent = node;
            child->row = static_cast<int>(node->children.size());
            child->kind = item.kind == FolderItem::Kind::Folder ? Kind::Folder : Kind::AudioFile;
            child->name = std::move(item.name);
            child->hasChildrenHint = item.hasChildren;
            // Audio files start Listed, so hasChildren answers from their empty children list.
            child->state = child->kind == Kind::AudioFile ? State::Listed : State::Unlisted;
            node->children.push_back(std::move(child));
        }
        node->nextWaiting += take;
        endInsertRows();
    }
    // An empty listing inserts nothing and reports done at once.
    return node->nextWaiting == node->waiting.size();
}

// Serves the queue in order: stale tickets at the front are dropped, and only the front node gets
// a batch per timeout, so the next folder waits until the current one is finished.
void FolderTreeModel::feedNextBatch() {
    while (!feeding_.empty()) {
        const auto found = listing_.find(feeding_.front());
        if (found == listing_.end()) {
            feeding_.pop_front();
            continue;
        }
        Node* node = found->second;
        if (insertBatch(node, laterBatch_)) {
            feeding_.pop_front();
            finishListing(node);
        }
        // One batch a turn, so that painting and input run in between.
        break;
    }
    // Stopping the idle timer keeps it from firing on every loop pass with nothing to do.
    if (feeding_.empty()) {
        feeder_.stop();
    }
}

// Clears the ticket so later replies are ignored, frees the waiting list, and emits dataChanged
// (ListedRole changes) before listed. An empty volume goes back to Unlisted, so the next
// listFolder reads it again.
void FolderTreeModel::finishListing(Node* node) {
    listing_.erase(node->ticket);
    node->ticket = 0;
    node->waiting.clear();
    node->waiting.shrink_to_fit();
    node->nextWaiting = 0;
    // An empty volume keeps its expand button: the medium may be put in later.
    node->state =
        node->kind == Kind::Volume && node->children.empty() ? State::Unlisted : State::Listed;
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
    emit listed(index);
}

}  // namespace noctiva::ui
