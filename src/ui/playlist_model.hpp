#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <vector>

#include "playlists/playlist.hpp"
#include "ui/list_columns.hpp"

namespace noctiva::ui {

// A table model over one playlist. It keeps no rows of its own: data() reads the playlist's rows
// as the view paints them, so a list of thousands of entries costs nothing until it is shown.
// The playlist reports its changes (batched updates arrive once), and the model turns them into
// Qt's notifications. The playlist must outlive the model, or be detached with setPlaylist.
class PlaylistModel : public QAbstractTableModel, private playlists::PlaylistObserver {
    Q_OBJECT
  public:
    // Roles beyond Qt's own.
    enum Role {
        FileNameRole = Qt::UserRole + 1,  // QString: the entry's full path
        HighlightedRole,                  // bool: the row is the highlighted (on-air) row
        IconIndexRole,                    // int: the entry's image index
    };

    explicit PlaylistModel(QObject* parent = nullptr);
    ~PlaylistModel() override;
    PlaylistModel(const PlaylistModel&) = delete;
    PlaylistModel& operator=(const PlaylistModel&) = delete;

    void setPlaylist(playlists::Playlist* list);
    playlists::Playlist* playlist() const { return list_; }
    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& columns() const { return columns_; }
    // The text colour of the highlighted row (it is painted bold in it).
    void setHighlightColor(const QColor& color);
    QColor highlightColor() const { return highlightColor_; }
    // Images by the entries' image index (Master shows them; an index without image shows none).
    void setImages(std::vector<QIcon> images);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // What a screen reader says for a row: number, name and time, and that it is on air.
    QString accessibleRowText(int row) const;

  signals:
    // The highlighted row changed (-1 for none).
    void highlightMoved(int row);
    // The playlist's own selection changed; the view takes it over.
    void playlistSelectionChanged();

  private:
    void rowsChanged(const playlists::Playlist& list) override;
    void highlightChanged(const playlists::Playlist& list) override;
    void selectionChanged(const playlists::Playlist& list) override;
    void emitRowChanged(int row);

    playlists::Playlist* list_ = nullptr;
    std::vector<ListColumn> columns_;
    std::vector<QIcon> images_;
    QColor highlightColor_ = Qt::black;
    int rows_ = 0;
    int highlighted_ = -1;
};

}  // namespace noctiva::ui
