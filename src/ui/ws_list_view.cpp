/*
 * A table view over one playlist through its own model, keeping the playlist's selection and the
 * view's in step and handling the operator's drags itself. A left press on a row with a selection
 * arms a drag. Moving within the list moves the selected block row by row, scrolling at the edges
 * on a timer. Leaving the list, or moving far enough when block moves are off, starts a copy drag
 * of the rows' data. Drops of rows or local files reach dropTarget_ only after the event has
 * returned. The view gives editing shortcuts up to the window.
 */
#include "ui/ws_list_view.hpp"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>

#include "ui/row_mime.hpp"

namespace noctiva::ui {

namespace {

// The time between two rows scrolled while a block is held against an edge of the list.
constexpr int kDragScrollIntervalMs = 100;

// Every row gets the font's height plus four pixels; this is set again when the font changes.
int uniformRowHeight(const QFontMetrics& metrics) {
    return metrics.height() + 4;
}

// The clipboard, undo, redo and select-all keys, and Delete alone or with Ctrl (keypad or not),
// are the keys the view gives up.
bool isEditingShortcut(QKeyEvent* key) {
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
        key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)) {
        return true;
    }
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Delete && (mods == Qt::NoModifier || mods == Qt::ControlModifier);
}

// Only local file URLs count, and a path left empty is dropped. Example: "/music/album/" becomes
// "/music/album", while "/" stays, because the loop always keeps one character.
std::vector<std::string> localPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            QString path = url.toLocalFile();
            // A folder dragged from a file manager may come with a trailing separator.
            while (path.size() > 1 && path.endsWith('/')) {
                path.chop(1);
            }
            if (!path.isEmpty()) {
                paths.push_back(path.toStdString());
            }
        }
    }
    return paths;
}

}  // namespace

TWsListView::TWsListView(QWidget* parent) : QTableView(parent) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // The view starts its own drags; Qt's drag start would fight the block move.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed, uniform rows let rowHeight and rowsPerPage work from the header's default size alone.
    verticalHeader()->setDefaultSectionSize(uniformRowHeight(fontMetrics()));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    dragScroll_.setInterval(kDragScrollIntervalMs);
    connect(&dragScroll_, &QTimer::timeout, this, &TWsListView::dragScrollTick);

    // The selection is mirrored both ways; syncingSelection_ stops each direction from echoing the
    // other.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TWsListView::giveSelectionToPlaylist);
    connect(&model_, &PlaylistModel::playlistSelectionChanged, this,
            &TWsListView::takeSelectionFromPlaylist);
    connect(&model_, &PlaylistModel::highlightMoved, this,
            &TWsListView::updateAccessibleDescription);
    // The current row outlives a model reset: it is saved just before the reset and put back after
    // it, clamped to the new row count.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this,
            &TWsListView::rememberCurrentRow);
    connect(&model_, &QAbstractItemModel::modelReset, this, &TWsListView::restoreCurrentRow);
}

TWsListView::~TWsListView() {
    // The playlist may be gone before the view's children; nothing may be told any more.
    disconnect(selectionModel(), nullptr, this, nullptr);
    model_.setPlaylist(nullptr);
    // The model is a member and goes before the base view; the view must not keep it.
    setModel(nullptr);
}

// The columns go in first and then the list; after that the widths and the playlist's own
// selection are applied to the view.
void TWsListView::setPlaylist(playlists::Playlist* list, std::vector<ListColumn> columns) {
    model_.setColumns(std::move(columns));
    model_.setPlaylist(list);
    applyColumns();
    takeSelectionFromPlaylist();
}

// A width of zero hides a column. A positive width shows it at that width. A negative one shows it
// at its current width.
void TWsListView::applyColumns() {
    const auto& columns = model_.columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const int width = columns[static_cast<std::size_t>(c)].width;
        setColumnHidden(c, width == 0);
        if (width > 0) {
            setColumnWidth(c, width);
        }
    }
}

int TWsListView::rowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

int TWsListView::rowAtPoint(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

// rowAt gives -1 for an empty list or a point below the rows; this clamps the result to row 0.
int TWsListView::topRow() const {
    return std::max(0, rowAt(0));
}

// Only whole rows count, and at least one: a 95-pixel viewport with 20-pixel rows gives 4.
int TWsListView::rowsPerPage() const {
    const int height = rowHeight();
    return height > 0 ? std::max(1, viewport()->height() / height) : 1;
}

void TWsListView::centerRow(int row) {
    if (row >= 0 && row < model_.rowCount()) {
        scrollTo(model_.index(row, 0), QAbstractItemView::PositionAtCenter);
    }
}

void TWsListView::scrollToStart() {
    scrollToTop();
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

// The view's changes are written into the playlist inside one UpdateBatch, deselections first and
// selections after them.
void TWsListView::giveSelectionToPlaylist(const QItemSelection& selected,
                                          const QItemSelection& deselected) {
    playlists::Playlist* list = playlist();
    // Skipped while the view is copying the playlist's selection, so that copy is not written
    // back.
    if (syncingSelection_ || list == nullptr) {
        return;
    }
    syncingSelection_ = true;
    {
        playlists::Playlist::UpdateBatch batch(*list);
        for (const QItemSelectionRange& range : deselected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                list->setSelected(row, false);
            }
        }
        for (const QItemSelectionRange& range : selected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                list->setSelected(row, true);
            }
        }
    }
    syncingSelection_ = false;
}

// Rebuilds the whole view selection from the playlist as ranges of consecutive selected rows
// across all columns, and replaces the old selection in one step.
void TWsListView::takeSelectionFromPlaylist() {
    playlists::Playlist* list = playlist();
    if (syncingSelection_) {
        return;
    }
    syncingSelection_ = true;
    QItemSelection selection;
    const int columns = model_.columnCount();
    // Rows beyond either the model's count or the playlist's are not looked at; with no playlist
    // the selection is simply cleared.
    const int rows = std::min(model_.rowCount(), list != nullptr ? list->size() : 0);
    if (columns > 0) {
        int run = -1;
        // The loop runs one past the last row, which counts as unselected, so a run that reaches
        // the end is closed too. Example: rows 1, 2 and 4 of five selected give the ranges 1..2
        // and 4..4.
        for (int row = 0; row <= rows; ++row) {
            const bool selected = row < rows && list->isSelected(row);
            if (selected && run < 0) {
                run = row;
            } else if (!selected && run >= 0) {
                selection.select(model_.index(run, 0), model_.index(row - 1, columns - 1));
                run = -1;
            }
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
}

void TWsListView::rememberCurrentRow() {
    savedCurrentRow_ = currentIndex().row();
}

void TWsListView::restoreCurrentRow() {
    const int rows = model_.rowCount();
    if (savedCurrentRow_ >= 0 && rows > 0) {
        const int row = std::min(savedCurrentRow_, rows - 1);
        // A saved row past the new end falls back to the last row; NoUpdate moves the current
        // index without touching the selection.
        selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::NoUpdate);
    }
    savedCurrentRow_ = -1;
    // A reset may bring the header's sections back; hidden columns stay hidden.
    const auto& columns = model_.columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        if (columns[static_cast<std::size_t>(c)].width == 0 && !isColumnHidden(c)) {
            setColumnHidden(c, true);
        }
    }
}

// A highlighted value below zero clears the description.
void TWsListView::updateAccessibleDescription(int highlighted) {
    if (highlighted >= 0) {
        setAccessibleDescription(QStringLiteral("В эфире: ") +
                                 model_.accessibleRowText(highlighted));
    } else {
        setAccessibleDescription(QString());
    }
}

// Every press starts from a clean drag state, so nothing from an earlier gesture carries over.
void TWsListView::mousePressEvent(QMouseEvent* event) {
    drag_.active = false;
    drag_.moved = false;
    drag_.pressOnSelected = false;
    drag_.draggedOut = false;
    drag_.pressRow = -1;
    playlists::Playlist* list = playlist();
    if (event->button() != Qt::LeftButton || list == nullptr) {
        QTableView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    drag_.pressPos = pos;
    drag_.pressRow = index.isValid() ? index.row() : -1;
    // Only a plain left press on a selected row, with block moves or dragging out allowed, keeps
    // the selection; every other press goes to the table as usual.
    if (index.isValid() && event->modifiers() == Qt::NoModifier && (dragInsideList_ || dragOut_) &&
        selectionModel()->isRowSelected(index.row(), QModelIndex())) {
        // A press on a selected row keeps the block selected, so that it can be dragged; a click
        // that does not move selects that row alone on release.
        drag_.pressOnSelected = true;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        setFocus(Qt::MouseFocusReason);
    } else {
        QTableView::mousePressEvent(event);
    }
    // A press on any row while something is selected arms the drag, and the anchor starts at the
    // first selected row, which moveBlockTo compares each target with.
    if (index.isValid() && list->selectedCount() > 0) {
        drag_.active = true;
        drag_.anchor = list->firstSelected();
    }
}

void TWsListView::mouseMoveEvent(QMouseEvent* event) {
    if (drag_.draggedOut && (event->buttons() & Qt::LeftButton)) {
        return;  // the press is spent: no range selection from where the rows were taken
    }
    if (!drag_.active || !(event->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The Manhattan distance is measured against the platform's drag distance, so a shaky click
    // does not start a drag out.
    const bool farEnough =
        (pos - drag_.pressPos).manhattanLength() >= QApplication::startDragDistance();
    if (!viewport()->rect().contains(pos)) {
        // Leaving the list with the rows: they are dragged on to another list.
        if (dragOut_ && farEnough) {
            startDragOut();
        }
        return;
    }
    // Inside the list, moving the block comes first; a drag out from inside the list only happens
    // when block moves are off.
    if (dragInsideList_) {
        stepBlockDrag(pos);
    } else if (dragOut_ && farEnough) {
        startDragOut();
    }
}

void TWsListView::stepBlockDrag(const QPoint& viewportPos) {
    // The position is kept for the scroll timer, which reuses it on every tick.
    drag_.lastPos = viewportPos;
    moveBlockTo(rowAtPoint(viewportPos));
    if (dragScrollDirection(viewportPos) == 0) {
        dragScroll_.stop();
    } else if (!dragScroll_.isActive()) {
        // Against the last or first row shown the list scrolls one row now and then one row
        // every 100 ms while the block is held there, carrying the block beyond the page.
        dragScrollTick();
        dragScroll_.start();
    }
}

// Returns false and changes nothing in these cases: there is no playlist, the selection is larger
// than the block-move limit, the target is not a row, or the target is where the block already is.
bool TWsListView::moveBlockTo(int target) {
    playlists::Playlist* list = playlist();
    if (list == nullptr || list->selectedCount() > playlists::Playlist::kMaxBlockMoveRows) {
        return false;
    }
    const int first = list->firstSelected();
    // Comparing with drag_.anchor covers the row the block was last moved to, so holding the mouse
    // on one row moves the block only once.
    if (target < 0 || target == drag_.anchor || first < 0 || target == first) {
        return false;
    }
    const std::vector<int> selected = list->selectedIndices();
    // The span runs from the first selected row to the last, gaps included: rows 3, 4 and 7 give a
    // span of 5. In a list of 10 rows, target 6 is refused because 6 + 5 > 10, while target 5 is
    // allowed.
    const int span = selected.back() - selected.front() + 1;
    if (target + span > list->size()) {
        return false;  // the block would run past the last row
    }
    if (!drag_.moved) {
        // One undo step for the whole drag, taken before its first move.
        list->pushSnapshot();
    }
    if (!list->moveSelectedBlock(target)) {
        return false;
    }
    drag_.anchor = target;
    drag_.moved = true;
    // The keyboard goes on from the block's new place.
    selectionModel()->setCurrentIndex(model_.index(target, 0), QItemSelectionModel::NoUpdate);
    return true;
}

// Scrolling only happens while the mouse is on the anchor row and the bar still has room that way.
// It goes down when that row is the last whole row of the page (for example row 29 or more with
// top 10 and 20 rows per page), and up when it is the top row.
int TWsListView::dragScrollDirection(const QPoint& viewportPos) const {
    const int row = rowAtPoint(viewportPos);
    if (row < 0 || row != drag_.anchor) {
        return 0;
    }
    const int top = topRow();
    const QScrollBar* bar = verticalScrollBar();
    if (row >= top + rowsPerPage() - 1 && bar->value() < bar->maximum()) {
        return 1;
    }
    if (row <= top && bar->value() > bar->minimum()) {
        return -1;
    }
    return 0;
}

void TWsListView::dragScrollTick() {
    const int direction = drag_.active ? dragScrollDirection(drag_.lastPos) : 0;
    if (direction == 0) {
        dragScroll_.stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + direction);
    // The list moved under the mouse: the block follows to the row now under it.
    moveBlockTo(rowAtPoint(drag_.lastPos));
}

// Ends any block move first, sending OnMyEndDrag if rows were moved, and marks the press as spent
// so later moves and the release do nothing more. Then the selected entries are packed in the
// order selectedIndices gives and dragged as a copy.
void TWsListView::startDragOut() {
    playlists::Playlist* list = playlist();
    dragScroll_.stop();
    const bool moved = drag_.moved;
    drag_.active = false;
    drag_.pressOnSelected = false;
    drag_.draggedOut = true;
    if (moved) {
        drag_.moved = false;
        emit OnMyEndDrag();
    }
    if (list == nullptr || list->selectedCount() == 0) {
        return;
    }
    std::vector<playlists::PlaylistEntry> rows;
    for (int index : list->selectedIndices()) {
        rows.push_back(list->entry(index));
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kRowsMimeType, encodeRows(rows));
    // QDrag deletes itself when the drag ends; its parent is this view.
    auto* drag = new QDrag(this);  // NOLINT(cppcoreguidelines-owning-memory)
    drag->setMimeData(mime.release());
    // exec runs its own event loop and returns only when the drag has ended.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TWsListView::mouseReleaseEvent(QMouseEvent* event) {
    dragScroll_.stop();
    // The state is read and then cleared, so a release always leaves the drag idle, whatever path
    // follows.
    const bool moved = drag_.moved;
    const bool pressOnSelected = drag_.pressOnSelected;
    const int pressRow = drag_.pressRow;
    const bool draggedOut = drag_.draggedOut;
    drag_.draggedOut = false;
    drag_.active = false;
    drag_.moved = false;
    drag_.pressOnSelected = false;
    // After a press on a selected row, or after a drag out, the table never sees this release. A
    // plain click that neither moved the block nor left the list narrows the selection to the
    // pressed row.
    if (event->button() == Qt::LeftButton && (pressOnSelected || draggedOut)) {
        if (!moved && !draggedOut && pressRow >= 0 && pressRow < model_.rowCount()) {
            selectionModel()->select(
                model_.index(pressRow, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    } else {
        QTableView::mouseReleaseEvent(event);
    }
    // OnMyEndDrag comes once per block move; startDragOut has already cleared moved when it sent
    // its own.
    if (moved) {
        emit OnMyEndDrag();
    }
}

void TWsListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The table's own handling runs first; the signal comes only for a left double click on a row.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const int row = rowAtPoint(event->position().toPoint());
        if (row >= 0) {
            emit rowDoubleClicked(row);
        }
    }
}

// Rows from another list are taken whenever the drop target agrees; URLs only when at least one of
// them is a local path.
bool TWsListView::acceptableDrop(const QMimeData* mime) const {
    if (mime == nullptr || dropTarget_ == nullptr || playlist() == nullptr ||
        !dropTarget_->acceptsDrops(*this)) {
        return false;
    }
    if (mime->hasFormat(kRowsMimeType)) {
        return true;
    }
    return mime->hasUrls() && !localPaths(mime).empty();
}

void TWsListView::dragEnterEvent(QDragEnterEvent* event) {
    // Drops from this view are refused; its own rows move through the block drag instead.
    if (event->source() != this && acceptableDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TWsListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this && acceptableDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TWsListView::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (event->source() == this || !acceptableDrop(mime)) {
        event->ignore();
        return;
    }
    // A drop below the last row gives -1, and that is the target handed on.
    const int target = rowAtPoint(event->position().toPoint());
    if (target >= 0) {
        selectionModel()->setCurrentIndex(model_.index(target, 0), QItemSelectionModel::NoUpdate);
    }
    setFocus(Qt::OtherFocusReason);
    event->setDropAction(Qt::CopyAction);
    event->accept();

    // The rows are added after the drop has returned: a folder add runs the event loop for its
    // progress, which must not happen inside the drag's own handling.
    if (mime->hasFormat(kRowsMimeType)) {
        std::vector<playlists::PlaylistEntry> rows;
        if (!decodeRows(mime->data(kRowsMimeType), rows) || rows.empty()) {
            return;
        }
        // With QPointer the queued call sees a null source if that list is destroyed before the
        // call runs; a drag from anything but a list view also gives null.
        QPointer<TWsListView> source = qobject_cast<TWsListView*>(event->source());
        QMetaObject::invokeMethod(
            this,
            [this, rows = std::move(rows), target, source] {
                if (dropTarget_ != nullptr) {
                    dropTarget_->dropRows(*this, rows, target, source.data());
                }
            },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, paths = localPaths(mime), target] {
            if (dropTarget_ != nullptr) {
                dropTarget_->dropPaths(*this, paths, target);
            }
        },
        Qt::QueuedConnection);
}

void TWsListView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit focusChanged(true);
}

void TWsListView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    emit focusChanged(false);
}

bool TWsListView::event(QEvent* event) {
    // Ignoring the override while returning true stops the view from claiming these keys, so they
    // reach the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride &&
        isEditingShortcut(static_cast<QKeyEvent*>(event))) {
        // Left to the window's actions, which edit through the playlist.
        event->ignore();
        return true;
    }
    return QTableView::event(event);
}

void TWsListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The row height is recomputed from the new font before the table handles the change.
        verticalHeader()->setDefaultSectionSize(uniformRowHeight(fontMetrics()));
    }
    QTableView::changeEvent(event);
}

}  // namespace noctiva::ui
