// The widget tests, one QtTest class per concern, run in one program under the offscreen
// platform. "--class=<Name>" runs one class (ListView, ListDrop, Controls, Painting, PosSave,
// FolderTree), the other arguments go to QtTest.
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <cstring>
#include <functional>
#include <vector>

#include "ui_tests.hpp"

namespace noctiva::uitest {

// Times are "03:0" + i % 10, so row 10 gets "03:00" and row 12 "03:02". The batch ends after
// renumber, which sets the numbers 1 to n.
void fillRows(playlists::Playlist& list, int n) {
    playlists::Playlist::UpdateBatch batch(list);
    for (int i = 1; i <= n; ++i) {
        playlists::PlaylistEntry entry;
        entry.DisplayName = "Track " + std::to_string(i);
        entry.TimeText = "03:0" + std::to_string(i % 10);
        entry.FileName = "/music/" + std::to_string(i) + ".mp3";
        list.appendRow(entry);
    }
    list.renumber();
}

// The display names in row order, for comparing the order before and after a drag or undo.
std::vector<std::string> names(const playlists::Playlist& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        out.push_back(list.fields(i).DisplayName);
    }
    return out;
}

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // The local position is paired with its global position. sendEvent delivers the event at once,
    // so its effects are in place when this returns.
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

QString testTempBase() {
    const QByteArray base = qgetenv("NOCTIVA_TEST_TMP");
    // An empty variable counts as unset. The directory it names is created if it is missing.
    if (!base.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(base));
        return QString::fromLocal8Bit(base);
    }
    return QDir::tempPath();
}

// Silent 16-bit mono PCM at 8000 Hz. For example, 250 ms gives 2000 frames, 4000 data bytes and a
// RIFF size of 36 + 4000.
void writeWav(const QString& path, int milliseconds) {
    const quint32 rate = 8000;
    const quint32 frames = rate * static_cast<quint32>(milliseconds) / 1000;
    const quint32 dataBytes = frames * 2;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk: size 16, format 1, one channel, the rate, a byte rate of rate * 2, a block
    // size of 2 and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < frames; ++i) {
        out << qint16(0);
    }
}

}  // namespace noctiva::uitest

// One QApplication serves every test class. A class name that matches nothing runs no tests and
// exits with 0.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using Runner = std::function<int(int, char**)>;
    const std::vector<std::pair<const char*, Runner>> classes = {
        {"ListView", noctiva::uitest::runListViewTests},
        {"ListDrop", noctiva::uitest::runListDropTests},
        {"Controls", noctiva::uitest::runControlsTests},
        {"Painting", noctiva::uitest::runPaintingTests},
        {"PosSave", noctiva::uitest::runPosSaveTests},
        {"FolderTree", noctiva::uitest::runFolderTreeTests},
    };
    const char* only = nullptr;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Only the value of the last --class= argument is kept, and it is not passed on to QtTest.
        if (std::strncmp(argv[i], "--class=", 8) == 0) {
            only = argv[i] + 8;
        } else {
            args.push_back(argv[i]);
        }
    }
    int failures = 0;
    for (const auto& [name, run] : classes) {
        if (only == nullptr || std::strcmp(only, name) == 0) {
            // args keeps argv[0], so QtTest still sees the program name. Each class's result is
            // added to the total.
            failures += run(static_cast<int>(args.size()), args.data());
        }
    }
    return failures == 0 ? 0 : 1;
}
