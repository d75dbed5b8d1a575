/*
 * Shows the core's messages and the window's questions as modal QMessageBox dialogs centred on
 * owner_. Each text and caption passes through boxText, which decodes UTF-8 and turns CR LF into
 * LF. Each icon is mapped through boxIcon.
 */
#include "app/message_boxes.hpp"

#include <QMessageBox>
#include <QString>

namespace noctiva::app {

namespace {

QString boxText(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Only CR LF pairs are replaced; a lone CR is left as it is.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QMessageBox::Icon boxIcon(base::MessageIcon icon) {
    switch (icon) {
        case base::MessageIcon::Information:
            return QMessageBox::Information;
        case base::MessageIcon::Warning:
            return QMessageBox::Warning;
        case base::MessageIcon::Error:
            return QMessageBox::Critical;
        case base::MessageIcon::Question:
            return QMessageBox::Question;
        case base::MessageIcon::None:
            break;
    }
    // MessageIcon::None, and any value outside the listed cases, gives a box with no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxes::showMessage(std::string_view text, std::string_view caption,
                               base::MessageIcon icon) {
    QMessageBox box(boxIcon(icon), boxText(caption), boxText(text), QMessageBox::Ok, owner_);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

bool MessageBoxes::askYesNo(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, boxText(caption), boxText(text),
                    QMessageBox::Yes | QMessageBox::No, owner_);
    // With only Yes and No on offer, any result other than Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

Answer MessageBoxes::askYesNoCancel(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, boxText(caption), boxText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner_);
    // Any result other than Yes or No, including the Cancel button, maps to Answer::Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

}  // namespace noctiva::app
