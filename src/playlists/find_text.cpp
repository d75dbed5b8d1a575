// Find in the current list: the next entry whose joined texts contain the find text.
#include "base/text_paths.hpp"
#include "playlists/playlist_set.hpp"

namespace noctiva::playlists {

std::string findTextOf(const PlaylistEntry& entry) {
    return base::foldCase(entry.Number + entry.DisplayName + entry.TimeText + entry.FileName);
}

std::optional<int> PlaylistSet::findNext(const std::string& text) {
    Playlist& list = currentList();
    list.clearSelection();
    const std::string needle = base::foldCase(text);
    // An empty find text matches nothing.
    if (!needle.empty()) {
        for (int i = lastFoundIndex_ + 1; i < list.size(); ++i) {
            if (findTextOf(list.entry(i)).find(needle) != std::string::npos) {
                lastFoundIndex_ = i;
                list.selectOnly(i);
                return i;
            }
        }
    }
    messages_.showMessage("Больше ничего не найдено!", "Поиск", base::MessageIcon::Information);
    lastFoundIndex_ = -1;
    return std::nullopt;
}

}  // namespace noctiva::playlists
