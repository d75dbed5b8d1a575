#pragma once

#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "companions/vault/program/preview_player.hpp"
#include "companions/vault/scanner.hpp"
#include "companions/vault/store.hpp"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;

namespace noctiva::companions::vault {

class ResultsModel;

// The operator's library window: the library's folders with add and remove, a scan of them on a
// worker thread (progress, files read and skipped) while the window stays usable, a search box
// over every field, and the results, which drag into the player's lists as files and can be
// heard before they go on air.
class VaultWindow final : public QMainWindow {
    Q_OBJECT
  public:
    explicit VaultWindow(std::string libraryFile, QWidget* parent = nullptr);
    ~VaultWindow() override;

    // What the buttons do, for the dialogs' callers and for tests.
    void addFolder(const QString& folder);
    void removeSelectedFolder();
    void startScan();
    void cancelScan();
    bool isScanning() const { return scanThread_.joinable(); }
    ScanResult lastScan() const { return lastScan_; }

  signals:
    void scanFinished();

  private:
    void buildWidgets();
    void refreshFolders();
    void runSearch();
    void showProgress(const ScanProgress& progress);
    void finishScan(const ScanResult& result, const QString& error);
    void playSelected();
    void reportError(const QString& text);

    std::string libraryFile_;
    std::unique_ptr<Store> store_;
    PreviewPlayer preview_;
    QTimer searchDelay_;

    QListWidget* folders_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QPushButton* removeFolderButton_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* counts_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* results_ = nullptr;
    ResultsModel* model_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;

    std::atomic<bool> cancel_{false};
    std::jthread scanThread_;
    ScanResult lastScan_;
};

}  // namespace noctiva::companions::vault
