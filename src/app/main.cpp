// noctiva: the player.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/form1.hpp"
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

constexpr const char* kUsage =
    "usage: noctiva [QT-OPTIONS]\n"
    "       noctiva --help | --version\n"
    "Mixtorra, the playout and automation player for a radio station: opens the main window.\n"
    "Its data (profiles, presets, air reports) live in $NOCTIVA_HOME, else\n"
    "~/.local/share/Mixtorra/. F1 in the window opens the operator's guide.\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are accepted.\n"
    "Without a display, use noctiva-cli. See noctiva(1).\n";

// --help and --version are answered before anything opens a window or needs a display, so they
// work over ssh and in a package's checks.
enum class EarlyAnswer { None, Help, Version };

EarlyAnswer earlyAnswer(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            return EarlyAnswer::Help;
        }
        if (arg == "--version") {
            return EarlyAnswer::Version;
        }
    }
    return EarlyAnswer::None;
}

}  // namespace

int main(int argc, char** argv) {
    switch (earlyAnswer(argc, argv)) {
        case EarlyAnswer::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case EarlyAnswer::Version:
            std::printf("noctiva %s\n", noctiva::base::kVersionText);
            return 0;
        case EarlyAnswer::None:
            break;
    }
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
    // The desktop matches the window to its menu entry (name and icon) by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.noctiva.Noctiva"));
    noctiva::app::TForm1 window{noctiva::app::FormOptions{}};
    window.show();
    return QApplication::exec();
}
