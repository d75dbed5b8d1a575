#pragma once

#include <QColor>
#include <QIcon>
#include <QTableView>
#include <QTimer>
#include <vector>

#include "playlists/playlist.hpp"
#include "ui/list_columns.hpp"
#include "ui/list_drop_target.hpp"
#include "ui/playlist_model.hpp"

namespace noctiva::ui {

// The MIME type of rows dragged from one list to another (inside this program only).
inline constexpr const char* kRowsMimeType = "application/x-noctiva-playlist-rows";

// The list of the program's playlists (Master, Slave, the scratch list, the search results): a
// table view over a PlaylistModel. It shows the rows of one playlist with the highlighted
// (on-air) row bold in its colour, keeps the view's selection and the playlist's selection the
// same, moves a block of selected rows while the operator drags it inside the list, drags rows
// out to another list, and takes drops of rows, of files and folders from the desktop's file
// manager and of the folder tree (text/uri-list), handing them to its drop target.
//
// Editing (cut, copy, paste, delete, undo) is the playlist's own: the window's actions call it.
// The view takes no editing keys for itself, so the window's shortcuts reach the actions.
class TWsListView : public QTableView {
    Q_OBJECT
  public:
    explicit TWsListView(QWidget* parent = nullptr);
    ~TWsListView() override;
    TWsListView(const TWsListView&) = delete;
    TWsListView& operator=(const TWsListView&) = delete;

    // The list shown and its columns. The playlist must outlive the view, or be replaced first.
    void setPlaylist(playlists::Playlist* list, std::vector<ListColumn> columns);
    playlists::Playlist* playlist() const { return model_.playlist(); }
    PlaylistModel& listModel() { return model_; }
    const PlaylistModel& listModel() const { return model_; }

    // Moving rows by dragging them inside the list (on for Master and Slave, off for the search
    // results, which are only dragged out).
    void setDragInsideList(bool on) { dragInsideList_ = on; }
    bool dragInsideList() const { return dragInsideList_; }
    // Whether rows may be dragged out of this list into another one.
    void setDragOut(bool on) { dragOut_ = on; }
    bool dragOut() const { return dragOut_; }

    // The text colour of the highlighted row.
    void setHighlightColor(const QColor& color) { model_.setHighlightColor(color); }
    QColor highlightColor() const { return model_.highlightColor(); }
    void setImages(std::vector<QIcon> images) { model_.setImages(std::move(images)); }

    // Who carries out drops; none means drops are refused. Not owned.
    void setDropTarget(ListDropTarget* target) { dropTarget_ = target; }
    ListDropTarget* dropTarget() const { return dropTarget_; }

    // The height of every row, in pixels (all rows are the same height).
    int rowHeight() const;
    // The row under a point of the viewport, -1 for none.
    int rowAtPoint(const QPoint& viewportPos) const;
    // The first row shown and the number of whole rows a page shows.
    int topRow() const;
    int rowsPerPage() const;
    // Scrolls so that `row` stands in the middle of the list (the "centre the playlist" view).
    void centerRow(int row);
    // Scrolls to the first row and the first column (after a font change).
    void scrollToStart();

  signals:
    // A drag inside the list moved rows (the window renumbers the list).
    void OnMyEndDrag();
    // A row was double-clicked.
    void rowDoubleClicked(int row);
    // The list gained or lost the keyboard focus (the editing actions depend on it).
    void focusChanged(bool focused);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void takeSelectionFromPlaylist();
    void giveSelectionToPlaylist(const QItemSelection& selected, const QItemSelection& deselected);
    void updateAccessibleDescription(int highlighted);
    void stepBlockDrag(const QPoint& viewportPos);
    bool moveBlockTo(int target);
    int dragScrollDirection(const QPoint& viewportPos) const;
    void dragScrollTick();
    void endBlockDrag();
    void startDragOut();
    bool acceptableDrop(const QMimeData* mime) const;
    void applyColumns();
    void rememberCurrentRow();
    void restoreCurrentRow();

    PlaylistModel model_;
    bool dragInsideList_ = false;
    bool dragOut_ = true;
    ListDropTarget* dropTarget_ = nullptr;
    bool syncingSelection_ = false;
    int savedCurrentRow_ = -1;

    // A drag of selected rows inside the list.
    struct BlockDrag {
        bool active = false;
        bool moved = false;
        bool pressOnSelected = false;
        bool draggedOut = false;  // the rows went out of the list during this press
        int anchor = -1;
        int pressRow = -1;
        QPoint pressPos;
        QPoint lastPos;
    } drag_;
    // Scrolls the list under a block held against its first or last row shown.
    QTimer dragScroll_;
};

}  // namespace noctiva::ui
