/*
 * Shows one playlist as a flat Qt table without copying its entries: data() reads each cell from
 * the playlist when the view asks, while rows_ and highlighted_ hold the row count and the
 * highlighted row as the views were last told them. The playlist calls back through rowsChanged,
 * highlightChanged and selectionChanged, which bring those values up to date with Qt's insert,
 * remove and dataChanged notifications and pass the news on as highlightMoved and
 * playlistSelectionChanged. setPlaylist swaps the observer registration inside a model reset.
 * columns_ maps each column to a ListField, and images_ is indexed by each entry's image index.
 */
#include "ui/playlist_model.hpp"

#include <QBrush>
#include <QFont>

namespace noctiva::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractTableModel(parent) {}

// Unregisters so that the playlist never calls back into a model that is gone.
PlaylistModel::~PlaylistModel() {
    if (list_ != nullptr) {
        list_->removeObserver(this);
    }
}

// The old list is detached before list_ is replaced. The row count and highlight are taken from
// the new list inside the reset, so views see matching counts; a null list gives an empty model
// with highlight -1.
void PlaylistModel::setPlaylist(playlists::Playlist* list) {
    beginResetModel();
    if (list_ != nullptr) {
        list_->removeObserver(this);
    }
    list_ = list;
    rows_ = list_ != nullptr ? list_->size() : 0;
    highlighted_ = list_ != nullptr ? list_->highlighted() : -1;
    if (list_ != nullptr) {
        list_->addObserver(this);
    }
    endResetModel();
    // Emitted even when the row did not change.
    emit highlightMoved(highlighted_);
}

// A full reset, since both the number of columns and what each one shows change.
void PlaylistModel::setColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void PlaylistModel::setHighlightColor(const QColor& color) {
    highlightColor_ = color;
    // Only the highlighted row is repainted; emitRowChanged ignores -1.
    emitRowChanged(highlighted_);
}

void PlaylistModel::setImages(std::vector<QIcon> images) {
    images_ = std::move(images);
    // Only column 0 carries images, so the notice covers column 0 of every row. The guard keeps
    // index(-1, 0) from being built on an empty model.
    if (rows_ > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::DecorationRole});
    }
}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets 0 rows, which keeps the table flat.
    return parent.isValid() ? 0 : rows_;
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int column = index.column();
    // The playlist may hold fewer rows than announced while a batched change is still open
    // (a folder add lets the window repaint before the batch ends).
    if (list_ == nullptr || !index.isValid() || !list_->validIndex(row) || row >= rows_ ||
        column < 0 || column >= columnCount()) {
        return {};
    }
    const ListField field = columns_[static_cast<std::size_t>(column)].field;
    // Compared with the list's current highlight, not the cached highlighted_.
    const bool highlighted = row == list_->highlighted();
    switch (role) {
        case Qt::DisplayRole:
            if (field == ListField::Number) {
                return qs(list_->number(row));
            }
            return qs(fieldText(list_->fields(row), field));
        case Qt::ToolTipRole:
            // The full path appears as a tooltip only in the DisplayName column.
            return field == ListField::DisplayName ? qs(list_->fields(row).FileName) : QVariant();
        case Qt::AccessibleTextRole:
            // Column 0 speaks the whole row; every other column speaks its own cell text.
            return column == 0 ? accessibleRowText(row) : data(index, Qt::DisplayRole);
        case Qt::AccessibleDescriptionRole:
            return highlighted ? QStringLiteral("в эфире") : QVariant();
        case Qt::FontRole:
            if (highlighted) {
                // Only the weight is set: the view's own font gives the rest.
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            return highlighted ? QBrush(highlightColor_) : QVariant();
        case Qt::DecorationRole: {
            if (column != 0) {
                return {};
            }
            // An index that is negative, past the end of images_ or names a null icon shows
            // nothing: with icon 3 and two images, no decoration.
            const std::int32_t icon = list_->fields(row).Icon;
            if (icon >= 0 && static_cast<std::size_t>(icon) < images_.size() &&
                !images_[static_cast<std::size_t>(icon)].isNull()) {
                return images_[static_cast<std::size_t>(icon)];
            }
            return {};
        }
        case FileNameRole:
            return qs(list_->fields(row).FileName);
        case HighlightedRole:
            return highlighted;
        case IconIndexRole:
            // The raw index is returned even when it has no image.
            return static_cast<int>(list_->fields(row).Icon);
        default:
            return {};
    }
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // Vertical headers and out-of-range sections go to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return columns_[static_cast<std::size_t>(section)].title;
    }
    return {};
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        // The empty area below the rows accepts drops, so items can be dropped past the last row.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
}

// Example: number "12", name "Song", time "3:45" on the highlighted row give "12. Song, 3:45, в
// эфире"; with an empty number the ". " is left out.
QString PlaylistModel::accessibleRowText(int row) const {
    if (list_ == nullptr || !list_->validIndex(row)) {
        return {};
    }
    const playlists::PlaylistEntry& entry = list_->fields(row);
    QString text = qs(list_->number(row));
    if (!text.isEmpty()) {
        text += QStringLiteral(". ");
    }
    text += qs(entry.DisplayName);
    if (!entry.TimeText.empty()) {
        text += QStringLiteral(", ") + qs(entry.TimeText);
    }
    if (row == list_->highlighted()) {
        text += QStringLiteral(", в эфире");
    }
    return text;
}

void PlaylistModel::rowsChanged(const playlists::Playlist& list) {
    // Where rows came or went is not told: the count is evened out at the end of the list and
    // every row repainted. Unlike a reset this keeps the view's place in the list; the view
    // takes the selection over from the playlist again.
    const int count = list.size();
    // With rows_ 10 and count 13, rows 10..12 are inserted; with count 7, rows 7..9 are removed.
    // rows_ changes between begin and end, so rowCount agrees with each notice.
    if (count > rows_) {
        beginInsertRows(QModelIndex(), rows_, count - 1);
        rows_ = count;
        endInsertRows();
    } else if (count < rows_) {
        beginRemoveRows(QModelIndex(), count, rows_ - 1);
        rows_ = count;
        endRemoveRows();
    }
    if (rows_ > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
    // highlightMoved is raised here only when the row really moved.
    if (highlighted_ != list.highlighted()) {
        highlighted_ = list.highlighted();
        emit highlightMoved(highlighted_);
    }
    emit playlistSelectionChanged();
}

void PlaylistModel::highlightChanged(const playlists::Playlist& list) {
    const int before = highlighted_;
    highlighted_ = list.highlighted();
    // The old row is repainted too, so it loses its bold and colour.
    emitRowChanged(before);
    emitRowChanged(highlighted_);
    emit highlightMoved(highlighted_);
}

void PlaylistModel::selectionChanged(const playlists::Playlist& /*list*/) {
    emit playlistSelectionChanged();
}

void PlaylistModel::emitRowChanged(int row) {
    // Rejects -1 and rows past the announced count.
    if (row >= 0 && row < rows_ && columnCount() > 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

}  // namespace noctiva::ui
