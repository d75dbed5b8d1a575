// The library window driven as an operator uses it, on the offscreen platform.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include "companions/vault/program/results_model.hpp"
#include "companions/vault/program/vault_window.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "library_tree.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

// Shares one library tree across the suite, made once, and gives each test its own work folder for
// the library file, so no test sees another's store.
class VaultWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();  // one tree for the suite, made once
        tree_ = test::makeLibraryTree(dir_->file("library"));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    template <typename W>
    static W* find(QWidget& window, const char* name) {
        // Looks a widget up by object name; a missing one marks the test failed but still returns
        // null, so a caller that goes on must check it.
        W* widget = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The store's work the window asked for has come back.
    static void settle(VaultWindow& window) {
        // Spins the event loop for up to 10 s until isBusy is false; a timeout fails the test but
        // does not stop it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isBusy(); }, 10000));
    }
    // Types into the search box and waits for the answer (searches follow a pause in typing).
    static QTableView* searchFor(VaultWindow& window, const QString& text) {
        auto* box = find<QLineEdit>(window, "edSearch");
        box->setText(text);
        // Return is pressed after setText, then settle waits for the window to stop being busy
        // before the results view is read.
        QTest::keyClick(box, Qt::Key_Return);
        settle(window);
        return find<QTableView>(window, "tvResults");
    }
    static QStringList column(QTableView* view, int column) {
        QStringList out;
        // Reads display text through the model, row by row, for one column such as
        // ResultsModel::Title.
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            out << view->model()->index(row, column).data().toString();
        }
        return out;
    }
    void scan(VaultWindow& window) {
        // The spy exists before the click so a scan that ends quickly is not missed; isScanning
        // must be true at once and false after scanFinished, with up to 60 s allowed.
        QSignalSpy finished(&window, &VaultWindow::scanFinished);
        QTest::mouseClick(find<QPushButton>(window, "btScan"), Qt::LeftButton);
        ASSERT_TRUE(window.isScanning());
        ASSERT_TRUE(finished.wait(60000));
        ASSERT_FALSE(window.isScanning());
    }

    static std::unique_ptr<test::TempDir> dir_;
    static test::LibraryTree tree_;
    test::TempDir work_;
};

std::unique_ptr<test::TempDir> VaultWindowTest::dir_;
test::LibraryTree VaultWindowTest::tree_;

TEST_F(VaultWindowTest, EveryControlHasANameAndAnAccessibleName) {
    VaultWindow window(work_.file("Vault.dfs"));
    for (const char* name : {"lvFolders", "btAddFolder", "btRemoveFolder", "btScan", "pbScan",
                             "lbCounts", "edSearch", "tvResults", "btPlay", "btStop"}) {
        QWidget* widget = find<QWidget>(window, name);
        ASSERT_NE(widget, nullptr);
        // Each control must carry an accessible name for screen readers as well as its object
        // name.
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
    }
}

TEST_F(VaultWindowTest, FoldersAreKeptInTheLibrary) {
    const std::string file = work_.file("Vault.dfs");
    {
        VaultWindow window(file);
        settle(window);
        // Given with a trailing slash; the listed folder below shows it removed.
        window.addFolder(QString::fromStdString(tree_.root + "/ru/"));
        window.addFolder(QString::fromStdString(tree_.root + "/en"));
        auto* folders = find<QListWidget>(window, "lvFolders");
        // Written on the store's thread: the window has the calls back before the library does.
        EXPECT_TRUE(window.isBusy());
        // Nothing is listed until settle lets the store's answer come back.
        EXPECT_EQ(folders->count(), 0);
        settle(window);
        ASSERT_EQ(folders->count(), 2);
        EXPECT_EQ(folders->item(0)->text().toStdString(), tree_.root + "/ru");
        folders->setCurrentRow(0);
        // Removing the selected first row leaves only the en folder.
        QTest::mouseClick(find<QPushButton>(window, "btRemoveFolder"), Qt::LeftButton);
        settle(window);
        ASSERT_EQ(folders->count(), 1);
        EXPECT_EQ(folders->item(0)->text().toStdString(), tree_.root + "/en");
    }
    // The window was destroyed above, so a fresh store on the same file shows what was written.
    SqliteStore store(file);
    EXPECT_EQ(store.folders(), std::vector<std::string>{tree_.root + "/en"});
}

TEST_F(VaultWindowTest, ScanCountsAndSearchOverAllFields) {
    VaultWindow window(work_.file("Vault.dfs"));
    window.addFolder(QString::fromStdString(tree_.root));
    settle(window);
    scan(window);
    // The tree holds 5 files the scan reads and 3 it skips; the label reports them in Russian with
    // 0 unchanged and 0 removed.
    EXPECT_EQ(window.lastScan().counts.read, 5u);
    EXPECT_EQ(window.lastScan().counts.skipped, 3u);
    EXPECT_EQ(find<QLabel>(window, "lbCounts")->text(),
              QString::fromUtf8("Прочитано: 5, пропущено: 3, без изменений: 0, удалено: 0"));
    auto* bar = find<QProgressBar>(window, "pbScan");
    // A finished scan leaves the progress bar full.
    EXPECT_EQ(bar->value(), bar->maximum());

    // One box for every field, each file once, in the player's order.
    EXPECT_EQ(column(searchFor(window, QString::fromUtf8("кино")), ResultsModel::Title),
              (QStringList{QString::fromUtf8("Группа крови"), QString::fromUtf8("Кукушка")}));
    EXPECT_EQ(column(searchFor(window, QStringLiteral("1975")), ResultsModel::Artist),
              QStringList{QStringLiteral("Queen")});
    EXPECT_EQ(column(searchFor(window, QString::fromUtf8("металл")), ResultsModel::Artist),
              QStringList{QString::fromUtf8("Ария")});
    EXPECT_EQ(column(searchFor(window, QStringLiteral("00:00")), ResultsModel::Title),
              QStringList{QStringLiteral("Station ID")});
    // "Группа крови" is title and album of one file: it is listed once.
    EXPECT_EQ(searchFor(window, QString::fromUtf8("группа"))->model()->rowCount(), 1);
    // An empty query lists nothing rather than the whole library.
    EXPECT_EQ(searchFor(window, QString())->model()->rowCount(), 0);

    // A rescan with nothing changed reads nothing.
    scan(window);
    // The second scan of the same tree counts all 5 readable files as unchanged.
    EXPECT_EQ(window.lastScan().counts.unchanged, 5u);
    EXPECT_EQ(window.lastScan().counts.read, 0u);
}

TEST_F(VaultWindowTest, ResultsDragAsFileUrls) {
    VaultWindow window(work_.file("Vault.dfs"));
    window.addFolder(QString::fromStdString(tree_.root));
    settle(window);
    scan(window);
    QTableView* view = searchFor(window, QString::fromUtf8("кино"));
    ASSERT_EQ(view->model()->rowCount(), 2);
    view->selectAll();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // selectedIndexes gives one index per cell, yet mimeData must still give one URL per file, in
    // row order.
    ASSERT_GT(selected.size(), 2);  // every column of both rows
    EXPECT_TRUE(view->model()->mimeTypes().contains(QStringLiteral("text/uri-list")));
    // mimeData hands a new object to the caller, so unique_ptr owns and frees it.
    std::unique_ptr<QMimeData> mime(view->model()->mimeData(selected));
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->urls(),
              (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(tree_.kinoMp3)),
                           QUrl::fromLocalFile(QString::fromStdString(tree_.kinoWma))}));
    // The model's flags and the view must both allow dragging for a drag to start.
    EXPECT_TRUE(view->model()->flags(selected.front()).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(view->dragEnabled());
}

TEST_F(VaultWindowTest, ALibraryThatCannotBeOpenedIsSaidAndNothingIsTouched) {
    // The work folder itself is passed as the library file, so opening it fails.
    VaultWindow window(work_.path());  // a folder, not a file
    settle(window);
    // After the failed open, scan and search stay disabled and the status bar carries a message.
    EXPECT_FALSE(find<QPushButton>(window, "btScan")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>(window, "edSearch")->isEnabled());
    EXPECT_FALSE(window.statusBar()->currentMessage().isEmpty());
}

}  // namespace
}  // namespace noctiva::companions::vault

// QApplication must exist before any widget; it is made first and takes the Qt arguments it knows
// before gtest reads the rest.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
