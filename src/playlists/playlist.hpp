#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/user_messages.hpp"
#include "playlists/playlist_entry.hpp"
#include "playlists/row_clipboard.hpp"
#include "playlists/undo_snapshots.hpp"

namespace noctiva::playlists {

class Playlist;

// Told what changed in a list. Inside a batched update the calls wait until the batch ends and
// each kind of change is reported once.
class PlaylistObserver {
  public:
    virtual ~PlaylistObserver() = default;
    // Rows were added, removed, moved, replaced or renumbered: the item count and texts.
    virtual void rowsChanged(const Playlist& /*list*/) {}
    // The highlighted (on-air) row moved to another index or was lost.
    virtual void highlightChanged(const Playlist& /*list*/) {}
    virtual void selectionChanged(const Playlist& /*list*/) {}
};

// One list of the program (Master, Slave, the scratch list): its rows, the highlighted row, the
// selection, ten undo snapshots and the block move of selected rows. The view paints from it and
// turns mouse and keys into its calls. Indices are ints, -1 meaning "none".
class Playlist {
  public:
    // A block move of more selected rows than this does nothing.
    static constexpr int kMaxBlockMoveRows = 100;

    // `clipboard` is the one clipboard of the program; it must outlive the list.
    explicit Playlist(RowClipboard& clipboard);
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    // Rows.
    int size() const { return static_cast<int>(slots_.size()); }
    bool empty() const { return slots_.empty(); }
    bool validIndex(int index) const { return index >= 0 && index < size(); }
    // The row's entry with its current number.
    PlaylistEntry entry(int index) const;
    const std::string& number(int index) const { return slot(index).number; }
    // The row's stored fields; its Number is the one it was inserted with, see number().
    const PlaylistEntry& fields(int index) const { return slot(index).row->entry; }
    std::vector<PlaylistEntry> entries() const;
    // The identity of the row at `index`: it stays with the row while it moves or is refreshed.
    std::uint64_t rowId(int index) const { return slot(index).row->id; }
    // Where the row with that identity stands now; -1 when it is no longer in the list.
    int indexOfRow(std::uint64_t id) const;

    // Appends a row; returns its index.
    int appendRow(PlaylistEntry entry);
    // Inserts a row at `index` (clamped to 0..size()); a highlighted row at or after it moves
    // down with it.
    void insertRow(int index, PlaylistEntry entry);
    // Inserts the rows in their order starting at `index`, as one change.
    void insertRows(int index, std::vector<PlaylistEntry> entries);
    // Deletes one row; the highlight stays on its row, or is lost when that row is deleted.
    void deleteRow(int index);
    // Removes every row; nothing is highlighted afterwards. No undo snapshot.
    void clear();
    // Replaces a row's fields in place (selection, highlight and identity stay).
    void replaceRow(int index, PlaylistEntry entry);
    // Exchanges two rows; the highlighted index is left as it is.
    void swapRows(int a, int b);
    // Sets the row numbers to "1", "2", ... in list order.
    void renumber();

    // The highlighted (on-air) row, -1 for none.
    int highlighted() const { return highlighted_; }
    // An index outside the rows clears the highlight.
    void setHighlighted(int index);
    // Copies the highlighted row's entry; with none, shows "Range check error. Func: GetHLItem"
    // (caption "Error") and leaves `out` as it was.
    bool GetHLItem(PlaylistEntry& out, base::UserMessages& messages) const;

    // Selection.
    bool isSelected(int index) const { return slot(index).selected; }
    void setSelected(int index, bool selected);
    void selectOnly(int index);
    void selectAll();
    void clearSelection();
    int selectedCount() const;
    int firstSelected() const;
    std::vector<int> selectedIndices() const;

    // Clipboard and undo.
    // The clipboard becomes the selected rows in list order.
    void copySelection();
    // Copy, then delete the selection.
    void cutSelection();
    // Snapshot, then delete the selected rows; the highlight stays on its row when it survives.
    void deleteSelected();
    // Snapshot, then insert copies of the clipboard rows after the first selected row (after the
    // last row when none is selected). Nothing happens when the clipboard is empty.
    void paste();
    void pushSnapshot();
    bool canUndo() const { return snapshots_.canUndo(); }
    int snapshotCount() const { return static_cast<int>(snapshots_.count()); }
    // Restores the newest snapshot and drops it. The highlight follows the on-air row when the
    // restored rows hold it. False when there was nothing to undo.
    bool undo();
    const UndoSnapshots& undoSnapshots() const { return snapshots_; }
    RowClipboard& clipboard() const { return clipboard_; }

    // Moves the selected rows, keeping the gaps between them, so that the first lands on
    // `target`. Does nothing (false) with no selection or more than kMaxBlockMoveRows selected,
    // when `target` is the first selected row or no row, or when the block would run past the
    // end. The moved rows stay selected and the highlight follows its row.
    bool moveSelectedBlock(int target);

    // Batched updates: changes made between begin and end are reported once at the end.
    void beginUpdate();
    void endUpdate();
    class UpdateBatch {
      public:
        explicit UpdateBatch(Playlist& list) : list_(list) { list_.beginUpdate(); }
        ~UpdateBatch() { list_.endUpdate(); }
        UpdateBatch(const UpdateBatch&) = delete;
        UpdateBatch& operator=(const UpdateBatch&) = delete;

      private:
        Playlist& list_;
    };

    void addObserver(PlaylistObserver* observer);
    void removeObserver(PlaylistObserver* observer);

  private:
    struct Slot {
        RowRef row;
        std::string number;
        bool selected = false;
    };
    enum Change : unsigned { kRows = 1, kHighlight = 2, kSelection = 4 };

    const Slot& slot(int index) const;
    Slot makeSlot(PlaylistEntry entry);
    std::vector<RowRef> rowRefs() const;
    void notify(unsigned changes);
    void flush();

    RowClipboard& clipboard_;
    std::vector<Slot> slots_;
    int highlighted_ = -1;
    UndoSnapshots snapshots_;
    std::uint64_t nextId_ = 1;
    int batchDepth_ = 0;
    unsigned pending_ = 0;
    std::vector<PlaylistObserver*> observers_;
};

}  // namespace noctiva::playlists
