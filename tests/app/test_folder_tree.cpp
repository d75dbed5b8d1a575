// The folder tree in the window: a double click on a file adds it to Master, so does a drag; the
// folder shown comes back with the profile; a folder that cannot be read is told in one box.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "app/form1.hpp"
#include "support/form_fixture.hpp"
#include "ui/sh_view.hpp"
#include "ui/ws_list_view.hpp"

using noctiva::testing::FormFixture;
using noctiva::ui::TRvFolderTreeView;

// Qt Test case for the folder tree. Its one fixture is built once in initTestCase and reset before
// each test function by init, so every function starts from that reset state. Each function makes
// and drops its own window.
class TestFolderTree : public QObject {
    Q_OBJECT

    FormFixture fx_;

    // The window's tree, its tab shown.
    static TRvFolderTreeView* shownTree(noctiva::app::TForm1& window) {
        // The tree is found by objectName. A null result is passed back as is; only some callers
        // check it before use.
        auto* tree = FormFixture::find<TRvFolderTreeView>(window, "SHView");
        if (tree == nullptr) {
            return nullptr;
        }
        // Walks up from the tree to the first enclosing QTabWidget and shows the tree's direct
        // parent as that widget's page, so visualRect and the mouse events below act on a shown
        // widget. If no tab widget is met, the tree is returned and nothing is switched.
        for (QWidget* up = tree->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                tabs->setCurrentWidget(tree->parentWidget());
                break;
            }
        }
        return tree;
    }

  private slots:
    void initTestCase() {
        // Stops the whole test case at once if the fixture cannot be built, so no function runs
        // against missing files.
        QVERIFY2(fx_.setUp(1), "the fixture folder or its sox tone could not be made");
    }

    void init() { fx_.reset(); }

    void doubleClickAddsTheFileToMaster() {
        std::unique_ptr<noctiva::app::TForm1> window = fx_.makeWindow();
        QVERIFY(window != nullptr);
        TRvFolderTreeView* tree = shownTree(*window);
        QVERIFY(tree != nullptr);
        QCOMPARE(tree->accessibleName(), QString("Проводник"));
        // canonicalFilePath resolves symlinks and relative parts, so the string matches the one
        // Directory() reports. It is empty if the file does not exist.
        const QString tone = QFileInfo(fx_.tones().front()).canonicalFilePath();
        // setDirectory is given a file, not a folder. QTRY_COMPARE polls, up to its default five
        // seconds, until the tree reports that same path.
        tree->setDirectory(tone);
        QTRY_COMPARE(tree->Directory(), tone);
        // Master starts empty, so a count of 1 afterwards shows the double click added exactly one
        // row.
        QCOMPARE(window->lists().master().size(), 0);

        // The current index is expected to be the file that setDirectory selected.
        const QModelIndex file = tree->currentIndex();
        tree->scrollTo(file);
        const QPoint at = tree->visualRect(file).center();
        // The plain click first gives the view the press and release that come before a real
        // double click.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(window->lists().master().size(), 1);
        QCOMPARE(QString::fromStdString(window->lists().master().fields(0).FileName), tone);
        // The add must show no message box.
        QVERIFY(fx_.boxes().empty());
    }

    // What the tree drags out is what the lists take in.
    void fileDraggedFromTheTreeDropsOnMaster() {
        std::unique_ptr<noctiva::app::TForm1> window = fx_.makeWindow();
        QVERIFY(window != nullptr);
        TRvFolderTreeView* tree = shownTree(*window);
        const QString tone = QFileInfo(fx_.tones().front()).canonicalFilePath();
        tree->setDirectory(tone);
        QTRY_COMPARE(tree->Directory(), tone);
        // The tree's own model builds the payload from the selection, the same data a drag from
        // the tree carries. The caller owns what mimeData returns, and the unique_ptr frees it.
        const std::unique_ptr<QMimeData> mime(
            tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
        QVERIFY(mime != nullptr);
        auto* master = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVMaster");
        const QPoint at = master->viewport()->rect().center();
        // The events are sent directly, so nothing checks acceptance on the test's behalf. The
        // drop is sent only after the enter has been seen to be accepted, as in a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(master->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(master->viewport(), &drop);
        QTRY_COMPARE(window->lists().master().size(), 1);
        QCOMPARE(QString::fromStdString(window->lists().master().fields(0).FileName), tone);
    }

    // The profile keeps the folder shown (a selected file stands for its folder); a stored
    // folder that is gone opens the tree at the home folder.
    void theFolderShownComesBackAfterARestart() {
        const QString base = QFileInfo(fx_.path()).canonicalFilePath();
        const QString tone = QFileInfo(fx_.tones().front()).canonicalFilePath();
        {
            // The first window is destroyed at the end of this block, after close() has returned
            // true, before the second is made.
            std::unique_ptr<noctiva::app::TForm1> first = fx_.makeWindow();
            QVERIFY(first != nullptr);
            TRvFolderTreeView* tree = shownTree(*first);
            tree->setDirectory(tone);
            QTRY_COMPARE(tree->Directory(), tone);
            QVERIFY(first->close());
        }
        {
            std::unique_ptr<noctiva::app::TForm1> second = fx_.makeWindow();
            QVERIFY(second != nullptr);
            TRvFolderTreeView* tree = shownTree(*second);
            // The stored path was a file, so the second window opens its folder: absolutePath of
            // the file, the part of the path above its name.
            QTRY_COMPARE(tree->Directory(), QFileInfo(tone).absolutePath());
            // mkpath works relative to base and creates base/later.
            QVERIFY(QDir(base).mkpath("later"));
            tree->setDirectory(base + "/later");
            QTRY_COMPARE(tree->Directory(), base + "/later");
            QVERIFY(second->close());
        }
        // The folder stored by the second window is removed, so the third must fall back to the
        // home folder.
        QVERIFY(QDir(base + "/later").removeRecursively());
        std::unique_ptr<noctiva::app::TForm1> third = fx_.makeWindow();
        QVERIFY(third != nullptr);
        QTRY_COMPARE(shownTree(*third)->Directory(), QDir::homePath());
        QVERIFY(fx_.boxes().empty());
    }

    void vanishedFolderIsToldInOneBox() {
        std::unique_ptr<noctiva::app::TForm1> window = fx_.makeWindow();
        QVERIFY(window != nullptr);
        TRvFolderTreeView* tree = shownTree(*window);
        QVERIFY(tree != nullptr);
        const QString base = QFileInfo(fx_.path()).canonicalFilePath();
        // Making "gone" with a subfolder gives its node a child to expand.
        QVERIFY(QDir(base).mkpath("gone/inner"));
        tree->setDirectory(base + "/gone");
        QTRY_COMPARE(tree->Directory(), base + "/gone");
        // The index is taken while the folder still exists. The folder is then removed on disk, so
        // the expand below meets a folder that is no longer there.
        const QModelIndex gone = tree->currentIndex();
        QVERIFY(QDir(base + "/gone").removeRecursively());
        tree->expand(gone);
        // Exactly one box is expected, not one per failed read.
        QTRY_COMPARE(fx_.boxes().size(), std::size_t{1});
        const QString text = QString::fromStdString(fx_.boxes().front());
        // Only the start and end of the text are fixed, because the path in between depends on the
        // fixture folder. The "/" after the prefix shows the path is absolute.
        QVERIFY2(text.startsWith("Error: В дисководе /") && text.endsWith(" нет диска."),
                 qPrintable(text));
        // The failed expand leaves the node with no rows.
        QCOMPARE(tree->model()->rowCount(gone), 0);
        // After a short wait the count is checked again, so a second box raised by later events
        // would fail the test.
        QTest::qWait(50);
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
    }
};

QTEST_MAIN(TestFolderTree)
#include "test_folder_tree.moc"
