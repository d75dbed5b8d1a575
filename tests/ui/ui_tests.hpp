#pragma once

#include <QMouseEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "playlists/playlist.hpp"

// The test classes of the widgets, each run by main.cpp.
namespace noctiva::uitest {

int runListViewTests(int argc, char** argv);
int runListDropTests(int argc, char** argv);
int runControlsTests(int argc, char** argv);
int runPaintingTests(int argc, char** argv);
int runPosSaveTests(int argc, char** argv);
int runFolderTreeTests(int argc, char** argv);

// Rows "1".."n" named "Track <i>" with the path "/music/<i>.mp3".
void fillRows(playlists::Playlist& list, int n);
// The display names of the rows in list order.
std::vector<std::string> names(const playlists::Playlist& list);

// A mouse event sent straight to a widget (the offscreen platform has no real pointer).
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A folder for the test's files: under $NOCTIVA_TEST_TMP when set.
QString testTempBase();

// Writes a short 16-bit mono WAV file of silence.
void writeWav(const QString& path, int milliseconds = 200);

}  // namespace noctiva::uitest
