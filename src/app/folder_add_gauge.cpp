/*
 * Drives the status-bar widgets while a folder is added. The first scanning or adding call of a
 * run goes through begin(), which resets the unreadable count, disables the locked widget and
 * shows the Esc hint. Later calls update the folder label or the gauge and let events run for up
 * to 5 ms. finished() hides the three widgets and enables the locked one again. The widgets are
 * held as QPointers, so any that have been destroyed are skipped.
 */
#include "app/folder_add_gauge.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace noctiva::app {

void FolderAddGauge::attach(QProgressBar* gauge, QLabel* folder, QLabel* esc,
                            QWidget* lockedWhileAdding) {
    // Any of these may be null; each use checks its pointer first.
    gauge_ = gauge;
    folder_ = folder;
    esc_ = esc;
    locked_ = lockedWhileAdding;
}

void FolderAddGauge::begin() {
    // Only the first call of a run resets the count and locks the widget, so later scanning calls
    // keep adding to the tally.
    if (running_) {
        return;
    }
    running_ = true;
    unreadable_ = 0;
    if (locked_) {
        locked_->setEnabled(false);
    }
    if (esc_) {
        esc_->show();
    }
}

void FolderAddGauge::pump() {
    // Handles pending events for at most 5 ms, letting repaints and the Esc key through between
    // steps of the add.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void FolderAddGauge::scanningFolder(const std::string& folder) {
    begin();
    if (folder_) {
        folder_->setText(QString::fromStdString(folder));
        folder_->show();
    }
    pump();
}

void FolderAddGauge::folderUnreadable(const std::string& /*folder*/) {
    // Only counted; the total is read through unreadableFolders().
    ++unreadable_;
}

void FolderAddGauge::addingStarted(std::size_t /*files*/) {
    begin();
    if (folder_) {
        folder_->hide();
    }
    if (gauge_) {
        // Reset to 0 first, so the value left by an earlier run is not shown.
        gauge_->setValue(0);
        gauge_->show();
    }
    pump();
}

void FolderAddGauge::progress(int percent) {
    if (gauge_) {
        gauge_->setValue(percent);
    }
    pump();
}

void FolderAddGauge::waiting() {
    pump();
}

void FolderAddGauge::finished() {
    // Cleared so that the next run goes through begin() again.
    running_ = false;
    for (QWidget* w : {static_cast<QWidget*>(gauge_.data()), static_cast<QWidget*>(folder_.data()),
                       static_cast<QWidget*>(esc_.data())}) {
        if (w != nullptr) {
            w->hide();
        }
    }
    if (locked_) {
        locked_->setEnabled(true);
    }
}

}  // namespace noctiva::app
