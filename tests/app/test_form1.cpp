// The main window driven as an operator drives it: widgets found by objectName, keys and clicks
// sent to them, the playout core on the null backend (real time, no sound).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "app/debug_window.hpp"
#include "app/find_dialog.hpp"
#include "app/form1.hpp"
#include "app/message_boxes.hpp"
#include "app/small_windows.hpp"
#include "base/data_folder.hpp"
#include "engine/deck_state.hpp"
#include "support/form_fixture.hpp"
#include "ui/ws_list_view.hpp"

using noctiva::app::Answer;
using noctiva::app::FormOptions;
using noctiva::app::Taboutfrm;
using noctiva::app::TForm1;
using noctiva::playlists::ListId;
using noctiva::playlists::PlaylistEntry;

using noctiva::testing::entryFor;
using noctiva::testing::FormFixture;

// Drives one main window per test function through the shared fixture. The small members only
// forward to FormFixture, so the test bodies stay short.
class TestForm1 : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;

    std::string dataFolder() const { return fx_.dataFolder(); }
    // The Null backend is the default, and noSoundDevice is the only caller that passes another.
    std::unique_ptr<TForm1> makeWindow(
        noctiva::audio::Backend backend = noctiva::audio::Backend::Null) {
        return fx_.makeWindow(backend);
    }
    template <typename T>
    static T* find(TForm1& window, const char* name) {
        return FormFixture::find<T>(window, name);
    }
    static void fillMaster(TForm1& window, const std::vector<QString>& files) {
        FormFixture::fillMaster(window, files);
    }

    // Clicks the centre of the row's column-2 cell, which the row must have on screen. The single
    // click comes first, so the double click follows a press and release as a real one does.
    static void doubleClickRow(noctiva::ui::TWsListView* view, int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

  private slots:
    void initTestCase() {
        // profileSavedOnCloseAndLoadedAtStart expects three Master rows after adding every tone,
        // and other functions index tones()[2], so the fixture's tones are three.
        QVERIFY2(fx_.setUp(), "the fixture folder or its sox tones could not be made");
    }

    void init() { fx_.reset(); }

    // The editing actions' enable rules, case by case.
    void actionEnableRules_data() {
        // Input columns come first, then the expected enable state of each action group.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("focusList");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("snapshot");
        // Expected: cut/copy/delete, paste, delete all, undo.
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("deleteAll");
        QTest::addColumn<bool>("undo");
        // In these rows cut follows select alone. Paste needs both clipboard and focus. Delete all
        // needs rows and focus. Undo is on only in the row that made a snapshot. Redo is off in
        // every row.
        QTest::newRow("empty list") << 0 << false << true << false << false  //
                                    << false << false << false << false;
        QTest::newRow("rows, none selected, focus") << 3 << false << true << false << false  //
                                                    << false << false << true << false;
        QTest::newRow("selected, focus elsewhere") << 3 << true << false << false << false  //
                                                   << true << false << false << false;
        QTest::newRow("selected, clipboard, focus") << 3 << true << true << true << false  //
                                                    << true << true << true << false;
        QTest::newRow("clipboard, focus elsewhere") << 3 << true << false << true << false  //
                                                    << true << false << false << false;
        QTest::newRow("after a delete") << 3 << true << true << false << true  //
                                        << true << false << true << true;
    }

    void actionEnableRules() {
        QFETCH(int, rows);
        QFETCH(bool, select);
        QFETCH(bool, focusList);
        QFETCH(bool, clipboard);
        QFETCH(bool, snapshot);
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        // Takes the first `rows` tones; 0 gives an empty list and 3 uses all of them.
        std::vector<QString> files(fx_.tones().begin(), fx_.tones().begin() + rows);
        fillMaster(*window, files);
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        noctiva::playlists::Playlist& list = window->lists().master();
        // One extra row is appended and then deleted, so the list ends with `rows` rows, as in the
        // other cases, but with an undo snapshot.
        if (snapshot) {
            // A deleted extra row leaves an undo snapshot behind.
            list.appendRow(entryFor(fx_.tones()[0]));
            list.selectOnly(list.size() - 1);
            window->lists().editDelete();
        }
        // Copying row 0 fills the clipboard. Its selection is cleared right after, so it does not
        // count as a selected row.
        if (clipboard) {
            list.selectOnly(0);
            window->lists().editCopy();
        }
        // Clears whatever the steps above selected, so only the `select` column decides the
        // selection.
        list.clearSelection();
        if (select) {
            // Row 1 exists in every row of the table that sets select, since all of them have 3
            // rows.
            list.selectOnly(1);
        }
        // Focus is held only in the active window; without this, hasFocus would stay false
        // whatever the test sets.
        QApplication::setActiveWindow(window.get());
        if (focusList) {
            master->setFocus();
        } else {
            find<QWidget>(*window, "tbVolume")->setFocus();
        }
        // Waits for the focus change to be delivered before the actions are checked.
        QTRY_COMPARE(master->hasFocus(), focusList);
        // Enable state is computed here, so the checks see the state just set up rather than one
        // from before it.
        window->updateActions();
        QFETCH(bool, cut);
        QFETCH(bool, paste);
        QFETCH(bool, deleteAll);
        QFETCH(bool, undo);
        // Cut, copy and delete share one expected column.
        QCOMPARE(find<QAction>(*window, "aEditCut")->isEnabled(), cut);
        QCOMPARE(find<QAction>(*window, "aEditCopy")->isEnabled(), cut);
        QCOMPARE(find<QAction>(*window, "aEditDel")->isEnabled(), cut);
        QCOMPARE(find<QAction>(*window, "aEditPaste")->isEnabled(), paste);
        QCOMPARE(find<QAction>(*window, "aEditDelAll")->isEnabled(), deleteAll);
        QCOMPARE(find<QAction>(*window, "aEditUndo")->isEnabled(), undo);
        // Redo is never offered.
        QVERIFY(!find<QAction>(*window, "aEditRedo")->isEnabled());
        QVERIFY(!find<QAction>(*window, "aEditRedo")->isVisible());
    }

    // A double click on a Master row puts it on air: the core highlights it, the on-air label
    // names it and the list paints it as the highlighted row.
    void doubleClickPutsRowOnAir() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        // Row 1 holds the second tone, whose name shows as "tone2", as the check on the label
        // confirms.
        doubleClickRow(master, 1);
        // The core reacts after event processing, so the highlight is polled.
        QTRY_COMPARE(window->lists().master().highlighted(), 1);
        QCOMPARE(find<QLabel>(*window, "lOnAir")->text(), QStringLiteral("tone2"));
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        // The list paints from HighlightedRole, read here at column 0 of the on-air row and of
        // another row.
        QVERIFY(master->model()
                    ->index(1, 0)
                    .data(noctiva::ui::PlaylistModel::HighlightedRole)
                    .toBool());
        QVERIFY(!master->model()
                     ->index(0, 0)
                     .data(noctiva::ui::PlaylistModel::HighlightedRole)
                     .toBool());
        // The remaining time counts down from the track's length.
        QTRY_VERIFY(find<QLabel>(*window, "edToEnd")->text().startsWith(QStringLiteral("– 00:0")));
        window->close();
    }

    // Delete on the on-air row removes it and stops the air; deleting another row does not.
    void deleteOnAirRowStopsTheAir() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        // Row 0 goes on air before the deletes.
        doubleClickRow(master, 0);
        QTRY_COMPARE(window->lists().master().highlighted(), 0);

        // Row 2 is not on air: deleting it shrinks the list from 3 to 2 rows and leaves highlight
        // and air as they were.
        window->lists().master().selectOnly(2);
        master->setFocus();
        QTest::keyClick(master, Qt::Key_Delete);
        QCOMPARE(window->lists().master().size(), 2);
        QCOMPARE(window->lists().master().highlighted(), 0);
        QVERIFY(!window->playout().StopRequested());

        // Now the on-air row is deleted: the list drops to 1 row, nothing is highlighted, a stop
        // is requested and the on-air label is emptied.
        window->lists().master().selectOnly(0);
        QTest::keyClick(master, Qt::Key_Delete);
        QCOMPARE(window->lists().master().size(), 1);
        QCOMPARE(window->lists().master().highlighted(), -1);
        QVERIFY(window->playout().StopRequested());
        QCOMPARE(find<QLabel>(*window, "lOnAir")->text(), QString());
        // The fade runs out and nothing plays any more.
        QTRY_VERIFY_WITH_TIMEOUT(
            window->playout().CurrentDeck().GetState() != noctiva::engine::kStatePlay, 5000);
        window->close();
    }

    // A list opened into Master on air: the track on air plays on, P starts it again (it never
    // stops the air), N goes to the opened list's first entry.
    void openOnAirKeepsTheAirAndPlayRestarts() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        doubleClickRow(master, 0);
        QTRY_COMPARE(window->lists().master().highlighted(), 0);
        // Records the file on air, to check that P restarts this same file and not an entry of the
        // opened list.
        const std::string onAir = window->playout().CurrentDeck().GetFileName();

        // dataFolder() is joined with no separator, so it is expected to end in one.
        const QString list = QString::fromStdString(dataFolder()) + "opened.m3u";
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray text = "#EXTM3U\r\n";
            // Writes tones[2] first and tones[1] second, with CRLF line ends, so the opened list's
            // first entry is the third tone.
            for (int i : {2, 1}) {
                text += "#EXTINF:3,Tone " + QByteArray::number(i) + "\r\n" +
                        fx_.tones()[static_cast<std::size_t>(i)].toLocal8Bit() + "\r\n";
            }
            file.write(text);
        }
        // Opening replaces Master while the old track keeps playing. No row is highlighted, and
        // OnAirOffList reports that the track on air is no longer in the list.
        window->openPlaylist(list.toStdString());
        QCOMPARE(window->lists().master().size(), 2);
        QCOMPARE(window->lists().master().highlighted(), -1);
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        QVERIFY(window->playout().OnAirOffList());

        master->setFocus();
        // P with no highlighted row restarts the track on air. It requests no stop, and the deck
        // keeps the same file.
        QTest::keyClick(master, Qt::Key_P);
        QVERIFY(!window->playout().StopRequested());
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);
        QCOMPARE(window->playout().CurrentDeck().GetFileName(), onAir);

        // N moves to entry 0 of the opened list, which is tones[2].
        QTest::keyClick(master, Qt::Key_N);
        QTRY_COMPARE(window->lists().master().highlighted(), 0);
        QCOMPARE(QString::fromStdString(window->playout().CurrentDeck().GetFileName()),
                 fx_.tones()[2]);
        window->close();
    }

    // The keys of the transport reach the core from the playlists, the on-air box and the
    // transport row, never from an edit box.
    void hotKeysPlayAndStop() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        // Row 0 is selected, so P has a row to start.
        window->lists().master().selectOnly(0);
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        master->setFocus();
        auto* search = find<QWidget>(*window, "edFindText");
        search->setFocus();
        // P typed into the search box must not start anything: the highlight stays at -1.
        QTest::keyClick(search, Qt::Key_P);
        QCOMPARE(window->lists().master().highlighted(), -1);
        master->setFocus();
        QTest::keyClick(master, Qt::Key_P);
        QTRY_COMPARE(window->lists().master().highlighted(), 0);
        QTest::keyClick(master, Qt::Key_N);
        QTRY_COMPARE(window->lists().master().highlighted(), 1);
        // S is checked without polling: the highlight clears and the stop request is set as soon
        // as the key is handled.
        QTest::keyClick(master, Qt::Key_S);
        QCOMPARE(window->lists().master().highlighted(), -1);
        QVERIFY(window->playout().StopRequested());
        window->close();
    }

    // Letters typed anywhere but the playlists, the on-air box and the transport row are typed:
    // a folder name looked up by type-ahead in the folder tree, or in the search results, leaves
    // the air as it is and opens no notes window. From the on-air box and the transport row the
    // air keys act.
    void airKeysActOnlyWhereTheAirIsWorked() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        window->lists().master().selectOnly(0);
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        master->setFocus();
        // The air is started first, so every later check compares against a known on-air file and
        // row.
        QTest::keyClick(master, Qt::Key_P);
        QTRY_COMPARE(window->lists().master().highlighted(), 0);
        const std::string onAir = window->playout().CurrentDeck().GetFileName();
        auto* notes = window->findChild<QWidget*>(QStringLiteral("NotesFrm"));
        QVERIFY(notes);
        QVERIFY(!notes->isVisible());

        auto* pages = find<QTabWidget>(*window, "PageControl1");
        // The same keys are tried in the folder tree and in the search results list.
        for (const char* name : {"SHView", "LVFindResult"}) {
            auto* widget = find<QWidget>(*window, name);
            QVERIFY2(widget, name);
            // Shows the tab page that holds the widget, since a widget on a hidden page cannot
            // take focus.
            for (int i = 0; i < pages->count(); ++i) {
                if (pages->widget(i)->isAncestorOf(widget)) {
                    pages->setCurrentIndex(i);
                }
            }
            widget->setFocus();
            QTRY_VERIFY2(widget->hasFocus(), name);
            QTest::keyClicks(widget, QStringLiteral("tmps"));
            // The Russian layout's twins of the same keys, and a jingle digit.
            noctiva::testing::typeText(widget, QStringLiteral("ЕЗЫ3 "));
            // Lets any queued reaction to the typed keys run before the checks.
            QCoreApplication::processEvents();
            QVERIFY2(!notes->isVisible(), name);
            QCOMPARE(window->lists().master().highlighted(), 0);
            QVERIFY2(!window->playout().StopRequested(), name);
            QCOMPARE(window->playout().CurrentDeck().GetFileName(), onAir);
            QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);
            // No jingle may have been started by the typed digit.
            QVERIFY(window->playout().Jingles().empty());
        }

        // The on-air box: N goes to the next entry; the transport row: S stops.
        auto* label = find<QWidget>(*window, "lOnAir");
        // The on-air box takes focus and N advances the highlight from 0 to 1.
        label->setFocus();
        QTest::keyClick(label, Qt::Key_N);
        QTRY_COMPARE(window->lists().master().highlighted(), 1);
        // From the transport row's SpeedButton2, S requests a stop.
        auto* play = find<QWidget>(*window, "SpeedButton2");
        play->setFocus();
        QTest::keyClick(play, Qt::Key_S);
        QVERIFY(window->playout().StopRequested());
        window->close();
    }

    // The tool bar's separators take no Tab stop; every button does.
    void toolBarSeparatorsAreNoTabStops() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto* bar = find<QToolBar>(*window, "ToolBar1");
        QVERIFY(bar);
        int separators = 0;
        int buttons = 0;
        for (QAction* action : bar->actions()) {
            QWidget* w = bar->widgetForAction(action);
            // Actions with no widget, or hidden ones, take no part in the Tab order and are
            // skipped.
            if (w == nullptr || !action->isVisible()) {
                continue;
            }
            if (action->isSeparator()) {
                ++separators;
                // A separator must not carry the TabFocus bit in its focus policy; every counted
                // button must carry it.
                QCOMPARE(w->focusPolicy() & Qt::TabFocus, 0);
            } else {
                ++buttons;
                QVERIFY(w->focusPolicy() & Qt::TabFocus);
            }
        }
        // Exactly five visible separators and at least fifteen visible buttons are expected.
        QCOMPARE(separators, 5);
        QVERIFY(buttons >= 15);
        // Walking the Tab chain through the tool bar meets only its buttons.
        QWidget* w = bar->widgetForAction(bar->actions().constFirst());
        // The focus chain is circular, so at most 200 steps are taken. Each Tab stop met inside
        // the tool bar must be a button.
        for (int i = 0; i < 200 && w != nullptr; ++i) {
            if (bar->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
                QVERIFY2(qobject_cast<QAbstractButton*>(w) != nullptr,
                         w->metaObject()->className());
            }
            w = w->nextInFocusChain();
        }
        window->close();
    }

    // Alt with a menu title's letter opens the menu with the Russian layout (Alt+Ф) and with a
    // Latin one, where the same key gives Alt+A.
    void menuLettersWorkInEitherLayout_data() {
        // Each row gives a key code, the text that key types, and the objectName of the menu it
        // must open.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+Ф") << 0x0424 << QStringLiteral("ф") << QStringLiteral("mFile");
        QTest::newRow("Alt+A") << int(Qt::Key_A) << QStringLiteral("a") << QStringLiteral("mFile");
        QTest::newRow("Alt+K (Л)")
            << int(Qt::Key_K) << QStringLiteral("k") << QStringLiteral("mPlaylist");
        QTest::newRow("Alt+C (С)")
            << int(Qt::Key_C) << QStringLiteral("c") << QStringLiteral("mHelp");
    }
    void menuLettersWorkInEitherLayout() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, menu);
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        // Menu letters act only in the active window, so the test waits until the window is
        // active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* popup = window->findChild<QMenu*>(menu);
        QVERIFY(popup);
        QVERIFY(!popup->isVisible());
        auto* master = find<QWidget>(*window, "LVMaster");
        master->setFocus();
        // Press and release are sent separately, with the text given explicitly, so the event
        // carries the character the row names together with its key code.
        QTest::sendKeyEvent(QTest::Press, master, static_cast<Qt::Key>(key), text, Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, master, static_cast<Qt::Key>(key), text,
                            Qt::AltModifier);
        // The popup opens after event processing, so it is polled. It is then closed before the
        // window.
        QTRY_VERIFY(popup->isVisible());
        popup->close();
        window->close();
    }

    // Ctrl+D shows and hides the debug window; Ctrl+Shift+D does nothing.
    void ctrlDTogglesDebugWindow() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        master->setFocus();
        QVERIFY(!window->debugWindow()->isVisible());
        // Ctrl+D shows the debug window at once. Its "Now" label is then polled until it contains
        // "[0]".
        QTest::keyClick(master, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(window->debugWindow()->isVisible());
        QTRY_VERIFY(window->debugWindow()
                        ->findChild<QLabel*>(QStringLiteral("Now"))
                        ->text()
                        .contains(QStringLiteral("[0]")));
        // Adding Shift leaves the window as it is; the next plain Ctrl+D hides it.
        QTest::keyClick(master, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window->debugWindow()->isVisible());
        QTest::keyClick(master, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!window->debugWindow()->isVisible());
        window->close();
    }

    // A block of rows dragged down the list moves together; Ctrl+Z puts it back.
    void dragOfBlockReordersAndUndoRestores() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        // Five rows with repeated names: tone1, tone2, tone3, tone1, tone2.
        fillMaster(*window, {fx_.tones()[0], fx_.tones()[1], fx_.tones()[2], fx_.tones()[0],
                             fx_.tones()[1]});
        noctiva::playlists::Playlist& list = window->lists().master();
        // Reads the display names in list order, so a move shows as a change of order.
        const auto files = [&] {
            QStringList out;
            for (int i = 0; i < list.size(); ++i) {
                out << QString::fromStdString(list.fields(i).DisplayName);
            }
            return out;
        };
        const QStringList before = files();
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        master->setFocus();
        // Rows 0 and 1 are selected as the block to drag.
        list.selectOnly(0);
        list.setSelected(1, true);
        const auto centre = [&](int row) {
            return master->visualRect(master->model()->index(row, 2)).center();
        };
        QWidget* viewport = master->viewport();
        // Press on row 0, moves over rows 1 to 3 with the left button held, and release on row 3.
        // A move event has no button of its own, so NoButton goes in the button argument and
        // LeftButton in the held buttons.
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre(0));
        for (int row = 1; row <= 3; ++row) {
            QMouseEvent move(QEvent::MouseMove, centre(row), viewport->mapToGlobal(centre(row)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(3));
        const QStringList moved = files();
        // The two-row block ends after the other three, so the order becomes before[2], before[3],
        // before[4], before[0], before[1], that is tone3, tone1, tone2, tone1, tone2.
        QCOMPARE(moved, (QStringList{before[2], before[3], before[4], before[0], before[1]}));
        // After the move, the first row is numbered "1".
        QCOMPARE(QString::fromStdString(list.number(0)), QStringLiteral("1"));
        // Undo state is computed before the check, so it reflects the move.
        window->updateActions();
        QVERIFY(find<QAction>(*window, "aEditUndo")->isEnabled());
        // Ctrl+Z must bring back the exact order from before the drag.
        QTest::keyClick(master, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(files(), before);
        window->close();
    }

    // Files and a folder dropped from the desktop land in order where they were dropped.
    void dropOfFilesAndFolderAddsRowsInOrder() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, {fx_.tones()[0]});
        const QString folder = fx_.path() + QStringLiteral("/dropped");
        // The folder holds a copy of tones[1] in subfolder b and a copy of tones[2] at its top.
        QDir().mkpath(folder + QStringLiteral("/b"));
        QVERIFY(QFile::copy(fx_.tones()[1], folder + QStringLiteral("/b/inner.wav")));
        QVERIFY(QFile::copy(fx_.tones()[2], folder + QStringLiteral("/c.wav")));
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        QMimeData mime;
        // One file and one folder are dropped, in that order, after the list's one existing row.
        mime.setUrls({QUrl::fromLocalFile(fx_.tones()[2]), QUrl::fromLocalFile(folder)});
        // The drop point is 100 pixels below the viewport's centre, expected to fall below the
        // only row, so the new rows go after it.
        const QPoint below = master->viewport()->rect().center() + QPoint(0, 100);
        // Enter, move and drop are sent in the order a real drag delivers them.
        QDragEnterEvent enter(below, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(master->viewport(), &enter);
        QDragMoveEvent move(below, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(master->viewport(), &move);
        QDropEvent drop(below, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(master->viewport(), &drop);
        // One existing row plus three new ones: the file, then the folder's b/inner.wav and c.wav.
        QTRY_COMPARE(window->lists().master().size(), 4);
        const auto name = [&](int row) {
            return QString::fromStdString(window->lists().master().fields(row).DisplayName);
        };
        QCOMPARE(name(0), QStringLiteral("tone1"));
        QCOMPARE(name(1), QStringLiteral("tone3"));
        QCOMPARE(name(2), QStringLiteral("inner"));
        QCOMPARE(name(3), QStringLiteral("c"));
        // The last row is numbered "4", and the Panel2 label shows the count 4.
        QCOMPARE(QString::fromStdString(window->lists().master().number(3)), QStringLiteral("4"));
        QVERIFY(find<QLabel>(*window, "Panel2")->text().contains(QStringLiteral("4")));
        window->close();
    }

    // What the operator set up survives a restart: the profile is written at close and read by
    // the next window once it is up.
    void profileSavedOnCloseAndLoadedAtStart() {
        {
            // The first window is destroyed at the end of this block, after its close has written
            // the profile.
            std::unique_ptr<TForm1> first = makeWindow();
            QVERIFY(first);
            fillMaster(*first, fx_.tones());
            // These are checkable actions; their checked state is what must come back.
            find<QAction>(*first, "cbCenterList")->setChecked(true);
            find<QAction>(*first, "brOneTrack")->setChecked(false);
            auto* mix = first->findChild<QDoubleSpinBox*>(QStringLiteral("musmix"));
            QVERIFY(mix);
            find<QCheckBox>(*first, "cbmusmix")->setChecked(true);
            mix->setValue(2.5);
            // close() must be accepted, since the profile is written on close.
            QVERIFY(first->close());
        }
        QVERIFY(QFile::exists(QString::fromStdString(dataFolder() + "Profile/Default.prf")));
        std::unique_ptr<TForm1> second = makeWindow();
        QVERIFY(second);
        // The list comes back with the three tones, and row 2's file name equals tones[2].
        QCOMPARE(second->lists().master().size(), 3);
        QCOMPARE(second->lists().master().fields(2).FileName, fx_.tones()[2].toStdString());
        QVERIFY(find<QAction>(*second, "cbCenterList")->isChecked());
        QVERIFY(!find<QAction>(*second, "brOneTrack")->isChecked());
        // The spin box value reached the core's mix table at index 1. 2.5 is exact in float, so
        // the exact compare holds.
        QCOMPARE(second->playout().MixTable().entries[1].Mix, 2.5f);
        QCOMPARE(second->findChild<QDoubleSpinBox*>(QStringLiteral("musmix"))->value(), 2.5);
        QVERIFY(fx_.boxes().empty());
        second->close();
    }

    // Closing the window while the air fades out loses nothing: the fade ends, the decks stop
    // and the profile with its list is written.
    void closeDuringFadeKeepsTheList() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        // Fade is switched on with a value of 2.0 before the air starts.
        find<QCheckBox>(*window, "cbmusfade")->setChecked(true);
        window->findChild<QDoubleSpinBox*>(QStringLiteral("musfade"))->setValue(2.0);
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        doubleClickRow(master, 0);
        QTRY_COMPARE(window->lists().master().highlighted(), 0);
        // Lets playback run briefly before the stop, so a fade is actually in progress.
        QTest::qWait(200);
        // Stop starts the fade rather than ending the air at once, so IsFading is true.
        find<QAction>(*window, "aStop")->trigger();
        QVERIFY(window->playout().IsFading());
        // The checks after close show the fade has finished and both decks are stopped by the time
        // close() returns.
        QVERIFY(window->close());
        QVERIFY(!window->playout().IsFading());
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStateStop);
        QCOMPARE(window->playout().OtherDeck().GetState(), noctiva::engine::kStateStop);
        QFile list(QString::fromStdString(dataFolder() + "Profile/Default.m3u"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray text = list.readAll();
        // Default.m3u must name each tone, checked by its file name in UTF-8.
        for (const QString& tone : fx_.tones()) {
            QVERIFY(text.contains(QFileInfo(tone).fileName().toUtf8()));
        }
        QVERIFY(fx_.boxes().empty());
    }

    // The find dialog selects the next match and says when there is none; "Создать" asks
    // before emptying the list; F1 without the guide says where it looked.
    void findNewAndHelp() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        fillMaster(*window, fx_.tones());
        // N27 opens the find dialog, which is looked up as a child by its objectName.
        find<QAction>(*window, "N27")->trigger();
        auto* dialog = window->findChild<noctiva::app::FindDialog*>(QStringLiteral("FindDialog1"));
        QVERIFY(dialog);
        // "TONE2" matches the row shown as tone2, so the match ignores case, and only row 1 is
        // selected.
        dialog->setFindText(QStringLiteral("TONE2"));
        dialog->FindDialog1Find();
        QCOMPARE(window->lists().master().selectedIndices(), std::vector<int>{1});
        QVERIFY(fx_.boxes().empty());
        // A second search finds nothing further and raises exactly one box, with the text checked
        // below.
        dialog->FindDialog1Find();
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(fx_.boxes().back()),
                 QStringLiteral("Поиск: Больше ничего не найдено!"));
        dialog->close();

        // aNew shows the save question as its last box, and the list ends empty, with Panel2
        // showing 0.
        find<QAction>(*window, "aNew")->trigger();
        QCOMPARE(QString::fromStdString(fx_.boxes().back()),
                 QStringLiteral("Сохранить текущий плейлист?"));
        QCOMPARE(window->lists().master().size(), 0);
        QVERIFY(find<QLabel>(*window, "Panel2")->text().contains(QStringLiteral("0")));

        // With no guide, the box names the path it tried, which must end in no-help/index.html.
        find<QAction>(*window, "aHelpContent")->trigger();
        QVERIFY(QString::fromStdString(fx_.boxes().back())
                    .startsWith(QStringLiteral("Справка: Справка не найдена: ")));
        QVERIFY(QString::fromStdString(fx_.boxes().back())
                    .endsWith(QStringLiteral("no-help/index.html")));
        window->close();
    }

    // Without a tray, minimising keeps the window (and its taskbar entry): it is never hidden
    // where nothing could bring it back.
    void aboutBoxShowsCreditsOnCtrlShiftF1() {
        // The about box is tested alone under a plain parent. Delete-on-close is turned off, so a
        // close does not call delete on an object that lives on the stack.
        QWidget parent;
        Taboutfrm about(&parent);
        about.setAttribute(Qt::WA_DeleteOnClose, false);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* version = about.findChild<QLabel*>(QStringLiteral("lVersion"));
        QVERIFY(version != nullptr);
        QVERIFY(version->text().startsWith(QStringLiteral("Версия: ")));
        auto* credits = about.findChild<QLabel*>(QStringLiteral("lCredits"));
        QVERIFY(credits != nullptr);
        QVERIFY(!credits->isVisible());
        // Ctrl+F1 alone leaves the credits hidden; only Ctrl+Shift+F1 shows them.
        QTest::keyClick(&about, Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(!credits->isVisible());
        QTest::keyClick(&about, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(credits->isVisible());
    }

    void minimiseWithoutTrayKeepsTheWindow() {
        // Only runs where no tray is available; with a tray, minimising may hide the window
        // legitimately.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            QSKIP("this desktop has a tray");
        }
        // The window is built directly from copied options with trayIcon set, so this test shows
        // it and waits for startupDone itself, up to five seconds.
        FormOptions options = fx_.options();
        options.trayIcon = true;
        TForm1 window(std::move(options));
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return window.startupDone(); }, 5000));
        // With the tray asked for but missing, the window must stay visible and minimised, not
        // hidden.
        window.showMinimized();
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());
        window.close();
    }

    // A screen reader names every control an operator can use: a caption, or for an image-only
    // button its hint.
    void everyControlHasAnAccessibleName() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        QStringList unnamed;
        int examined = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Buttons, sliders, line edits and item views count as controls.
            const bool control = qobject_cast<QAbstractButton*>(w) != nullptr ||
                                 qobject_cast<QAbstractSlider*>(w) != nullptr ||
                                 qobject_cast<QLineEdit*>(w) != nullptr ||
                                 qobject_cast<QAbstractItemView*>(w) != nullptr;
            // Skipped: non-controls, widgets hidden within the window, top-level widgets and
            // controls whose parent is an item view, such as a header view inside a table.
            if (!control || !w->isVisibleTo(window.get()) || w->parentWidget() == nullptr ||
                qobject_cast<QAbstractItemView*>(w->parentWidget()) != nullptr) {
                continue;
            }
            ++examined;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            // A missing interface or a name that is blank after trimming counts as unnamed. The
            // report uses the objectName, or the class name when there is none.
            if (face == nullptr || face->text(QAccessible::Name).trimmed().isEmpty()) {
                unnamed << (w->objectName().isEmpty()
                                ? QString::fromUtf8(w->metaObject()->className())
                                : w->objectName());
            }
        }
        qInfo("controls examined: %d", examined);
        // The transport row, tool bar, sliders and lists alone are well over twenty.
        QVERIFY(examined > 20);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The status bar says what it is on; the caption carries the version; the clock runs.
    void startShowsCaptionClockAndFile() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Noctiva (")));
        // The clock must have moved off "00:00:00", except during hour 0, where a real time can
        // still read that way.
        QVERIFY(find<QLabel>(*window, "timelabel")->text() != QStringLiteral("00:00:00") ||
                QTime::currentTime().hour() == 0);
        // The page control has seven tabs, and tab 0's tooltip is checked against the tree's
        // accessible name in the other test.
        QCOMPARE(find<QTabWidget>(*window, "PageControl1")->count(), 7);
        QCOMPARE(find<QTabWidget>(*window, "PageControl1")->tabToolTip(0),
                 QStringLiteral("Проводник"));
        window->close();
    }

    // Without any sound device: the window starts, says so once, lists can be built, and Play
    // says that nothing can be heard. Run as its own program with ALSA pointed at nothing.
    void noSoundDevice() {
        // Skipped unless the environment variable is set, as it is for the separate no-device
        // program.
        if (qEnvironmentVariableIsEmpty("NOCTIVA_TEST_NO_DEVICE")) {
            QSKIP("runs as its own test program (app_nodevice), with no device configured");
        }
        // Uses the real PortAudio backend, since the Null backend never lacks a device.
        std::unique_ptr<TForm1> window = makeWindow(noctiva::audio::Backend::PortAudio);
        QVERIFY(window);
        // If a device is found anyway, nothing here can be tested, so the test skips.
        if (!window->soundDeviceMissing()) {
            QSKIP("this machine has a sound card that ALSA finds without any configuration");
        }
        // Exactly one box is expected at start, and its text is checked for the phrase below.
        QTRY_COMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(fx_.boxes().front())
                    .contains(QStringLiteral("ничего не будет")));
        fillMaster(*window, fx_.tones());
        window->lists().master().selectOnly(0);
        auto* master = find<noctiva::ui::TWsListView>(*window, "LVMaster");
        master->setFocus();
        // P adds a second box with the same phrase and puts nothing on air, so the highlight stays
        // at -1.
        QTest::keyClick(master, Qt::Key_P);
        QCOMPARE(fx_.boxes().size(), std::size_t{2});
        QVERIFY(
            QString::fromStdString(fx_.boxes().back()).contains(QStringLiteral("ничего не будет")));
        QCOMPARE(window->lists().master().highlighted(), -1);
        // Close must still be accepted and write Default.m3u, though no device was ever opened.
        QVERIFY(window->close());
        // The list built without a device is kept.
        QVERIFY(QFile::exists(QString::fromStdString(dataFolder() + "Profile/Default.m3u")));
    }
};

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
