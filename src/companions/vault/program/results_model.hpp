#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// The answer of a search as the window shows it: one row per file, dragged out as file URLs
// (text/uri-list), which the player's lists and the desktop take.
class ResultsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Artist, Title, Album, Year, Genre, Comment, Time, Path, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setResults(std::vector<TrackRecord> results);
    const TrackRecord* record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

  private:
    std::vector<TrackRecord> results_;
};

}  // namespace noctiva::companions::vault
