/*
 * Keeps one list as a vector of slots. Each slot pairs a shared, immutable StoredRow (the entry
 * and a lasting id) with its own display number and selected flag, plus a highlighted index for
 * the on-air row. Every change reports kRows, kHighlight or kSelection bits to observers, and
 * calls between beginUpdate and endUpdate are gathered into one report. Copy and cut hand shared
 * rows to the RowClipboard, and paste inserts copies of them. deleteSelected and paste push
 * snapshots of the row references, which undo restores while keeping the on-air row by its id.
 */
#include "playlists/playlist.hpp"

#include <algorithm>
#include <stdexcept>

namespace noctiva::playlists {

// The clipboard is held by reference, so it must outlive the playlist.
Playlist::Playlist(RowClipboard& clipboard) : clipboard_(clipboard) {}

// Throws out_of_range for a bad index, so entry(5) on a three-row list throws rather than
// returning anything.
const Playlist::Slot& Playlist::slot(int index) const {
    if (!validIndex(index)) {
        throw std::out_of_range("playlist row " + std::to_string(index) + " of " +
                                std::to_string(size()));
    }
    return slots_[static_cast<std::size_t>(index)];
}

// Ids come from nextId_ and are never reused by this list. The number lives in the slot, so
// renumber never touches the shared row.
Playlist::Slot Playlist::makeSlot(PlaylistEntry entry) {
    Slot s;
    s.number = entry.Number;
    s.row = std::make_shared<const StoredRow>(StoredRow{std::move(entry), nextId_++});
    return s;
}

// A copy of the stored entry carrying the slot's current number instead of the one it was stored
// with.
PlaylistEntry Playlist::entry(int index) const {
    const Slot& s = slot(index);
    PlaylistEntry e = s.row->entry;
    e.Number = s.number;
    return e;
}

std::vector<PlaylistEntry> Playlist::entries() const {
    std::vector<PlaylistEntry> out;
    out.reserve(slots_.size());
    for (int i = 0; i < size(); ++i) {
        out.push_back(entry(i));
    }
    return out;
}

// A linear search by id that returns -1 when no row has it.
int Playlist::indexOfRow(std::uint64_t id) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].row->id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<RowRef> Playlist::rowRefs() const {
    std::vector<RowRef> refs;
    refs.reserve(slots_.size());
    for (const Slot& s : slots_) {
        refs.push_back(s.row);
    }
    return refs;
}

int Playlist::appendRow(PlaylistEntry entry) {
    slots_.push_back(makeSlot(std::move(entry)));
    notify(kRows);
    return size() - 1;
}

void Playlist::insertRow(int index, PlaylistEntry entry) {
    std::vector<PlaylistEntry> one;
    one.push_back(std::move(entry));
    insertRows(index, std::move(one));
}

void Playlist::insertRows(int index, std::vector<PlaylistEntry> entries) {
    if (entries.empty()) {
        return;
    }
    // Out-of-range indices are clamped: -3 inserts at the front, and 99 on five rows appends.
    index = std::clamp(index, 0, size());
    std::vector<Slot> added;
    added.reserve(entries.size());
    for (auto& e : entries) {
        added.push_back(makeSlot(std::move(e)));
    }
    slots_.insert(slots_.begin() + index, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    unsigned changes = kRows;
    // A highlight at or after the insertion point moves with its row: highlighted 2 plus three
    // rows inserted at 2 gives 5. A highlight of -1 never moves, since index is at least 0.
    if (highlighted_ >= index) {
        highlighted_ += static_cast<int>(added.size());
        changes |= kHighlight;
    }
    notify(changes);
}

void Playlist::deleteRow(int index) {
    if (!validIndex(index)) {
        return;
    }
    const bool wasSelected = slots_[static_cast<std::size_t>(index)].selected;
    slots_.erase(slots_.begin() + index);
    unsigned changes = kRows | (wasSelected ? kSelection : 0u);
    if (highlighted_ == index) {
        highlighted_ = -1;
        changes |= kHighlight;
    } else if (highlighted_ > index) {
        --highlighted_;
        changes |= kHighlight;
    }
    notify(changes);
}

void Playlist::clear() {
    slots_.clear();
    unsigned changes = kRows | kSelection;
    if (highlighted_ != -1) {
        highlighted_ = -1;
        changes |= kHighlight;
    }
    notify(changes);
}

void Playlist::replaceRow(int index, PlaylistEntry entry) {
    if (!validIndex(index)) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(index)];
    // A fresh StoredRow with the old id, so snapshots and the clipboard keep the old entry while
    // undo can still match the row.
    s.row = std::make_shared<const StoredRow>(StoredRow{std::move(entry), s.row->id});
    notify(kRows);
}

void Playlist::swapRows(int a, int b) {
    if (!validIndex(a) || !validIndex(b) || a == b) {
        return;
    }
    // Whole slots swap, numbers and selection included; highlighted_ stays at the same index.
    std::swap(slots_[static_cast<std::size_t>(a)], slots_[static_cast<std::size_t>(b)]);
    notify(kRows | kSelection);
}

void Playlist::renumber() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // Numbers are 1-based: the first row becomes "1".
        slots_[i].number = std::to_string(i + 1);
    }
    notify(kRows);
}

void Playlist::setHighlighted(int index) {
    // Any invalid index, -1 included, clears the highlight, and observers hear only of a real
    // change.
    const int value = validIndex(index) ? index : -1;
    if (value != highlighted_) {
        highlighted_ = value;
        notify(kHighlight);
    }
}

// Copies the highlighted row into out. With nothing highlighted it shows an error message and
// returns false.
bool Playlist::GetHLItem(PlaylistEntry& out, base::UserMessages& messages) const {
    if (!validIndex(highlighted_)) {
        messages.showMessage("Range check error. Func: GetHLItem", "Error",
                             base::MessageIcon::Error);
        return false;
    }
    out = entry(highlighted_);
    return true;
}

void Playlist::setSelected(int index, bool selected) {
    if (!validIndex(index)) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(index)];
    if (s.selected != selected) {
        s.selected = selected;
        notify(kSelection);
    }
}

// Reports a selection change even when nothing changed. An invalid index such as -1 just clears
// every selection.
void Playlist::selectOnly(int index) {
    for (Slot& s : slots_) {
        s.selected = false;
    }
    if (validIndex(index)) {
        slots_[static_cast<std::size_t>(index)].selected = true;
    }
    notify(kSelection);
}

void Playlist::selectAll() {
    for (Slot& s : slots_) {
        s.selected = true;
    }
    notify(kSelection);
}

void Playlist::clearSelection() {
    selectOnly(-1);
}

int Playlist::selectedCount() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.selected; }));
}

int Playlist::firstSelected() const {
    for (int i = 0; i < size(); ++i) {
        if (slots_[static_cast<std::size_t>(i)].selected) {
            return i;
        }
    }
    return -1;
}

std::vector<int> Playlist::selectedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < size(); ++i) {
        if (slots_[static_cast<std::size_t>(i)].selected) {
            out.push_back(i);
        }
    }
    return out;
}

// Hands the selected rows to the clipboard in list order, sharing them rather than copying. An
// empty selection still replaces the clipboard.
void Playlist::copySelection() {
    std::vector<RowRef> rows;
    for (const Slot& s : slots_) {
        if (s.selected) {
            rows.push_back(s.row);
        }
    }
    clipboard_.replace(std::move(rows));
}

void Playlist::cutSelection() {
    copySelection();
    deleteSelected();
}

// Pushes a snapshot even when nothing is selected, then compacts the kept slots in place. Example:
// five rows with 1 and 2 selected and 3 highlighted leave the highlight at 1; a selected
// highlighted row leaves -1.
void Playlist::deleteSelected() {
    pushSnapshot();
    int newHighlight = -1;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].selected) {
            continue;
        }
        if (static_cast<int>(i) == highlighted_) {
            newHighlight = static_cast<int>(kept);
        }
        if (kept != i) {
            slots_[kept] = std::move(slots_[i]);
        }
        ++kept;
    }
    const bool removed = kept != slots_.size();
    slots_.resize(kept);
    unsigned changes = removed ? (kRows | kSelection) : 0u;
    if (newHighlight != highlighted_) {
        highlighted_ = newHighlight;
        changes |= kHighlight;
    }
    notify(changes);
}

// Inserts after the first selected row, else at the end. An empty clipboard pushes no snapshot.
void Playlist::paste() {
    if (clipboard_.empty()) {
        return;
    }
    pushSnapshot();
    const int first = firstSelected();
    const int at = first >= 0 ? first + 1 : size();
    std::vector<PlaylistEntry> copies;
    copies.reserve(clipboard_.size());
    for (const RowRef& row : clipboard_.rows()) {
        copies.push_back(row->entry);
    }
    // New rows of their own: a pasted row is another row than the one it was copied from.
    insertRows(at, std::move(copies));
}

void Playlist::pushSnapshot() {
    snapshots_.push(rowRefs());
}

// Returns false with no snapshot left. Restored numbers are those stored in each row's entry, not
// any later renumbering. The highlight follows the on-air row's id, or becomes -1 when the
// snapshot lacks it.
bool Playlist::undo() {
    std::optional<std::vector<RowRef>> rows = snapshots_.pop();
    if (!rows) {
        return false;
    }
    const RowRef onAir =
        validIndex(highlighted_) ? slots_[static_cast<std::size_t>(highlighted_)].row : RowRef();
    std::vector<Slot> restored;
    restored.reserve(rows->size());
    int newHighlight = -1;
    for (RowRef& row : *rows) {
        Slot s;
        s.number = row->entry.Number;
        if (onAir && row->id == onAir->id) {
            newHighlight = static_cast<int>(restored.size());
            // The on-air row may have been refreshed since the snapshot; keep what it is now.
            row = onAir;
        }
        s.row = std::move(row);
        restored.push_back(std::move(s));
    }
    slots_ = std::move(restored);
    unsigned changes = kRows | kSelection;
    if (newHighlight != highlighted_) {
        highlighted_ = newHighlight;
        changes |= kHighlight;
    }
    notify(changes);
    return true;
}

void Playlist::beginUpdate() {
    ++batchDepth_;
}

// An unmatched endUpdate is ignored. Only the outermost one flushes, with all bits gathered during
// the batch.
void Playlist::endUpdate() {
    if (batchDepth_ > 0 && --batchDepth_ == 0) {
        flush();
    }
}

// Observers are not owned, and null or duplicate pointers are ignored.
void Playlist::addObserver(PlaylistObserver* observer) {
    if (observer != nullptr &&
        std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void Playlist::removeObserver(PlaylistObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Bits build up in pending_ until a flush outside any batch.
void Playlist::notify(unsigned changes) {
    pending_ |= changes;
    if (batchDepth_ == 0) {
        flush();
    }
}

void Playlist::flush() {
    const unsigned changes = pending_;
    pending_ = 0;
    // A copy: an observer may remove itself while being told.
    const std::vector<PlaylistObserver*> observers = observers_;
    // Each observer hears rows, then highlight, then selection; with no bits set, nobody is
    // called.
    for (PlaylistObserver* o : observers) {
        if (changes & kRows) {
            o->rowsChanged(*this);
        }
        if (changes & kHighlight) {
            o->highlightChanged(*this);
        }
        if (changes & kSelection) {
            o->selectionChanged(*this);
        }
    }
}

}  // namespace noctiva::playlists
