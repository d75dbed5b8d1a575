// noctiva: the player.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/form1.hpp"
#include "app/instance_beacon.hpp"
#include "app/qt_translations.hpp"
#include "app/termination_signals.hpp"
#include "automation/player_lock.hpp"
#include "base/data_folder.hpp"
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

std::string dataFolder() {
    std::string folder = noctiva::base::defaultDataFolder();
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// A second start on a data folder where a player runs: the running player comes to the front,
// and this one says so and starts nothing (a second air output, a second journal, a second
// answer to "resume after a crash" would all be wrong).
int reportRunningPlayer(const std::string& folder) {
    const bool raised = noctiva::app::InstanceBeacon::askToRaise(folder);
    const QString text = QStringLiteral("Плеер уже запущен");
    std::fprintf(stderr, "noctiva: %s (%s)%s\n", qPrintable(text), folder.c_str(),
                 raised ? "; its window was brought to the front" : "");
    // On the offscreen platform nobody could see the box, let alone close it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Noctiva"), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.exec();
    }
    return 2;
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
    noctiva::app::installQtRussian(app);

    const std::string folder = dataFolder();
    noctiva::base::ensureDataFolder(folder);
    auto lock = std::make_unique<noctiva::automation::PlayerLock>(folder);
    if (lock->state() == noctiva::automation::PlayerLock::State::Busy) {
        return reportRunningPlayer(folder);
    }
    if (lock->state() == noctiva::automation::PlayerLock::State::Failed) {
        std::fprintf(stderr,
                     "noctiva: cannot lock %s (%s); a second player on this folder "
                     "would not be stopped\n",
                     lock->path().c_str(), lock->error().c_str());
    }
    noctiva::app::InstanceBeacon beacon(folder);
    noctiva::app::TerminationSignals stopSignals;

    noctiva::app::FormOptions options;
    options.dataFolder = folder;
    options.playerLock = std::move(lock);
    noctiva::app::TForm1 window{std::move(options)};
    QObject::connect(&beacon, &noctiva::app::InstanceBeacon::raiseRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    // Stopped by the system or by the session's end: the same close as "Выход" (the profile
    // saved, the journal marked clean), never a death in the middle of the air.
    QObject::connect(&stopSignals, &noctiva::app::TerminationSignals::terminationRequested, &window,
                     [&window] { window.close(); });
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window] { window.close(); });
#endif
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.close(); });
    window.show();
    return QApplication::exec();
}
