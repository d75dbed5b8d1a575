#pragma once

#include <QChar>

class QMenuBar;
class QWidget;

namespace noctiva::app {

// The Latin letter on the key that carries `letter` on the Russian layout (Ф on A, Л on K, ...);
// a null QChar for a character that is no Russian letter.
QChar latinTwinOf(QChar letter);

// The menu titles' letters are Russian ("&Файл": Alt+Ф). With a Latin layout active the same key
// gives Alt+A, which Qt's menu bar does not know: this makes Alt with the key of a title's letter
// open that menu in either layout, as the air keys already work in either. Shortcuts on `window`.
void acceptMenuLettersInEitherLayout(QMenuBar& bar, QWidget& window);

}  // namespace noctiva::app
