#pragma once

#include <QString>
#include <vector>

#include "playlists/playlist_entry.hpp"

namespace noctiva::ui {

// Which field of an entry a column shows.
enum class ListField { Number, Marker, DisplayName, TimeText, FileName };

// One column of a list: its header text, the field it shows and its width in pixels. A width of
// 0 hides the column (the file name is kept in every list but not shown in all of them);
// a negative width leaves the header's default.
struct ListColumn {
    QString title;
    ListField field = ListField::DisplayName;
    int width = -1;
};

// The columns of Master: "N", an unnamed hidden column, "Название", "Время", hidden "FileName".
std::vector<ListColumn> masterColumns();
// The columns of Slave: as Master, the hidden second column being "Исполнитель".
std::vector<ListColumn> slaveColumns();
// The columns of the scratch list, all shown.
std::vector<ListColumn> scratchColumns();

// The columns of the quick-search results: "Исполнитель" (the entry's Marker holds the artist),
// "Название" (its DisplayName holds the title), "Время", hidden "FileName".
std::vector<ListColumn> findResultColumns();

// The text of `field` in `entry`.
const std::string& fieldText(const playlists::PlaylistEntry& entry, ListField field);

}  // namespace noctiva::ui
