#include "app/menu_letters.hpp"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>
#include <QString>

namespace noctiva::app {

QChar latinTwinOf(QChar letter) {
    // The Russian layout's letters in the order of the Latin keys below them.
    static const QString russian = QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё");
    static const QString latin = QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.`");
    const qsizetype at = russian.indexOf(letter.toLower());
    return at < 0 ? QChar() : latin.at(at);
}

void acceptMenuLettersInEitherLayout(QMenuBar& bar, QWidget& window) {
    for (QAction* title : bar.actions()) {
        if (title->menu() == nullptr) {
            continue;
        }
        const QString text = title->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size()) {
            continue;
        }
        const QChar twin = latinTwinOf(text.at(amp + 1));
        if (twin.isNull() || !twin.isLetter()) {
            continue;
        }
        auto* shortcut = new QShortcut(
            QKeySequence(Qt::ALT | static_cast<Qt::Key>(twin.toUpper().unicode())), &window);
        shortcut->setObjectName(QStringLiteral("menuLetter_%1").arg(twin));
        const auto open = [&bar, title] { bar.setActiveAction(title); };
        QObject::connect(shortcut, &QShortcut::activated, &bar, open);
        // Where the desktop also offers the Latin key of a Russian layout's key press, the two
        // shortcuts are one: Qt then calls this the ambiguous case and gives it to either.
        QObject::connect(shortcut, &QShortcut::activatedAmbiguously, &bar, open);
    }
}

}  // namespace noctiva::app
