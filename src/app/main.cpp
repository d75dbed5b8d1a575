// noctiva: the player.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/form1.hpp"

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
    QApplication::setApplicationName(QStringLiteral("Noctiva"));
    QApplication::setOrganizationName(QStringLiteral("Mixtorra"));
    noctiva::app::TForm1 window{noctiva::app::FormOptions{}};
    window.show();
    return QApplication::exec();
}
