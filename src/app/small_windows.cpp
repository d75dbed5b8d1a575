/*
 * Two small dialogs, each fully built in its constructor and deleted by Qt when it closes. A
 * caller that opens one must therefore not delete it or use it after it closes. Taboutfrm shows
 * the program's name, the version from base::kVersionText, a one-line description and a licence
 * link. It also holds a hidden credits label that Ctrl+Shift+F1 reveals. TfrmHK shows the hot-key
 * list from lines() in a read-only text box. Both dialogs close through accept from their single
 * "Ок" button.
 */
#include "app/small_windows.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "base/version.hpp"
#include "ui/ws_url_label.hpp"

namespace noctiva::app {

Taboutfrm::Taboutfrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutfrm"));
    setWindowTitle(QStringLiteral("О программе..."));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<b>Noctiva</b>"), this);
    name->setObjectName(QStringLiteral("lName"));
    QFont big = name->font();
    // The name's font is 1.6 times the inherited size, so 10 pt becomes 16 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    name->setFont(big);
    auto* version =
        new QLabel(QStringLiteral("Версия: %1").arg(QString::fromUtf8(base::kVersionText)), this);
    version->setObjectName(QStringLiteral("lVersion"));
    auto* about =
        new QLabel(QStringLiteral("Программа эфирного вещания для небольших радиостанций."), this);
    about->setWordWrap(true);
    auto* link = new ui::TWsURLLabel(QStringLiteral("Лицензии свободных программ"),
                                     QUrl(QStringLiteral("https://www.gnu.org/licenses/")), this);
    link->setObjectName(QStringLiteral("URLLabel1"));
    // The link is spoken exactly as it reads.
    link->setAccessibleName(link->text());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ок"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Name, version, description and link go first. The credits and then the button follow, so
    // revealed credits appear above "Ок".
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(version),
                       static_cast<QWidget*>(about), static_cast<QWidget*>(link)}) {
        layout->addWidget(w);
    }
    // Ctrl+Shift+F1 shows who made the program: a small thank-you kept out of the way.
    auto* credits = new QLabel(
        QStringLiteral("Noctiva делали для ночных смен, утренних эфиров и всех, кто держит "
                       "станцию в эфире без пауз. Спасибо звукорежиссёрам и ведущим, чьи "
                       "замечания сделали её лучше."),
        this);
    credits->setObjectName(QStringLiteral("lCredits"));
    credits->setWordWrap(true);
    // While the credits are hidden, the layout leaves no space for them.
    credits->hide();
    layout->addWidget(credits);
    layout->addWidget(buttons);
    // The shortcut belongs to this dialog, so it works only while the dialog's window is active.
    auto* reveal = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1), this);
    connect(reveal, &QShortcut::activated, this, [this, credits] {
        credits->show();
        update();
    });
    // The dialog deletes itself on close, so each opening builds a fresh one, with the credits
    // hidden again.
    setAttribute(Qt::WA_DeleteOnClose);
}

QStringList TfrmHK::lines() {
    // The "***" lines separate the groups of keys. The empty last element makes the joined text
    // end with a newline.
    return {QStringLiteral("***"),
            QStringLiteral(" P - запуск "),
            QStringLiteral(" S - остановка"),
            QStringLiteral(" N - следующий трек"),
            QStringLiteral(" B - остановка после "),
            QStringLiteral("проигрывания"),
            QStringLiteral(" R - повторить трек"),
            QStringLiteral(" Space - пауза"),
            QStringLiteral(" > - увеличить громкость"),
            QStringLiteral(" < - уменьшить громкость "),
            QStringLiteral(" 1..9 - джинглы"),
            QStringLiteral("***"),
            QStringLiteral("T - блокнот"),
            QStringLiteral("F5 - обновление проводника"),
            QStringLiteral("***"),
            QStringLiteral("Эти клавиши действуют, когда"),
            QStringLiteral("в фокусе плейлист, табло"),
            QStringLiteral("«В эфире» или кнопки эфира."),
            QStringLiteral("В проводнике и полях ввода"),
            QStringLiteral("буквы и цифры печатаются."),
            QString()};
}

TfrmHK::TfrmHK(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHK"));
    setWindowTitle(QStringLiteral("Горячие клавиши"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setReadOnly(true);
    text->setPlainText(lines().join(QLatin1Char('\n')));
    text->setAccessibleName(QStringLiteral("Горячие клавиши"));
    // The minimum size keeps all the lines readable without the box shrinking to a sliver.
    text->setMinimumSize(240, 340);
    auto* ok = new QPushButton(QStringLiteral("Ок"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // Being the default button, "Ок" is pressed by Enter, which closes the window.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(text);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace noctiva::app
