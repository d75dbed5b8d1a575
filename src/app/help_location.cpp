#include "app/help_location.hpp"

#include <QDir>
#include <QFileInfo>

// The guide's folder relative to the programs' folder once installed, from the install layout.
#ifndef NOCTIVA_INSTALLED_HELP_DIR
#define NOCTIVA_INSTALLED_HELP_DIR "../share/noctiva/help"
#endif

namespace noctiva::app {

QString findHelpFolder(const QString& programDir) {
    const QDir dir(programDir);
    QString beside = dir.filePath(QStringLiteral("help"));
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral(NOCTIVA_INSTALLED_HELP_DIR)));
    for (const QString& folder : {beside, installed}) {
        if (QFileInfo::exists(folder + QStringLiteral("/index.html"))) {
            return folder;
        }
    }
    return beside;
}

}  // namespace noctiva::app
