#pragma once

#include <QByteArray>
#include <vector>

#include "playlists/playlist_entry.hpp"

namespace noctiva::ui {

// Rows dragged between the program's lists travel as this byte image: a count, then each
// entry's texts (UTF-8) and image index.
QByteArray encodeRows(const std::vector<playlists::PlaylistEntry>& rows);
// False (and `out` empty) when the bytes are not such an image.
bool decodeRows(const QByteArray& bytes, std::vector<playlists::PlaylistEntry>& out);

}  // namespace noctiva::ui
