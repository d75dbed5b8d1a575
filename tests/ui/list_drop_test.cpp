// Drops on a list: files and folders from the desktop's file manager (text/uri-list), rows from
// another list, and what is refused.
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <atomic>

#include "playlists/playlist_set.hpp"
#include "playlists/track_info.hpp"
#include "support/recording_messages.hpp"
#include "ui/list_columns.hpp"
#include "ui/playlist_set_drop_target.hpp"
#include "ui/row_mime.hpp"
#include "ui/ws_list_view.hpp"
#include "ui_tests.hpp"

using noctiva::playlists::AddDirProgress;
using noctiva::playlists::ListId;
using noctiva::playlists::PlaylistEntry;
using noctiva::playlists::PlaylistSet;
using noctiva::playlists::RowClipboard;
using noctiva::ui::TWsListView;
using namespace noctiva::uitest;

namespace {

// What the window's gauge would be told.
struct RecordingProgress : AddDirProgress {
    // Records each call so tests can check what the add reported and in what order.
    void addingStarted(std::size_t files) override { started.push_back(files); }
    void progress(int percent) override { percents.push_back(percent); }
    void finished() override { ++finishedCount; }
    std::vector<std::size_t> started;
    std::vector<int> percents;
    int finishedCount = 0;
};

// The program's lists with Master and Slave shown, drops carried out on the lists.
struct Lists {
    // The fields are declared in the order they are built: set takes clipboard, info and messages,
    // and target takes set, progress and cancel, all declared before them. Reordering the fields
    // would hand in objects that are not yet built.
    Lists() : set(clipboard, info, messages), target(set, progress, cancel) {
        // Folder adds run on two worker threads, which is why results are awaited with QTRY.
        set.setAddDirWorkers(2);
        // Both views get the master columns and the same drop target.
        for (auto [view, id, name] : {std::tuple{&master, ListId::Master, "LVMaster"},
                                      std::tuple{&slave, ListId::Slave, "LVSlave"}}) {
            view->setObjectName(name);
            view->setPlaylist(&set.list(id), noctiva::ui::masterColumns());
            view->setDropTarget(&target);
            view->resize(400, 300);
            view->show();
        }
        // Master starts with three rows, named Track 1 to Track 3 in the checks below.
        fillRows(set.master(), 3);
        // Only the current list accepts drops, so Master takes them by default.
        set.setCurrentList(ListId::Master);
    }
    // Sends a drop of `mime` at the row's place (below the rows for -1).
    // (Outside a real drag the event has no source: the drops come from another program.)
    bool drop(TWsListView& view, QMimeData* mime, int row) {
        // For a row, the drop goes at the centre of its column 2. For -1, it goes 5 pixels above
        // the viewport's bottom, below the three rows.
        QPoint at = row >= 0 ? view.visualRect(view.listModel().index(row, 2)).center()
                             : QPoint(10, view.viewport()->height() - 5);
        // A drop is only delivered after an accepted drag-enter, the same order a real drag
        // follows.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &dropEvent);
        return dropEvent.isAccepted();
    }
    RowClipboard clipboard;
    noctiva::playlists::MediaTrackInfo info;
    noctiva::test::RecordingMessages messages;
    PlaylistSet set;
    RecordingProgress progress;
    std::atomic<bool> cancel{false};
    noctiva::ui::PlaylistSetDropTarget target;
    TWsListView master;
    TWsListView slave;
};

QMimeData* urlsOf(const QStringList& paths) {
    // The caller owns the returned object.
    auto* mime = new QMimeData;  // owned by the test's unique_ptr
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.push_back(QUrl::fromLocalFile(path));
    }
    mime->setUrls(urls);
    return mime;
}

}  // namespace

class ListDropTest : public QObject {
    Q_OBJECT
  private slots:
    // dir_ is one member for the whole class, so all test functions share one folder, and files
    // written by one test are still there for the next.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void filesDroppedOnARowGoInThereInTheirOrder() {
        Lists lists;
        const QString c = dir_.filePath("c.wav");
        const QString a = dir_.filePath("a.wav");
        writeWav(c);
        writeWav(a);
        std::unique_ptr<QMimeData> mime(urlsOf({c, a}));
        // Drop on row 1: the files go in before Track 2, in URL order (c then a), not sorted.
        QVERIFY(lists.drop(lists.master, mime.get(), 1));
        // Added once the drop has returned.
        QTRY_COMPARE(lists.set.master().size(), 5);
        QCOMPARE(names(lists.set.master()),
                 (std::vector<std::string>{"Track 1", "c", "a", "Track 2", "Track 3"}));
        QCOMPARE(lists.set.master().fields(1).FileName, c.toStdString());
        QCOMPARE(lists.set.master().fields(1).TimeText, std::string("00:00"));
        // Numbers are 1-based and rewritten after the insert, so the last of 5 rows reads "5".
        QCOMPARE(lists.set.master().number(4), std::string("5"));  // renumbered
        QCOMPARE(lists.master.listModel().rowCount(), 5);
        QVERIFY(lists.messages.texts.empty());
    }

    void aFolderDroppedBelowTheRowsIsAddedInScanOrder() {
        Lists lists;
        QDir folder(dir_.filePath("show"));
        QVERIFY(folder.mkpath("B"));
        writeWav(folder.filePath("c.wav"));
        writeWav(folder.filePath("B/b2.wav"));
        writeWav(folder.filePath("B/b1.wav"));
        writeWav(folder.filePath("a.wav"));
        QFile notes(folder.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        // The folder is dropped with a trailing slash.
        std::unique_ptr<QMimeData> mime(urlsOf({folder.path() + "/"}));
        QVERIFY(lists.drop(lists.master, mime.get(), -1));
        QTRY_COMPARE(lists.set.master().size(), 7);
        // Files go in sorted by name, and subfolder B is walked at its place between a and c,
        // giving b1 before b2 even though b2 was written first. notes.txt is skipped.
        QCOMPARE(names(lists.set.master()),
                 (std::vector<std::string>{"Track 1", "Track 2", "Track 3", "a", "b1", "b2", "c"}));
        // The window's gauge was told about the add.
        QCOMPARE(lists.progress.started, std::vector<std::size_t>{4});
        QCOMPARE(lists.progress.percents.back(), 100);
        QCOMPARE(lists.progress.finishedCount, 1);
    }

    void aCancelledFolderAddKeepsWhatItAdded() {
        Lists lists;
        QDir folder(dir_.filePath("cancelled"));
        QVERIFY(folder.mkpath("."));
        writeWav(folder.filePath("a.wav"));
        writeWav(folder.filePath("b.wav"));
        // Sets the cancel flag on the first progress report, so the add stops after its first
        // file.
        struct CancelAfterFirst : AddDirProgress {
            std::atomic<bool>* cancel = nullptr;
            void progress(int /*percent*/) override { cancel->store(true); }
        } canceller;
        canceller.cancel = &lists.cancel;
        // A second target that reports to canceller but shares lists.cancel; master now drops into
        // it instead.
        noctiva::ui::PlaylistSetDropTarget target(lists.set, canceller, lists.cancel);
        lists.master.setDropTarget(&target);
        // Order of the drop: the folder first, then a loose a.wav.
        std::unique_ptr<QMimeData> mime(urlsOf({folder.path(), dir_.filePath("a.wav")}));
        writeWav(dir_.filePath("a.wav"));
        QVERIFY(lists.drop(lists.master, mime.get(), 0));
        // 3 existing rows plus the single file added before the cancel.
        QTRY_COMPARE(lists.set.master().size(), 4);
        // The first file went in; the second item of the drop was not taken after the cancel.
        QCOMPARE(names(lists.set.master()),
                 (std::vector<std::string>{"a", "Track 1", "Track 2", "Track 3"}));
    }

    void whatCannotBePlayedIsNotAdded() {
        Lists lists;
        const QString text = dir_.filePath("readme.txt");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        std::unique_ptr<QMimeData> mime(urlsOf({text}));
        // The drop itself is accepted, but nothing is added.
        QVERIFY(lists.drop(lists.master, mime.get(), 0));
        // Nothing will arrive, so there is nothing to poll for; a short fixed wait lets any
        // asynchronous add run first.
        QTest::qWait(50);
        QCOMPARE(lists.set.master().size(), 3);

        // Links that are not local files are refused outright.
        std::unique_ptr<QMimeData> web(new QMimeData);
        web->setUrls({QUrl("https://example.org/a.mp3")});
        // A non-local URL is refused at drag-enter, so drop returns false.
        QVERIFY(!lists.drop(lists.master, web.get(), 0));
        // So is plain text.
        std::unique_ptr<QMimeData> plain(new QMimeData);
        plain->setText("/music/a.mp3");
        QVERIFY(!lists.drop(lists.master, plain.get(), 0));
    }

    void onlyTheCurrentListTakesDrops() {
        Lists lists;
        const QString a = dir_.filePath("a.wav");
        writeWav(a);
        std::unique_ptr<QMimeData> mime(urlsOf({a}));
        // Slave is not the current list, so it refuses the drop.
        QVERIFY(!lists.drop(lists.slave, mime.get(), -1));
        lists.set.setCurrentList(ListId::Slave);
        QVERIFY(lists.drop(lists.slave, mime.get(), -1));
        QTRY_COMPARE(lists.set.slave().size(), 1);
        QCOMPARE(lists.set.master().size(), 3);
        // Without a drop target nothing is accepted.
        lists.slave.setDropTarget(nullptr);
        // Even as the current list, a view with no drop target accepts nothing.
        QVERIFY(!lists.drop(lists.slave, mime.get(), -1));
    }

    void rowsFromAnotherListAreInsertedInTheirOrder() {
        Lists lists;
        lists.set.setCurrentList(ListId::Slave);
        fillRows(lists.set.slave(), 2);
        PlaylistEntry scheduled;
        scheduled.DisplayName = "News";
        scheduled.FileName = "/music/news.mp3";
        scheduled.TimeText = "01:00";
        scheduled.Icon = 25;
        PlaylistEntry other = scheduled;
        other.DisplayName = "Weather";
        auto mime = std::make_unique<QMimeData>();
        // The rows are packed in the list's own row format under kRowsMimeType.
        mime->setData(noctiva::ui::kRowsMimeType, noctiva::ui::encodeRows({scheduled, other}));
        QVERIFY(lists.drop(lists.slave, mime.get(), 1));
        QTRY_COMPARE(lists.set.slave().size(), 4);
        QCOMPARE(names(lists.set.slave()),
                 (std::vector<std::string>{"Track 1", "News", "Weather", "Track 2"}));
        // The dropped row's Icon of 25 does not come along; the new row has 0.
        QCOMPARE(lists.set.slave().fields(1).Icon, 0);
        // Renumbered: the last of 4 rows reads "4".
        QCOMPARE(lists.set.slave().number(3), std::string("4"));
    }

    void searchResultsBecomeEntriesWithArtistAndTitle() {
        Lists lists;
        RowClipboard clipboard;
        noctiva::playlists::Playlist results(clipboard);
        // In the results list the second field, Marker, holds the artist, and DisplayName holds
        // the title.
        results.appendRow(PlaylistEntry{"", "Кино", "Кукушка", "06:35", "/db/kukushka.mp3", 0});
        results.appendRow(PlaylistEntry{"", "", "Intro", "00:10", "/db/intro.mp3", 0});
        TWsListView found;
        found.setObjectName("LVFindResult");
        found.setPlaylist(&results, noctiva::ui::findResultColumns());
        // Column 0 of the results view shows that artist field.
        QCOMPARE(found.listModel().index(0, 0).data().toString(), QString("Кино"));
        QVERIFY(found.isColumnHidden(3));
        // Registers the results view as the source, so rows coming from it are converted.
        lists.target.setFindResults(&found);

        // Called directly with no drag events, so the rows are in at once and nothing needs
        // polling.
        lists.target.dropRows(lists.master, results.entries(), 1, &found);
        QCOMPARE(
            names(lists.set.master()),
            (std::vector<std::string>{"Track 1", "Кино - Кукушка", "Intro", "Track 2", "Track 3"}));
        // The artist does not remain as the new entry's Marker.
        QCOMPARE(lists.set.master().fields(1).Marker, std::string());
        QCOMPARE(lists.set.master().fields(1).FileName, std::string("/db/kukushka.mp3"));
        QCOMPARE(lists.set.master().number(4), std::string("5"));
    }

    void rowImagesThatAreNotRowsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A valid image of one row, used to build the broken cases.
        const QByteArray good = noctiva::ui::encodeRows({PlaylistEntry{"1", "", "A", "", "/a", 0}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() - 3);
        QTest::newRow("other bytes") << QByteArray("text/uri-list");
        // Keeps the first 8 bytes of a good image and appends 0x7fffffff, so the stated count is
        // far beyond the bytes that follow.
        QByteArray huge = good.left(8);
        huge.append(QByteArray::fromHex("7fffffff"));
        QTest::newRow("count beyond the bytes") << huge;
    }
    void rowImagesThatAreNotRowsAreRefused() {
        QFETCH(QByteArray, bytes);
        // The vector starts with one entry to show that a failed decode also empties it.
        std::vector<PlaylistEntry> rows{PlaylistEntry{}};
        QVERIFY(!noctiva::ui::decodeRows(bytes, rows));
        QVERIFY(rows.empty());
    }

    void rowImagesKeepEveryField() {
        const std::vector<PlaylistEntry> rows = {
            {"1", "PLAYLIST", "Кино - Группа крови", "04:45", "/музыка/кино.mp3", 24},
            {"", "", "", "??:??", "line.in", 0}};
        std::vector<PlaylistEntry> back;
        QVERIFY(noctiva::ui::decodeRows(noctiva::ui::encodeRows(rows), back));
        QCOMPARE(back.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(back[i].Number, rows[i].Number);
            QCOMPARE(back[i].Marker, rows[i].Marker);
            QCOMPARE(back[i].DisplayName, rows[i].DisplayName);
            QCOMPARE(back[i].TimeText, rows[i].TimeText);
            QCOMPARE(back[i].FileName, rows[i].FileName);
            QCOMPARE(back[i].Icon, rows[i].Icon);
        }
    }

  private:
    // Created when the test object is built and removed when it is destroyed.
    QTemporaryDir dir_{testTempBase() + "/ui-drops-XXXXXX"};
};

namespace noctiva::uitest {
// Runs every test slot in this class; qExec returns 0 when all of them pass and non-zero
// otherwise.
int runListDropTests(int argc, char** argv) {
    ListDropTest test;
    return QTest::qExec(&test, argc, argv);
}
}  // namespace noctiva::uitest

#include "list_drop_test.moc"
