/*
 * Holds one search's records as a table of rows in the columns of the Column enum. setResults
 * replaces the whole set with a model reset, and record() gives a row's record or null outside the
 * range. data and headerData render the rows as text. Rows are selectable and draggable, and a
 * drag packs the selected rows' paths as local file URLs for copying.
 */
#include "companions/vault/program/results_model.hpp"

#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <set>

#include "media/time_format.hpp"

namespace noctiva::companions::vault {

void ResultsModel::setResults(std::vector<TrackRecord> results) {
    beginResetModel();
    results_ = std::move(results);
    endResetModel();
}

// A bounds-checked lookup shared by data, mimeData and the window. A negative or past-the-end row
// gives null; with 5 results, row 5 gives null.
const TrackRecord* ResultsModel::record(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= results_.size()) {
        return nullptr;
    }
    return &results_[static_cast<std::size_t>(row)];
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    const TrackRecord* r = record(index.row());
    // Tooltips get the same text as the cell, so a cut-off path or comment can be read in full;
    // every other role gives an empty variant.
    if (r == nullptr || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    switch (index.column()) {
        case Artist:
            return QString::fromStdString(r->artist);
        case Title:
            return QString::fromStdString(r->title);
        case Album:
            return QString::fromStdString(r->album);
        case Year:
            return QString::fromStdString(r->year);
        case Genre:
            return QString::fromStdString(r->genre);
        case Comment:
            return QString::fromStdString(r->comment);
        case Time:
            // durationMs is 64-bit and may be negative or very large. It is clamped into the
            // uint32 range before formatting, so -5 becomes 0 and 5000000000 becomes 4294967295.
            return QString::fromStdString(media::FormatDuration(static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(r->durationMs, 0, 4294967295LL))));
        case Path:
            return QString::fromStdString(r->path);
        default:
            return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Indexed by Column, so the order of these labels must follow the enum's order.
    static const char* const kHeaders[ColumnCount] = {
        "Исполнитель", "Название", "Альбом", "Год", "Жанр", "Комментарий", "Время", "Файл"};
    if (section < 0 || section >= ColumnCount) {
        return {};
    }
    return QString::fromUtf8(kHeaders[section]);
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ResultsModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* ResultsModel::mimeData(const QModelIndexList& indexes) const {
    // A selected row arrives once per column: each file goes once, in the order shown.
    std::set<int> rows;
    for (const QModelIndex& index : indexes) {
        if (record(index.row()) != nullptr) {
            rows.insert(index.row());
        }
    }
    QList<QUrl> urls;
    // std::set yields rows in ascending order, so the URLs follow the table's order whatever order
    // the selection arrived in.
    for (int row : rows) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(record(row)->path)));
    }
    auto* mime = new QMimeData;  // Qt's drag takes ownership
    mime->setUrls(urls);
    return mime;
}

Qt::DropActions ResultsModel::supportedDragActions() const {
    // Copy only: dragging never moves a row out of the results.
    return Qt::CopyAction;
}

}  // namespace noctiva::companions::vault
