/*
 * Builds the operator's library window and sends its work to two threads. Folder lists and
 * searches are jobs on the StoreThread; the continuation each job returns comes back to the
 * window's thread as a queued call. A scan runs on a jthread with a store connection of its own,
 * followed by a loudness pass, and reports progress and its result the same way. storeJobs_ counts
 * the store jobs posted and not yet returned, the opening included. searchAsked_ drops stale
 * search answers, and cancel_, shared with the scan thread, stops a scan.
 */
#include "companions/vault/program/vault_window.hpp"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "companions/vault/all_fields_search.hpp"
#include "companions/vault/loudness_pass.hpp"
#include "companions/vault/program/results_model.hpp"

namespace noctiva::companions::vault {

namespace {

// Sets the object and accessible names and returns the widget, so a widget can be created and
// named in one expression.
template <typename W>
W* named(W* widget, const char* name, const QString& accessible) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

QString countsText(const ScanCounts& c) {
    return QString::fromUtf8("Прочитано: %1, пропущено: %2, без изменений: %3, удалено: %4")
        .arg(c.read)
        .arg(c.skipped)
        .arg(c.unchanged)
        .arg(c.removed);
}

}  // namespace

VaultWindow::VaultWindow(std::string libraryFile, QWidget* parent)
    : QMainWindow(parent), libraryFile_(std::move(libraryFile)) {
    setObjectName(QStringLiteral("VaultMainWindow"));
    setWindowTitle(QString::fromUtf8("Музыкальная база"));
    buildWidgets();
    // The opening counts as a store job until libraryOpened decrements it, so isBusy is true from
    // construction.
    ++storeJobs_;
    // This runs on the store thread. It reports the outcome to the window by a queued call and
    // catches StoreError itself, because anything `open` throws would be lost there.
    store_ = std::make_unique<StoreThread>([this]() -> std::unique_ptr<Store> {
        try {
            auto store = openStore(libraryFile_);
            QMetaObject::invokeMethod(
                this, [this] { libraryOpened(true, {}); }, Qt::QueuedConnection);
            return store;
        } catch (const StoreError& e) {
            QMetaObject::invokeMethod(
                this, [this, error = QString::fromUtf8(e.what())] { libraryOpened(false, error); },
                Qt::QueuedConnection);
            return nullptr;
        }
    });
    // Posted after the opening, so it runs once the store exists. If the opening failed, the job
    // is skipped, but its decrement still comes back.
    refreshFolders();
    // A search per keystroke, once typing pauses: each one is a few queries of the word index.
    searchDelay_.setSingleShot(true);
    // A single-shot timer restarted by each keystroke, so the search runs 150 ms after the last
    // one.
    searchDelay_.setInterval(150);
    connect(&searchDelay_, &QTimer::timeout, this, &VaultWindow::runSearch);
    resize(900, 600);
}

VaultWindow::~VaultWindow() {
    // Stops a running scan and waits for it, because its thread uses cancel_ and libraryFile_ of
    // this window.
    cancel_ = true;
    if (scanThread_.joinable()) {
        scanThread_.join();
    }
}

void VaultWindow::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* folderRow = new QHBoxLayout;
    folders_ = named(new QListWidget(central), "lvFolders", QString::fromUtf8("Папки базы"));
    folders_->setMaximumHeight(110);
    auto* folderButtons = new QVBoxLayout;
    addFolderButton_ = named(new QPushButton(QString::fromUtf8("Добавить папку..."), central),
                             "btAddFolder", QString::fromUtf8("Добавить папку"));
    removeFolderButton_ = named(new QPushButton(QString::fromUtf8("Убрать папку"), central),
                                "btRemoveFolder", QString::fromUtf8("Убрать папку"));
    scanButton_ = named(new QPushButton(QString::fromUtf8("Сканировать"), central), "btScan",
                        QString::fromUtf8("Сканировать папки"));
    folderButtons->addWidget(addFolderButton_);
    folderButtons->addWidget(removeFolderButton_);
    folderButtons->addWidget(scanButton_);
    folderButtons->addStretch();
    folderRow->addWidget(folders_, 1);
    folderRow->addLayout(folderButtons);
    layout->addLayout(folderRow);

    auto* scanRow = new QHBoxLayout;
    progress_ = named(new QProgressBar(central), "pbScan", QString::fromUtf8("Ход сканирования"));
    // A 0..1 range at value 0 shows an empty bar until a scan starts; startScan switches it to
    // 0..0, the busy state.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    counts_ = named(new QLabel(countsText({}), central), "lbCounts",
                    QString::fromUtf8("Итог сканирования"));
    scanRow->addWidget(progress_, 1);
    scanRow->addWidget(counts_);
    layout->addLayout(scanRow);

    search_ = named(new QLineEdit(central), "edSearch", QString::fromUtf8("Поиск по всем полям"));
    search_->setPlaceholderText(QString::fromUtf8("Поиск по всем полям"));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);

    model_ = new ResultsModel(this);
    results_ = named(new QTableView(central), "tvResults", QString::fromUtf8("Найденные файлы"));
    results_->setModel(model_);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_->setDragEnabled(true);
    results_->setDragDropMode(QAbstractItemView::DragOnly);
    results_->setDefaultDropAction(Qt::CopyAction);
    results_->verticalHeader()->hide();
    results_->verticalHeader()->setDefaultSectionSize(20);
    results_->horizontalHeader()->setStretchLastSection(true);
    results_->setWordWrap(false);
    layout->addWidget(results_, 1);

    auto* playRow = new QHBoxLayout;
    playButton_ = named(new QPushButton(QString::fromUtf8("Прослушать"), central), "btPlay",
                        QString::fromUtf8("Прослушать выбранный файл"));
    stopButton_ = named(new QPushButton(QString::fromUtf8("Стоп"), central), "btStop",
                        QString::fromUtf8("Остановить прослушивание"));
    playRow->addWidget(playButton_);
    playRow->addWidget(stopButton_);
    playRow->addStretch();
    layout->addLayout(playRow);
    setCentralWidget(central);

    connect(addFolderButton_, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QString::fromUtf8("Папка для базы"));
        // An empty string means the dialog was cancelled, so nothing is added.
        if (!folder.isEmpty()) {
            addFolder(folder);
        }
    });
    connect(removeFolderButton_, &QPushButton::clicked, this, &VaultWindow::removeSelectedFolder);
    // The scan button doubles as the stop button while a scan runs; startScan and finishScan
    // switch its text.
    connect(scanButton_, &QPushButton::clicked, this, [this] {
        if (isScanning()) {
            cancelScan();
        } else {
            startScan();
        }
    });
    // Typing only restarts the delay; pressing Enter searches at once.
    connect(search_, &QLineEdit::textChanged, this, [this] { searchDelay_.start(); });
    connect(search_, &QLineEdit::returnPressed, this, &VaultWindow::runSearch);
    connect(playButton_, &QPushButton::clicked, this, &VaultWindow::playSelected);
    connect(results_, &QTableView::doubleClicked, this, &VaultWindow::playSelected);
    connect(stopButton_, &QPushButton::clicked, this, [this] { preview_.stop(); });
}

void VaultWindow::reportError(const QString& text) {
    // Errors also go to stderr, because the status bar's next message replaces them.
    std::fprintf(stderr, "vault: %s\n", text.toUtf8().constData());
    statusBar()->showMessage(text);
}

void VaultWindow::withStore(std::function<std::function<void()>(Store&)> job) {
    ++storeJobs_;
    store_->post([this, job = std::move(job)](Store* store) {
        std::function<void()> then;
        // With no store, the job is skipped, but the queued decrement below still runs, so
        // storeJobs_ stays balanced.
        if (store != nullptr) {
            try {
                then = job(*store);
            } catch (const StoreError& e) {
                // A StoreError becomes a continuation that reports it on the window's thread;
                // other exceptions are not caught here.
                then = [this, error = QString::fromUtf8(e.what())] { reportError(error); };
            }
        }
        // The queued call with `this` as context runs the decrement and the continuation on the
        // window's thread, never on the store's.
        QMetaObject::invokeMethod(
            this,
            [this, then = std::move(then)] {
                --storeJobs_;
                if (then) {
                    then();
                }
            },
            Qt::QueuedConnection);
    });
}

void VaultWindow::libraryOpened(bool ok, const QString& error) {
    --storeJobs_;
    // This decrement matches the increment in the constructor; success needs nothing else.
    if (ok) {
        return;
    }
    reportError(error);
    // After a failed opening, the folder, scan and search controls are disabled. Play and stop
    // stay enabled, but the results stay empty.
    for (QWidget* w : std::initializer_list<QWidget*>{addFolderButton_, removeFolderButton_,
                                                      scanButton_, search_}) {
        w->setEnabled(false);
    }
}

void VaultWindow::showFolders(const std::vector<std::string>& folders) {
    folders_->clear();
    for (const std::string& folder : folders) {
        folders_->addItem(QString::fromStdString(folder));
    }
}

void VaultWindow::refreshFolders() {
    withStore([this](Store& store) {
        // The folder list is read on the store thread and moved into the continuation by value, so
        // the window never touches the store.
        return [this, folders = store.folders()] { showFolders(folders); };
    });
}

void VaultWindow::addFolder(const QString& folder) {
    // libraryFolder runs on the window's thread before the job is posted; addFolder and the reread
    // run on the store's.
    withStore([this, folder = libraryFolder(folder.toStdString())](Store& store) {
        store.addFolder(folder);
        return [this, folders = store.folders()] { showFolders(folders); };
    });
}

void VaultWindow::removeSelectedFolder() {
    const QListWidgetItem* item = folders_->currentItem();
    // Removal is refused during a scan, when the remove button is also disabled.
    if (item == nullptr || isScanning()) {
        return;
    }
    withStore([this, folder = item->text().toStdString()](Store& store) {
        store.removeFolder(folder);
        return [this, folders = store.folders()] {
            showFolders(folders);
            // Searches again so the results follow the library after the removal.
            runSearch();
        };
    });
}

void VaultWindow::startScan() {
    if (isScanning()) {
        return;
    }
    // The folders to scan are taken from the list as shown, not read from the store.
    std::vector<std::string> folders;
    folders.reserve(static_cast<std::size_t>(folders_->count()));
    for (int i = 0; i < folders_->count(); ++i) {
        folders.push_back(folders_->item(i)->text().toStdString());
    }
    if (folders.empty()) {
        statusBar()->showMessage(QString::fromUtf8("Добавьте папку, чтобы сканировать"));
        return;
    }
    // Reset before the thread starts, since an earlier stop left it true.
    cancel_ = false;
    scanButton_->setText(QString::fromUtf8("Остановить"));
    removeFolderButton_->setEnabled(false);
    addFolderButton_->setEnabled(false);
    progress_->setRange(0, 0);  // busy until the files are counted
    statusBar()->showMessage(QString::fromUtf8("Сканирование..."));

    // The scan writes through a connection of its own; the window's searches go on reading
    // through the window's connection meanwhile.
    scanThread_ = std::jthread([this, folders = std::move(folders)] {
        ScanOptions options;
        options.cancel = &cancel_;
        // Each progress report is copied into a queued call, because the scan thread must not
        // touch widgets.
        options.onProgress = [this](const ScanProgress& p) {
            QMetaObject::invokeMethod(
                this, [this, p] { showProgress(p); }, Qt::QueuedConnection);
        };
        options.onSkipped = [](const std::string& path, const std::string& why) {
            std::fprintf(stderr, "vault: skipped %s: %s\n", path.c_str(), why.c_str());
        };
        ScanResult result;
        QString error;
        try {
            auto store = openStore(libraryFile_);
            result = scanFolders(*store, folders, options);
            // A cancelled scan skips the loudness pass.
            if (!result.cancelled) {
                // The loudness of new tracks, in a pass of its own: it decodes whole files, so
                // it comes after the tags, and "Остановить" stops it too.
                LoudnessPassOptions pass;
                pass.cancel = &cancel_;
                pass.onProgress = [this](std::size_t done, std::size_t total) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, done, total] {
                            statusBar()->showMessage(
                                QString::fromUtf8("Измерение громкости: %1 из %2")
                                    .arg(done)
                                    .arg(total));
                        },
                        Qt::QueuedConnection);
                };
                measureLoudness(*store, pass);
            }
        } catch (const StoreError& e) {
            error = QString::fromUtf8(e.what());
        }
        // finishScan is queued even after an error, so the buttons and progress bar are always
        // restored.
        QMetaObject::invokeMethod(
            this, [this, result, error] { finishScan(result, error); }, Qt::QueuedConnection);
    });
}

void VaultWindow::cancelScan() {
    // Only sets the flag; the scan stops at its next check, and finishScan then resets the window.
    cancel_ = true;
}

void VaultWindow::showProgress(const ScanProgress& p) {
    // A toRead of 0 would make the range 0..0, which is the busy state. Using at least 1 shows a
    // full bar instead: toRead 0 gives range 0..1 at value 1, and toRead 40 with done 10 shows 10
    // of 40.
    progress_->setRange(0, static_cast<int>(std::max<std::size_t>(p.toRead, 1)));
    progress_->setValue(static_cast<int>(p.toRead == 0 ? 1 : p.done));
    counts_->setText(countsText(p.counts));
}

void VaultWindow::finishScan(const ScanResult& result, const QString& error) {
    // The thread posts this call as its last act, so the join waits at most for it to return;
    // afterwards isScanning is false.
    if (scanThread_.joinable()) {
        scanThread_.join();
    }
    lastScan_ = result;
    scanButton_->setText(QString::fromUtf8("Сканировать"));
    removeFolderButton_->setEnabled(true);
    addFolderButton_->setEnabled(true);
    progress_->setRange(0, 1);
    progress_->setValue(1);
    counts_->setText(countsText(result.counts));
    // One message only: a store error takes precedence over unreachable folders, and only the
    // first unreachable folder is named.
    if (!error.isEmpty()) {
        reportError(error);
    } else if (!result.unreachable.empty()) {
        reportError(QString::fromUtf8("Папка недоступна, её записи сохранены: %1")
                        .arg(QString::fromStdString(result.unreachable.front())));
    } else {
        statusBar()->showMessage(result.cancelled ? QString::fromUtf8("Сканирование остановлено")
                                                  : QString::fromUtf8("Сканирование завершено"));
    }
    // Searches again so the records the scan added or changed appear; scanFinished is emitted
    // before that search returns.
    runSearch();
    emit scanFinished();
}

void VaultWindow::runSearch() {
    searchDelay_.stop();
    // Each search takes a new number, and only the answer carrying the latest number is shown.
    const std::uint64_t asked = ++searchAsked_;
    withStore([this, asked, text = search_->text().toStdString()](Store& store) {
        // searchAllFields runs on the store thread and returns at most kMaxResults records, which
        // move into the continuation.
        return [this, asked, results = searchAllFields(store, text, kMaxResults)]() mutable {
            if (asked == searchAsked_) {  // else a later search is on its way
                model_->setResults(std::move(results));
            }
        };
    });
}

void VaultWindow::playSelected() {
    // Plays the first selected row, or the current index's row when no whole row is selected. An
    // invalid index gives row -1, so record() is null and nothing plays.
    const QModelIndexList rows = results_->selectionModel()->selectedRows();
    const QModelIndex current = rows.isEmpty() ? results_->currentIndex() : rows.front();
    const TrackRecord* record = model_->record(current.row());
    if (record == nullptr) {
        return;
    }
    std::string why;
    // A failure is only reported; play has already stopped any earlier preview.
    if (!preview_.play(record->path, why)) {
        reportError(QString::fromStdString(record->path + ": " + why));
    }
}

}  // namespace noctiva::companions::vault
