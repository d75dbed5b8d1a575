// noctiva: the player. Until the main window is built this shows a minimal window.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

#include "base/version.hpp"

namespace {

bool hasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "noctiva: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                     "Without a display, use noctiva-cli: 'noctiva-cli info FILE', "
                     "'noctiva-cli m3u FILE', 'noctiva-cli render -o OUT.wav PLAYLIST.m3u'.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Noctiva");
    QApplication::setOrganizationName("Mixtorra");
    QMainWindow window;
    window.setObjectName("Form1");
    window.setWindowTitle(QStringLiteral("Noctiva %1").arg(noctiva::base::kVersionText));
    QLabel label(QStringLiteral("Noctiva"), &window);
    label.setAlignment(Qt::AlignCenter);
    window.setCentralWidget(&label);
    window.resize(640, 400);
    window.show();
    return QApplication::exec();
}
