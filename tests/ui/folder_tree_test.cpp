// The folder tree on a temporary folder standing in for a volume: what it lists, reading on
// expand and forgetting on collapse, batches, the held-back change event, F5, renaming, a folder
// that cannot be read, Directory and the double click.
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ui/sh_view.hpp"
#include "ui/volumes.hpp"
#include "ui_tests.hpp"

using noctiva::ui::FolderTreeModel;
using noctiva::ui::TRvFolderTreeView;
using noctiva::ui::Volume;
using noctiva::ui::VolumeType;
using namespace noctiva::uitest;

namespace {

void touch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write("x");
}

// Collects the display text of column 0 for the rows the model holds now. A folder that has not
// been read yet gives an empty list, because rowCount counts only rows already loaded.
QStringList childNames(FolderTreeModel& model, const QModelIndex& parent) {
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        names << model.index(row, 0, parent).data().toString();
    }
    return names;
}

// Returns the first row whose display text equals `name` exactly (case counts), or an invalid
// index when no loaded row matches.
QModelIndex childNamed(FolderTreeModel& model, const QModelIndex& parent, const QString& name) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (child.data().toString() == name) {
            return child;
        }
    }
    return {};
}

}  // namespace

// Each test function gets a fresh temporary folder and a fresh shown view from init(), and
// cleanup() destroys both, so no listing or expansion carries over from one test to the next.
class FolderTreeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Top-level widget with no parent; the unique_ptr owns it and cleanup() deletes it.
    std::unique_ptr<TRvFolderTreeView> tree_;

    QString root() const { return dir_->path(); }
    FolderTreeModel& model() { return tree_->folderModel(); }
    // The single volume passed in init() is row 0 under the desktop node.
    QModelIndex volume() { return model().index(0, 0, model().desktopIndex()); }

    // Expands `index` and waits until all its rows are in.
    bool expandAndWait(const QModelIndex& index) {
        tree_->expand(index);
        // Reading is asynchronous, so this polls isListed for up to 5000 ms and returns false on
        // timeout; callers wrap it in QVERIFY so a hang becomes a failure.
        return QTest::qWaitFor([&] { return model().isListed(index); }, 5000);
    }

  private slots:
    // A volume holding folders, playable and other files, hidden entries and "line.in".
    void init() {
        // QTemporaryDir replaces XXXXXX with unique characters, and the folder is removed when
        // dir_ is reset.
        dir_ = std::make_unique<QTemporaryDir>(testTempBase() + "/tree-XXXXXX");
        QVERIFY(dir_->isValid());
        const QDir base(root());
        // Empty has no entries at all, OnlyText holds only a non-playable file, and .hidden checks
        // that dot-folders are left out.
        for (const char* folder : {"Music", "Music/Sub", "Empty", "OnlyText", ".hidden"}) {
            QVERIFY(base.mkpath(QString::fromLatin1(folder)));
        }
        // Extensions mix cases (B.WAV, cd.CDA) and kinds: playable, non-playable (txt, jpg, m3u),
        // the dot-file .e.mp3 and the name line.in, so each listing test can check the filter.
        for (const char* file : {"Music/a.mp3", "Music/B.WAV", "Music/line.in", "Music/cover.jpg",
                                 "Music/notes.txt", "Music/Sub/x.ogg", "OnlyText/readme.txt",
                                 "c.ogg", "d.txt", ".e.mp3", "track.wma", "cd.CDA", "list.m3u"}) {
            touch(root() + '/' + QString::fromLatin1(file));
        }
        // One Local volume named "Test" rooted at the temporary folder.
        tree_ = std::make_unique<TRvFolderTreeView>(
            std::vector<Volume>{{"Test", root(), VolumeType::Local}}, nullptr);
        tree_->resize(300, 400);
        tree_->show();
        // Widget geometry, visualRect and key or mouse events only work once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(tree_.get()));
    }

    void cleanup() {
        // The view goes before the folder it lists is deleted.
        tree_.reset();
        dir_.reset();
    }

    void listsFoldersPlayableFilesAndLineInOnly() {
        QCOMPARE(model().data(model().desktopIndex()).toString(), QString("Рабочий стол"));
        // Directory() returns the path of the selected row; at startup that is the volume's root.
        QCOMPARE(tree_->Directory(), root());  // the first volume is selected at the start
        // Nothing is read before the volume is expanded; it shows an expand button all the same.
        QCOMPARE(model().rowCount(volume()), 0);
        QVERIFY(model().hasChildren(volume()));
        QVERIFY(expandAndWait(volume()));
        // Folders come first, then files, each group ordered without regard to case ("c.ogg"
        // before "cd.CDA"). Hidden entries, d.txt and list.m3u are missing, while track.wma and
        // cd.CDA are kept.
        QCOMPARE(childNames(model(), volume()),
                 QStringList({"Empty", "Music", "OnlyText", "c.ogg", "cd.CDA", "track.wma"}));
        const QModelIndex music = childNamed(model(), volume(), "Music");
        QVERIFY(model().hasChildren(music));
        // Before a folder is read its expand button shows whenever it holds any entry. Empty holds
        // none, and a file never has children.
        QVERIFY(!model().hasChildren(childNamed(model(), volume(), "Empty")));
        QVERIFY(!model().hasChildren(childNamed(model(), volume(), "c.ogg")));
        QVERIFY(expandAndWait(music));
        // Besides playable files, the name line.in is listed; cover.jpg and notes.txt are dropped.
        // a.mp3 sorts before B.WAV because case is ignored.
        QCOMPARE(childNames(model(), music), QStringList({"Sub", "a.mp3", "B.WAV", "line.in"}));
        // pathOf joins the volume root with the names along the tree.
        QCOMPARE(model().pathOf(childNamed(model(), music, "a.mp3")), root() + "/Music/a.mp3");

        // A folder of only other files has an expand button; expanded, it shows nothing and the
        // button goes.
        const QModelIndex onlyText = childNamed(model(), volume(), "OnlyText");
        QVERIFY(model().hasChildren(onlyText));
        QVERIFY(expandAndWait(onlyText));
        QCOMPARE(model().rowCount(onlyText), 0);
        QVERIFY(!model().hasChildren(onlyText));
    }

    void dragsFilesAndFoldersAsFileUrls() {
        QVERIFY(expandAndWait(volume()));
        const QModelIndex music = childNamed(model(), volume(), "Music");
        QVERIFY(expandAndWait(music));
        const QModelIndex file = childNamed(model(), music, "a.mp3");
        // Files and folders can be dragged, but the desktop node cannot.
        QVERIFY(model().flags(file) & Qt::ItemIsDragEnabled);
        QVERIFY(model().flags(music) & Qt::ItemIsDragEnabled);
        QVERIFY(!(model().flags(model().desktopIndex()) & Qt::ItemIsDragEnabled));
        // mimeData returns a new object that the caller owns, so the unique_ptr frees it. URL
        // order follows the order of the indexes passed in.
        const std::unique_ptr<QMimeData> mime(model().mimeData({file, music}));
        QVERIFY(mime != nullptr);
        QCOMPARE(mime->urls(), QList<QUrl>({QUrl::fromLocalFile(root() + "/Music/a.mp3"),
                                            QUrl::fromLocalFile(root() + "/Music")}));
    }

    void collapsingForgetsAndTheNextExpandReadsAgain() {
        QVERIFY(expandAndWait(volume()));
        QModelIndex music = childNamed(model(), volume(), "Music");
        QVERIFY(expandAndWait(music));
        // The 4 rows are Sub, a.mp3, B.WAV and line.in.
        QCOMPARE(model().rowCount(music), 4);
        tree_->collapse(music);
        // Collapsing drops the rows at once, not on a later turn of the event loop, yet the folder
        // keeps its expand button.
        QCOMPARE(model().rowCount(music), 0);
        QVERIFY(model().hasChildren(music));
        QVERIFY(!model().isListed(music));
        // The file is made while Music is collapsed, so it can only show up if the next expand
        // reads the disk again instead of reusing old rows.
        touch(root() + "/Music/new.mp3");
        QVERIFY(expandAndWait(music));
        QVERIFY(childNames(model(), music).contains("new.mp3"));
        // Collapsing a volume forgets everything below it.
        tree_->collapse(volume());
        QCOMPARE(model().rowCount(volume()), 0);
    }

    void largeFolderArrivesInBatches() {
        const QDir base(root());
        QVERIFY(base.mkpath("Big"));
        for (int i = 0; i < 10; ++i) {
            touch(root() + QString("/Big/%1.mp3").arg(i));
        }
        // The first batch holds 2 rows and every later batch holds 3. With 10 files that gives 2,
        // 3, 3, 2.
        model().setBatchSizes(2, 3);
        QVERIFY(expandAndWait(volume()));
        const QModelIndex big = childNamed(model(), volume(), "Big");
        // The spy starts after the volume has been listed, so it counts only the inserts under
        // Big.
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        QVERIFY(expandAndWait(big));
        // 2 at once, then 3, 3 and 2 on later turns of the event loop, in order.
        QCOMPARE(inserted.count(), 4);
        // First and last row of each insert: rows 0–1, 2–4, 5–7 and 8–9, which together cover all
        // 10 files with no gap or overlap.
        const int expected[4][2] = {{0, 1}, {2, 4}, {5, 7}, {8, 9}};
        for (int i = 0; i < 4; ++i) {
            // rowsInserted carries (parent, first, last), so arguments 1 and 2 are the bounds of
            // the inserted range.
            QCOMPARE(inserted.at(i).at(1).toInt(), expected[i][0]);
            QCOMPARE(inserted.at(i).at(2).toInt(), expected[i][1]);
        }
        // Single-digit names make text order match number order, so 0.mp3 is first and 9.mp3 last.
        QCOMPARE(childNames(model(), big).first(), QString("0.mp3"));
        QCOMPARE(childNames(model(), big).last(), QString("9.mp3"));
    }

    // Holding Down through the list raises one change event, once the selection has rested.
    void upAndDownHoldTheChangeEventBack() {
        // The default hold-back is 1000 ms; it is cut to 150 ms to keep the test short.
        QCOMPARE(tree_->changeDelay(), 1000);
        tree_->setChangeDelay(150);
        QVERIFY(expandAndWait(volume()));
        tree_->setFocus();
        tree_->setCurrentIndex(volume());
        QSignalSpy change(tree_.get(), &TRvFolderTreeView::Change);
        for (int i = 0; i < 3; ++i) {
            // From the volume row, three Downs pass Empty and Music and stop on OnlyText, because
            // folders sort first.
            QTest::keyClick(tree_.get(), Qt::Key_Down);
        }
        // No event loop has run between the presses: nothing raised yet, Directory moved on.
        QCOMPARE(change.count(), 0);
        QCOMPARE(tree_->Directory(), root() + "/OnlyText");
        QTest::keyClick(tree_.get(), Qt::Key_Up);
        // Up lands on Music. QTRY waits past the delay for the single held-back event.
        QTRY_COMPARE(change.count(), 1);
        QCOMPARE(change.at(0).at(0).toString(), root() + "/Music");
        // Waiting three delays shows that no second event follows the first.
        QTest::qWait(3 * tree_->changeDelay());
        QCOMPARE(change.count(), 1);
        // A selection by other means is raised at once.
        tree_->setCurrentIndex(childNamed(model(), volume(), "c.ogg"));
        // Counted without any wait, so this change event was raised synchronously inside
        // setCurrentIndex.
        QCOMPARE(change.count(), 2);
        QCOMPARE(change.at(1).at(0).toString(), root() + "/c.ogg");
    }

    void shiftOrCtrlWithRightAndLeftExpandAndCollapse() {
        tree_->setFocus();
        tree_->setCurrentIndex(volume());
        // Shift+Right expands the row and starts an asynchronous read, which is why listing is
        // then awaited with QTRY.
        QTest::keyClick(tree_.get(), Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(tree_->isExpanded(volume()));
        QTRY_VERIFY(model().isListed(volume()));
        // Ctrl+Left collapses, and the rows are forgotten at once, as with collapse().
        QTest::keyClick(tree_.get(), Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(!tree_->isExpanded(volume()));
        QCOMPARE(model().rowCount(volume()), 0);
    }

    // F5 reads the expanded folders again and keeps what was expanded and selected.
    void f5RefreshesTheExpandedFolders() {
        QVERIFY(expandAndWait(volume()));
        QVERIFY(expandAndWait(childNamed(model(), volume(), "Music")));
        tree_->setCurrentIndex(
            childNamed(model(), childNamed(model(), volume(), "Music"), "a.mp3"));
        // The disk is changed after both folders were listed, so only a fresh read can show these
        // changes.
        QVERIFY(QFile::remove(root() + "/c.ogg"));
        touch(root() + "/Music/z.mp3");
        QSignalSpy change(tree_.get(), &TRvFolderTreeView::Change);
        tree_->setFocus();
        QTest::keyClick(tree_.get(), Qt::Key_F5);
        QTRY_VERIFY(childNames(model(), childNamed(model(), volume(), "Music")).contains("z.mp3"));
        QVERIFY(!childNames(model(), volume()).contains("c.ogg"));
        const QModelIndex music = childNamed(model(), volume(), "Music");
        QVERIFY(tree_->isExpanded(music));
        // The selection is found again by path after the reload, so it still points at a.mp3.
        QTRY_COMPARE(model().pathOf(tree_->currentIndex()), root() + "/Music/a.mp3");
        QCOMPARE(tree_->Directory(), root() + "/Music/a.mp3");
        // The selection ends on the same path, so F5 raises no change event.
        QCOMPARE(change.count(), 0);
    }

    void renamesInPlaceByTheRules() {
        QVERIFY(expandAndWait(volume()));
        const QModelIndex music = childNamed(model(), volume(), "Music");
        QVERIFY(expandAndWait(music));
        QVERIFY(expandAndWait(childNamed(model(), music, "Sub")));
        // Drive roots and the desktop keep their names.
        QVERIFY(!(model().flags(volume()) & Qt::ItemIsEditable));
        QVERIFY(!(model().flags(model().desktopIndex()) & Qt::ItemIsEditable));
        // setData on a volume row is refused and returns false.
        QVERIFY(!model().setData(volume(), "Other"));
        QVERIFY(model().flags(music) & Qt::ItemIsEditable);

        struct Case {
            const char* name;
            bool renamed;
        };
        // Each a new name for "a.mp3"; a name in use never replaces the other file.
        const Case cases[] = {{"B.WAV", false}, {"", false},    {"x/y.mp3", false},
                              {"..", false},    {"Sub", false}, {"renamed.mp3", true}};
        const QModelIndex file = childNamed(model(), music, "a.mp3");
        // Every case renames the same row, so each refused case must leave its current name
        // untouched, and only the last case changes it.
        for (const Case& c : cases) {
            QString from = file.data().toString();
            const bool renamed = model().setData(file, QString::fromUtf8(c.name));
            QCOMPARE(renamed, c.renamed);
            // After a refusal the name stays as before; after a success it is the requested one.
            const QString now = renamed ? QString::fromUtf8(c.name) : from;
            QCOMPARE(file.data().toString(), now);
            // The disk has to agree with the row after every attempt.
            QVERIFY(QFile::exists(root() + "/Music/" + now));
        }
        QVERIFY(!QFile::exists(root() + "/Music/a.mp3"));
        // B.WAV still holds its single byte, so the refused rename did not overwrite it.
        QCOMPARE(QFileInfo(root() + "/Music/B.WAV").size(), 1);
        QVERIFY(QFileInfo(root() + "/Music/Sub").isDir());

        // A renamed folder takes its rows along.
        QVERIFY(model().setData(music, "Музыка"));
        const QModelIndex sub = childNamed(model(), music, "Sub");
        // The nested row gives the path under the new folder name without being read again.
        QCOMPARE(model().pathOf(childNamed(model(), sub, "x.ogg")), root() + "/Музыка/Sub/x.ogg");
        QVERIFY(QFile::exists(root() + "/Музыка/Sub/x.ogg"));
    }

    // A folder gone since it was shown says so once and stays empty; so does a volume without
    // its medium, which keeps its expand button for when one is put in.
    void unreadableFolderIsToldOnceAndLeftEmpty() {
        QVERIFY(expandAndWait(volume()));
        const QModelIndex music = childNamed(model(), volume(), "Music");
        // Music was listed while it existed and is deleted before it is ever expanded.
        QVERIFY(QDir(root() + "/Music").removeRecursively());
        QSignalSpy failed(tree_.get(), &TRvFolderTreeView::listingFailed);
        QVERIFY(expandAndWait(music));
        QCOMPARE(failed.count(), 1);
        // The message names the volume's root, not the missing folder.
        QCOMPARE(failed.at(0).at(0).toString(), QString("В дисководе %1 нет диска.").arg(root()));
        QCOMPARE(model().rowCount(music), 0);
        // After the failure the folder loses its expand button and holds no rows.
        QVERIFY(!model().hasChildren(music));
        // A short wait shows the failure is not reported again on later turns of the event loop.
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);

        // A separate, never-shown view with a CdRom volume whose root does not exist, standing for
        // a drive with no medium.
        TRvFolderTreeView gone({{"CD", root() + "/no-disc", VolumeType::CdRom}}, nullptr);
        QSignalSpy goneFailed(&gone, &TRvFolderTreeView::listingFailed);
        const QModelIndex cd = gone.folderModel().index(0, 0, gone.folderModel().desktopIndex());
        gone.expand(cd);
        QTRY_COMPARE(goneFailed.count(), 1);
        QCOMPARE(goneFailed.at(0).at(0).toString(),
                 QString("В дисководе %1/no-disc нет диска.").arg(root()));
        // The failed expand is undone, but the volume keeps its expand button so it can be tried
        // again later.
        QVERIFY(!gone.isExpanded(cd));
        QVERIFY(gone.folderModel().hasChildren(cd));
        // Going to a folder on it tries the medium once and stops there.
        gone.setDirectory(root() + "/no-disc/Music");
        // Going to a path on the missing medium falls back to the volume root.
        QTRY_COMPARE(gone.Directory(), root() + "/no-disc");
        QTest::qWait(50);
        // The setDirectory attempt added exactly one more failure.
        QCOMPARE(goneFailed.count(), 2);
    }

    void directoryExpandsAlongThePath() {
        QSignalSpy change(tree_.get(), &TRvFolderTreeView::Change);
        // setDirectory expands each folder along the path, then selects the file.
        tree_->setDirectory(root() + "/Music/Sub/x.ogg");
        QTRY_COMPARE(tree_->Directory(), root() + "/Music/Sub/x.ogg");
        QCOMPARE(model().pathOf(tree_->currentIndex()), root() + "/Music/Sub/x.ogg");
        // A single change event comes for the whole walk, not one per folder.
        QCOMPARE(change.count(), 1);
        // A part that does not exist: the deepest part found is selected.
        tree_->setDirectory(root() + "/Music/Nothing/here.mp3");
        // Nothing exists past Music, so the deepest existing part is selected.
        QTRY_COMPARE(tree_->Directory(), root() + "/Music");
        QCOMPARE(change.count(), 2);
        // The same path again does nothing.
        tree_->setDirectory(root() + "/Music/");
        QCOMPARE(change.count(), 2);
    }

    // The volumes beside home and "/": media, discs, shares and RAM disks an operator mounted,
    // never the system's own mounts.
    void volumesComeFromTheMountTable() {
        // Lines follow the /proc/self/mountinfo layout: mount point in field 5 with \040 standing
        // for a space, then the filesystem type and source after " - ". The last line is not well
        // formed and must be skipped.
        const char* table =
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "23 22 0:5 / /proc rw - proc proc rw\n"
            "30 22 8:17 / /media/ann/USB\\040STICK rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
            "31 22 11:0 / /media/ann/CDROM ro - iso9660 /dev/sr0 ro\n"
            "32 22 0:40 / /mnt/nas rw - cifs //nas/music rw\n"
            "33 22 0:41 / /mnt/ram rw - tmpfs tmpfs rw\n"
            "34 22 0:42 / /run/user/1000 rw - tmpfs tmpfs rw\n"
            "35 22 8:2 / /data rw - ext4 /dev/sda2 rw\n"
            "36 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
            "37 22 8:3 / /home/ann rw - ext4 /dev/sda3 rw\n"
            "38 22 0:43 / /srv/x rw - overlay overlay rw\n"
            "39 22 8:33 / /mnt/backup rw shared:7 master:2 - ext4 /dev/sdc1 rw\n"
            "broken line\n";
        // Only /dev/sdc1 is reported removable, so the ext4 backup mount comes out Removable while
        // /data stays Local.
        const auto removable = [](const QString& device) { return device == "/dev/sdc1"; };
        const std::vector<Volume> volumes =
            noctiva::ui::volumesFrom(table, "/home/ann", +removable);
        struct Expected {
            const char* name;
            const char* root;
            VolumeType type;
            const char* typeText;
        };
        // Home and "/" come first, then the kept mounts in table order. The proc, /run/user,
        // squashfs, overlay and home-path mounts and the bad line are all missing. Names are the
        // last part of the mount point, and \040 becomes a space.
        const Expected expected[] = {
            {"Домашняя папка", "/home/ann", VolumeType::Home, "Локальный диск"},
            {"Файловая система", "/", VolumeType::Root, "Локальный диск"},
            {"USB STICK", "/media/ann/USB STICK", VolumeType::Removable, "Съемный диск"},
            {"CDROM", "/media/ann/CDROM", VolumeType::CdRom, "Компакт-диск"},
            {"nas", "/mnt/nas", VolumeType::Network, "Сетевой диск"},
            {"ram", "/mnt/ram", VolumeType::Ram, "Виртуальный диск"},
            {"data", "/data", VolumeType::Local, "Локальный диск"},
            {"backup", "/mnt/backup", VolumeType::Removable, "Съемный диск"},
        };
        QCOMPARE(volumes.size(), std::size(expected));
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            QCOMPARE(volumes[i].name, QString::fromUtf8(expected[i].name));
            QCOMPARE(volumes[i].root, QString::fromUtf8(expected[i].root));
            QCOMPARE(volumes[i].type, expected[i].type);
            QCOMPARE(noctiva::ui::driveTypeText(volumes[i].type),
                     QString::fromUtf8(expected[i].typeText));
        }
        // Unknown has a label of its own too.
        QCOMPARE(noctiva::ui::driveTypeText(VolumeType::Unknown), QString("Неизвестный тип"));
    }

    void doubleClickOnAFileHandsItOn() {
        QVERIFY(expandAndWait(volume()));
        QSignalSpy clicked(tree_.get(), &TRvFolderTreeView::DblClick);
        // The row is scrolled into view first so its rectangle is on screen. Then the full press,
        // release, double-click, release sequence of a real double click is sent to the viewport.
        const auto doubleClick = [&](const QModelIndex& index) {
            tree_->scrollTo(index);
            const QPoint at = tree_->visualRect(index).center();
            sendMouse(tree_->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton,
                      Qt::LeftButton);
            sendMouse(tree_->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton,
                      Qt::NoButton);
            sendMouse(tree_->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton,
                      Qt::LeftButton);
            sendMouse(tree_->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton,
                      Qt::NoButton);
        };
        doubleClick(childNamed(model(), volume(), "Empty"));
        // A double click on a folder raises no DblClick.
        QCOMPARE(clicked.count(), 0);
        doubleClick(childNamed(model(), volume(), "c.ogg"));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), root() + "/c.ogg");
    }
};

namespace noctiva::uitest {
// Runs every test slot in this class; qExec returns 0 when all of them pass and non-zero
// otherwise.
int runFolderTreeTests(int argc, char** argv) {
    FolderTreeTest test;
    return QTest::qExec(&test, argc, argv);
}
}  // namespace noctiva::uitest

#include "folder_tree_test.moc"
