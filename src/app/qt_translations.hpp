#pragma once

class QCoreApplication;

namespace noctiva::app {

// Qt's own texts in Russian, as the rest of the program: the buttons of message boxes ("Да",
// "Нет", "Отмена"), the file and font dialogs, the context menus of edit boxes. They come from
// Qt's translations (Debian's qt6-translations-l10n). False when they are not installed: the
// dialogs then speak English and nothing else changes.
bool installQtRussian(QCoreApplication& app);

}  // namespace noctiva::app
