/*
 * Serialises rows with QDataStream as a header (marker, version, count) followed by each entry's
 * five texts as length-prefixed byte arrays and a 32-bit image index. decodeRows reads the fields
 * back in the same order and rejects a wrong header or a stream that ends early.
 */
#include "ui/row_mime.hpp"

#include <QDataStream>
#include <QIODevice>

namespace noctiva::ui {

namespace {

constexpr quint32 kMagic = 0x4E525753;  // "NRWS"
constexpr quint32 kVersion = 1;

// Copies the bytes as they are, with no encoding conversion; textOf reverses it, so texts
// round-trip byte for byte.
QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string textOf(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QByteArray encodeRows(const std::vector<playlists::PlaylistEntry>& rows) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kMagic << kVersion << static_cast<quint32>(rows.size());
    for (const playlists::PlaylistEntry& row : rows) {
        out << bytesOf(row.Number) << bytesOf(row.Marker) << bytesOf(row.DisplayName)
            << bytesOf(row.TimeText) << bytesOf(row.FileName) << static_cast<qint32>(row.Icon);
    }
    return bytes;
}

bool decodeRows(const QByteArray& bytes, std::vector<playlists::PlaylistEntry>& out) {
    // Cleared first, and filled only at the end, so every failure leaves `out` empty.
    out.clear();
    QDataStream in(bytes);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion) {
        return false;
    }
    std::vector<playlists::PlaylistEntry> rows;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray number, marker, name, time, file;
        qint32 icon = 0;
        in >> number >> marker >> name >> time >> file >> icon;
        // A stream shorter than the count claims fails here instead of producing empty entries.
        if (in.status() != QDataStream::Ok) {
            return false;
        }
        rows.push_back(
            {textOf(number), textOf(marker), textOf(name), textOf(time), textOf(file), icon});
    }
    out = std::move(rows);
    return true;
}

}  // namespace noctiva::ui
