#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"
#include "playlists/add_dir.hpp"
#include "playlists/found_track.hpp"
#include "playlists/playlist.hpp"
#include "playlists/row_clipboard.hpp"
#include "playlists/track_info.hpp"

namespace noctiva::playlists {

// The file name of a list that was never saved.
inline constexpr const char* kNoName = "noname";

enum class ListId { Master, Slave, Scratch };

// What the window and the playout core hear from the lists.
class PlaylistSetObserver {
  public:
    virtual ~PlaylistSetObserver() = default;
    // The count label of the current list, " Треков: <count> [h:mm:ss]".
    virtual void countTextChanged(const std::string& /*text*/) {}
    // An edit removed the on-air entry of Master: the playout core stops.
    virtual void stopRequested() {}
    // The selection of the current list was edited away (the tag editor refreshes from it).
    virtual void currentListEdited() {}
};

// What the on-air label and the air report show for the entry that starts.
struct OnAirText {
    std::string label;        // artist CR LF title, or the file name without extension
    std::string reportTitle;  // ComposeTitle of artist and title
};

// The lists of the main window (Master, which goes on air, Slave, the reserve, and the hidden
// scratch list that playlists are read into) and the state that goes with them: the current
// list that editing, Open, Save and Find act on, the file names, the insert position of AddFile
// and the index of the last find. Used from the window's thread only; a folder add reads files
// on worker threads of its own but changes the lists on the calling thread.
class PlaylistSet {
  public:
    PlaylistSet(RowClipboard& clipboard, TrackInfoSource& info, base::UserMessages& messages);
    PlaylistSet(const PlaylistSet&) = delete;
    PlaylistSet& operator=(const PlaylistSet&) = delete;

    Playlist& master() { return master_; }
    Playlist& slave() { return slave_; }
    Playlist& scratch() { return scratch_; }
    Playlist& list(ListId id);
    const Playlist& list(ListId id) const;
    Playlist& currentList() { return list(current_); }
    const Playlist& currentList() const { return list(current_); }
    ListId currentListId() const { return current_; }
    // The tab switch: the current list becomes `id`; it is renumbered.
    void setCurrentList(ListId id);

    std::string& fileName(ListId id);
    const std::string& fileName(ListId id) const;
    std::string& currentFileName() { return fileName(current_); }

    int insertIndex() const { return insertIndex_; }
    void setInsertIndex(int index) { insertIndex_ = index; }

    void setObserver(PlaylistSetObserver* observer) { observer_ = observer; }
    // The number of threads a folder add reads files on.
    void setAddDirWorkers(int workers) { addDirWorkers_ = workers; }

    // Adding files.
    // Makes an entry for the file and appends it to the current list, or inserts it at the
    // insert index and advances that. No renumbering.
    void AddFile(const std::string& path);
    // The supported files under the folder (see scanAudioFolder), added as AddFile would add them
    // in scan order, reading on worker threads. The cancel flag is cleared at the start and again
    // after the scan, so a scan cancelled with Esc still adds what it found. Returns the number
    // of entries added. No renumbering.
    std::size_t AddDir(const std::string& folder, std::atomic<bool>& cancel,
                       AddDirProgress& progress);
    // "Добавить файл...": the chosen files in order at the end of the list, then renumber.
    void addChosenFiles(const std::vector<std::string>& paths);

    // Playlist files.
    // Replaces the current list's entries by the playlist's (no undo snapshot, nothing
    // highlighted), then renumbers. A missing file changes nothing; a file that cannot be read or
    // is no M3U playlist changes nothing either and is shown in a message. False when no entry
    // was read.
    bool LoadPlaylistIntoList(const std::string& path);
    // The generator's hand-over: Master's entries replaced by the playlist's in one batch,
    // whichever list is shown (no undo snapshot, nothing highlighted, Master's file name kept),
    // then Master renumbered. A playlist that is missing, cannot be read or holds no entry is
    // shown in a message and leaves Master as it was, since emptying it would lose the
    // operator's running order.
    bool loadStackIntoMaster(const std::string& path);
    // Writes the current list as an M3U playlist; failures are shown as the file-error box.
    bool WriteM3u(const std::string& path);
    // "Создать" after its question: the file name becomes "noname" and the list is emptied.
    void newPlaylist();
    void setCurrentFileName(const std::string& path) { currentFileName() = path; }
    // "Открыть..." (after the history has taken the path) and the recent-playlist items: the
    // current list's file name becomes the path and the playlist replaces its entries; there is
    // no save prompt.
    bool openPlaylistFile(const std::string& path);
    // "Сохранить" writes to the file name when the list has one; otherwise the window runs
    // "Сохранить как...".
    bool currentListNamed() const { return fileName(current_) != kNoName; }
    // "Сохранить как...": the current list's file name becomes the path and the list is written.
    bool saveCurrentAs(const std::string& path);

    // Numbering and the count label.
    void RenumberList();
    // " Треков: %d [%s]" for a list.
    static std::string countText(const Playlist& list);
    const std::string& lastCountText() const { return countText_; }

    // Play time.
    // When Master's highlighted entry is a playlist (".m3u"), replaces it by the playlist's
    // entries and highlights the first of them. A playlist that is missing or yields no entries
    // is removed and the entry after it is taken (again expanded when it is a playlist). A
    // playlist is expanded once: entries naming a playlist this call is already expanding (the
    // playlist itself, or one that holds it) are left out. Returns the highlighted index
    // afterwards: -1 when the list ran out.
    int ExpandPlaylistEntry();
    // Refreshes Master's entry at `index` for the file that starts: marker cleared, display name
    // from the tag, the duration probed again for a CD track or an unknown duration.
    OnAirText RefreshOnAirEntry(const std::string& path, int index);

    // Editing commands on the current list; each ends by renumbering.
    void editDelete();
    void editCut();
    void editCopy();
    void editPaste();
    void editDeleteAll();
    void editUndo();
    void editSelectAll();
    // Exchanges random pairs of entries n+1 times; the highlighted index stays where it is.
    void randomize();
    void randomize(std::mt19937& random);
    // Appends copies of every Slave entry to Master (icon 0).
    void slaveToMaster();
    // The view's drag inside the list moved rows.
    void dragMoveEnded() { RenumberList(); }

    // Enabling rules of the commands; `hasFocus` is whether the current list has the keyboard
    // focus.
    bool canCut() const;
    bool canCopy() const { return canCut(); }
    bool canDelete() const { return canCut(); }
    bool canPaste(bool hasFocus) const;
    bool canDeleteAll(bool hasFocus) const;
    bool canUndo() const;
    bool canRedo() const { return false; }

    // Drops and the folder tree.
    // A file or folder dragged from the folder tree onto `targetRow` (-1 when no row is under
    // the mouse): folders and supported files are added there in scan order, a playlist has its
    // entries inserted there; anything else is ignored. Renumbers.
    std::size_t dropFromExplorer(const std::string& path, int targetRow, std::atomic<bool>& cancel,
                                 AddDirProgress& progress);
    // Search results dragged onto `targetRow`: inserted there in the order given. Renumbers.
    void dropFoundTracks(const std::vector<FoundTrack>& tracks, int targetRow);
    // Search results taken by double click or "Добавить все": appended. Renumbers.
    void appendFoundTracks(const std::vector<FoundTrack>& tracks);
    // Double click in the folder tree: an existing file is added at the end, a playlist as one
    // playlist entry. Renumbers.
    void explorerDoubleClick(const std::string& path);
    // "Вставить плейлист...": a playlist entry before the first selected entry, or at the end
    // when none is selected. Renumbers.
    void insertPlaylist(const std::string& path);
    // The entry that stands for a whole playlist, as the folder tree's double click appends it.
    PlaylistEntry playlistEntryFor(const std::string& path);

    // Find in the current list.
    // Selects the next entry after the last found one whose number, name, time and path contain
    // `text` (letter case folded, Cyrillic included). With none, shows "Больше ничего не
    // найдено!" and starts from the top next time. Returns the found index.
    std::optional<int> findNext(const std::string& text);
    // Closing the find dialog: the next search starts from the top.
    void findClosed() { lastFoundIndex_ = -1; }
    int lastFoundIndex() const { return lastFoundIndex_; }

  private:
    // Reads a playlist into entries as the lists show them (zero-based numbers). A file that is
    // missing, unreadable or no M3U playlist is shown in a message and gives false.
    bool readPlaylistEntries(const std::string& path, std::vector<PlaylistEntry>& out);
    void insertAtInsertIndex(PlaylistEntry entry);
    void afterRemoval(int masterHighlightBefore);
    void notifyEdited();

    RowClipboard& clipboard_;
    TrackInfoSource& info_;
    base::UserMessages& messages_;
    Playlist master_;
    Playlist slave_;
    Playlist scratch_;
    ListId current_ = ListId::Master;
    std::string masterFileName_ = kNoName;
    std::string slaveFileName_ = kNoName;
    std::string scratchFileName_ = kNoName;
    int insertIndex_ = -1;
    int lastFoundIndex_ = -1;
    int addDirWorkers_ = kAddDirWorkers;
    std::string countText_;
    PlaylistSetObserver* observer_ = nullptr;
};

// "Плейлист "<path>" не удалось прочитать!": a playlist that exists but cannot be read.
std::string m3uUnreadableMessage(std::string_view path);
// "Файл "<path>" не является плейлистом M3U!": a file without the "#EXTM3U" first line.
std::string notM3uMessage(std::string_view path);
// "Плейлист "<path>" пуст: Master оставлен как был.": a generated list with no entry.
std::string emptyStackMessage(std::string_view path);

// The caption of the k-th recent-playlist item (k from 1): "1. /lists/Morning.m3u".
std::string recentItemCaption(int k, const std::string& path);

// The joined text a find searches: number, name, time and path, letter case folded.
std::string findTextOf(const PlaylistEntry& entry);

}  // namespace noctiva::playlists
