#include "app/qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace noctiva::app {

bool installQtRussian(QCoreApplication& app) {
    // The program speaks Russian whatever the desktop's language is, so Qt's texts must too.
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) ||
        !QCoreApplication::installTranslator(translator.get())) {
        std::fprintf(stderr,
                     "noctiva: Qt's Russian texts (qtbase_ru.qm) are not in %s; the dialogs' "
                     "buttons stay in English (install qt6-translations-l10n)\n",
                     qPrintable(folder));
        return false;
    }
    // The application keeps it for the run.
    translator.release()->setParent(&app);
    return true;
}

}  // namespace noctiva::app
