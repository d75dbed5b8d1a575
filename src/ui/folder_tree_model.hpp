#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/folder_lister.hpp"
#include "ui/volumes.hpp"

namespace noctiva::ui {

// The folder tree's items: the desktop node holding the volumes (home folder, "/", mounted
// media), their folders and the playable files in them. A folder is read only when it is
// expanded (`listFolder`), on the lister's thread, and its rows arrive in batches so that a
// folder of tens of thousands of files never freezes the window; collapsing forgets its rows.
class FolderTreeModel final : public QAbstractItemModel {
    Q_OBJECT

  public:
    enum class Kind : std::uint8_t { Desktop, Volume, Folder, AudioFile };
    enum Role { PathRole = Qt::UserRole + 1, KindRole, ListedRole };

    explicit FolderTreeModel(std::vector<Volume> volumes, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    QModelIndex desktopIndex() const;
    QString pathOf(const QModelIndex& index) const;
    Kind kindOf(const QModelIndex& index) const;
    // The root of the volume the item lies on ("/media/usb", "/"); empty for the desktop.
    QString volumeRootOf(const QModelIndex& index) const;
    // Read and fully shown (false while its rows are still on their way).
    bool isListed(const QModelIndex& index) const;

    // Starts reading a folder or volume that has not been read; nothing for other items.
    void listFolder(const QModelIndex& index);
    // Drops the rows below `index`; its folder is read again when next expanded.
    void forget(const QModelIndex& index);
    // Shown with the open-folder icon (expanded or current).
    void setOpen(const QModelIndex& index, bool open);

    // Rows added at once when a listing arrives, then per turn of the event loop.
    void setBatchSizes(int first, int later);

  signals:
    // All rows of `parent` are in (possibly none).
    void listed(const QModelIndex& parent);
    // `parent` could not be read; it stays without rows.
    void listingFailed(const QModelIndex& parent);

  private:
    struct Node;
    enum class State : std::uint8_t { Unlisted, Listing, Listed };

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    QString pathOf(const Node* node) const;
    void dropTickets(Node* node);
    void onListing(std::uint64_t ticket, const std::shared_ptr<FolderListing>& listing);
    // Moves up to `count` waiting items of `node` into the model; true when none are left.
    bool insertBatch(Node* node, int count);
    void feedNextBatch();
    void finishListing(Node* node);
    QIcon iconFor(const Node* node) const;

    std::unique_ptr<Node> desktop_;
    std::unordered_map<std::uint64_t, Node*> listing_;
    std::deque<std::uint64_t> feeding_;
    std::uint64_t nextTicket_ = 1;
    int firstBatch_ = 500;
    int laterBatch_ = 2000;
    QTimer feeder_;
    mutable QHash<QString, QIcon> iconByExtension_;
    std::unique_ptr<FolderLister> lister_;
};

}  // namespace noctiva::ui
