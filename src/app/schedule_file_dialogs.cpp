/*
 * Supplies the desktop implementations of the schedule editor's three file choices: a playlist to
 * open, and a ".sdl" list to open or save. An empty string is returned when the dialog is
 * cancelled.
 */
#include "app/schedule_file_dialogs.hpp"

#include <QFileDialog>

namespace noctiva::app {

namespace {

const QString kScheduleFilter = QStringLiteral("Файлы расписания SDL (*.sdl)");

}  // namespace

QString QtScheduleFileDialogs::openPlaylist(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Выбрать плейлист"), QString(),
                                        QStringLiteral("PlayList (*.m3u *.m3u8)"));
}

QString QtScheduleFileDialogs::openSchedule(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Загрузить список"), folder,
                                        kScheduleFilter);
}

QString QtScheduleFileDialogs::saveSchedule(QWidget* parent, const QString& folder) {
    // A dialog object rather than the static helper, so that a name typed without an extension is
    // given ".sdl".
    QFileDialog dialog(parent, QStringLiteral("Сохранить список"), folder, kScheduleFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sdl"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace noctiva::app
