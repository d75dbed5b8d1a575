// Help, the about box and the hot-keys window.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "app/form1.hpp"
#include "app/help_location.hpp"
#include "app/small_windows.hpp"

namespace noctiva::app {

QString TForm1::helpFolder() const {
    if (!options_.helpFolder.empty()) {
        return QString::fromStdString(options_.helpFolder);
    }
    return findHelpFolder(QCoreApplication::applicationDirPath());
}

void TForm1::aHelpContentExecute() {
    const QString index = helpFolder() + QStringLiteral("/index.html");
    // A missing guide is said plainly rather than left to whatever the browser makes of it.
    if (!QFileInfo::exists(index)) {
        boxes_->showMessage("Справка не найдена: " + index.toStdString(), "Справка",
                            base::MessageIcon::Warning);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(index))) {
        boxes_->showMessage("Не удалось открыть справку в браузере: " + index.toStdString(),
                            "Справка", base::MessageIcon::Warning);
    }
}

void TForm1::N40Click() {
    auto* box = new Taboutfrm(this);
    box->exec();
}

void TForm1::N48Click() {
    auto* box = new TfrmHK(this);
    box->exec();
}

}  // namespace noctiva::app
