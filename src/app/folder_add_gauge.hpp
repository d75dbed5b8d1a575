#pragma once

#include <QPointer>
#include <cstddef>
#include <string>

#include "playlists/add_dir.hpp"

class QLabel;
class QProgressBar;
class QWidget;

namespace noctiva::app {

// Shows a long folder add in the status bar: the folder being scanned with "ESC - отмена"
// beside it, then the gauge. Each call lets the window's events run, so it repaints and Esc
// reaches the cancel flag; the widget that must not change meanwhile is disabled.
class FolderAddGauge final : public playlists::AddDirProgress {
  public:
    void attach(QProgressBar* gauge, QLabel* folder, QLabel* esc, QWidget* lockedWhileAdding);

    void scanningFolder(const std::string& folder) override;
    void folderUnreadable(const std::string& folder) override;
    void addingStarted(std::size_t files) override;
    void progress(int percent) override;
    void waiting() override;
    void finished() override;

    int unreadableFolders() const { return unreadable_; }

  private:
    void begin();
    static void pump();

    QPointer<QProgressBar> gauge_;
    QPointer<QLabel> folder_;
    QPointer<QLabel> esc_;
    QPointer<QWidget> locked_;
    bool running_ = false;
    int unreadable_ = 0;
};

}  // namespace noctiva::app
