#pragma once

#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "companions/vault/program/preview_player.hpp"
#include "companions/vault/program/store_thread.hpp"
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
// heard before they go on air. The window never waits on the library: every read and write of
// the store runs on the store's own thread, and its result comes back to the window as an event.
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
    // Store work asked by the window is still on its way (the folder list, a search).
    bool isBusy() const { return storeJobs_ > 0; }
    ScanResult lastScan() const { return lastScan_; }

  signals:
    void scanFinished();

  private:
    void buildWidgets();
    // Runs `job` on the store's thread; the function it returns then runs on the window's. A
    // library that could not be opened runs nothing; a StoreError is reported.
    void withStore(std::function<std::function<void()>(Store&)> job);
    void libraryOpened(bool ok, const QString& error);
    void showFolders(const std::vector<std::string>& folders);
    void refreshFolders();
    void runSearch();
    void showProgress(const ScanProgress& progress);
    void finishScan(const ScanResult& result, const QString& error);
    void playSelected();
    void reportError(const QString& text);

    std::string libraryFile_;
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
    int storeJobs_ = 0;
    // The last search asked: an older one's results are dropped.
    std::uint64_t searchAsked_ = 0;
    // Last: it goes first, finishing the job under way while the window is still whole.
    std::unique_ptr<StoreThread> store_;
};

}  // namespace noctiva::companions::vault
