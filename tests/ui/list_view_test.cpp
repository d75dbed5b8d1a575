// The list view over the playlist model: rows, columns and roles, the highlighted row, the
// selection kept in step with the playlist, and the block moved by dragging inside the list.
#include <QAccessible>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "ui/list_columns.hpp"
#include "ui/ws_list_view.hpp"
#include "ui_tests.hpp"

using noctiva::playlists::Playlist;
using noctiva::playlists::PlaylistEntry;
using noctiva::playlists::RowClipboard;
using noctiva::ui::PlaylistModel;
using noctiva::ui::TWsListView;
using namespace noctiva::uitest;

namespace {

// A shown Master list of `rows` rows, 400 x 300.
struct ShownList {
    // Members are built in declaration order, so clipboard exists before list takes it. The rows
    // are filled before setPlaylist, so the view gets all of them at once. Dragging inside the
    // list is switched on for the drag tests.
    explicit ShownList(int rows) : list(clipboard) {
        fillRows(list, rows);
        view.setObjectName("LVMaster");
        view.setPlaylist(&list, noctiva::ui::masterColumns());
        view.setDragInsideList(true);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Column 2 is used because columns 1 and 4 are hidden in this view, as
    // selectionIsTheSameInViewAndPlaylist checks, so only a shown column gives a point the mouse
    // can land on.
    QPoint rowPoint(int row) const {
        const QRect rect = view.visualRect(view.listModel().index(row, 2));
        return rect.center();
    }
    // Must stay declared before list, because Playlist's constructor takes this clipboard.
    RowClipboard clipboard;
    Playlist list;
    // Declared last, so it is destroyed first, while the playlist it shows still exists.
    TWsListView view;
};

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT
  private slots:
    // Reads the model directly, with no view: three filled rows plus a fourth with every field
    // set, checked column by column and role by role.
    void modelAnswersRowsColumnsAndRoles() {
        RowClipboard clipboard;
        Playlist list(clipboard);
        fillRows(list, 3);
        PlaylistEntry marked;
        marked.Number = "x";  // stale until the list is renumbered
        marked.Marker = "PLAYLIST";
        marked.DisplayName = "Morning";
        marked.TimeText = "??:??";
        marked.FileName = "/lists/Morning.m3u";
        marked.Icon = 24;
        list.appendRow(marked);
        // Renumbering gives the fourth row the number 4, counted from 1, and drops the stale "x"
        // set above.
        list.renumber();

        PlaylistModel model;
        model.setColumns(noctiva::ui::masterColumns());
        model.setPlaylist(&list);
        QCOMPARE(model.rowCount(), 4);
        // masterColumns gives five columns. Their headers are checked below in order, and column
        // 1's header is empty.
        QCOMPARE(model.columnCount(), 5);

        const QStringList headers = {"N", "", "Название", "Время", "FileName"};
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
        }
        // Column 0 shows the renumbered number and column 1 the Marker field.
        const QStringList texts = {"4", "PLAYLIST", "Morning", "??:??", "/lists/Morning.m3u"};
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(model.index(3, c).data().toString(), texts[c]);
        }
        // The custom roles return the raw entry fields, apart from the column texts.
        QCOMPARE(model.index(3, 0).data(PlaylistModel::FileNameRole).toString(),
                 QString("/lists/Morning.m3u"));
        QCOMPARE(model.index(3, 0).data(PlaylistModel::IconIndexRole).toInt(), 24);
        // Built from fillRows' first entry as number, name and time: "1", "Track 1" and "03:0" +
        // (1 % 10) give "1. Track 1, 03:01".
        QCOMPARE(model.index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QString("1. Track 1, 03:01"));
        // Out of range asks give nothing, never a crash.
        QVERIFY(!model.index(4, 0).isValid());
        // siblingAtRow(9) on a four-row model is an invalid index, and data() must answer it with
        // an empty QVariant.
        QVERIFY(!model.data(model.index(0, 0).siblingAtRow(9)).isValid());

        // Master's images by the entries' image index; an index without an image shows none.
        std::vector<QIcon> images(25);
        // Only slot 24 gets an image. Row 3's Icon is 24, rows 0 to 2 keep their default icon, and
        // only column 0 carries a decoration.
        QPixmap red(16, 16);
        red.fill(Qt::red);
        images[24] = QIcon(red);
        model.setImages(images);
        QVERIFY(model.index(3, 0).data(Qt::DecorationRole).canConvert<QIcon>());
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(!model.index(3, 2).data(Qt::DecorationRole).isValid());
    }

    // Spies count the model's signals to check that 100 appends in one batch are reported once,
    // and that the row count stays at what was announced until the batch ends.
    void batchedChangesAreToldOnce() {
        RowClipboard clipboard;
        Playlist list(clipboard);
        fillRows(list, 5);
        PlaylistModel model;
        model.setColumns(noctiva::ui::masterColumns());
        model.setPlaylist(&list);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        {
            // The batch is scoped, so the single insert signal is expected when the closing brace
            // ends it.
            Playlist::UpdateBatch batch(list);
            for (int i = 0; i < 100; ++i) {
                list.appendRow(PlaylistEntry{});
            }
            // Inside the batch the model still answers for the rows it announced.
            QCOMPARE(model.rowCount(), 5);
            QCOMPARE(inserts.count(), 0);
        }
        // One insert and one data change cover all 100 rows, giving 5 + 100 = 105 rows.
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.rowCount(), 105);

        // A swap is reported as a data change only, with no insert or reset. Row 0 now holds the
        // second filled entry.
        list.swapRows(0, 1);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.index(0, 2).data().toString(), QString("Track 2"));

        // Rows removed while a batch is open (a folder add lets the window repaint) are not read.
        list.beginUpdate();
        list.clear();
        QCOMPARE(model.rowCount(), 105);
        QVERIFY(!model.index(50, 2).data().isValid());
        list.endUpdate();
        // Only endUpdate passes the clear on, leaving 0 rows.
        QCOMPARE(model.rowCount(), 0);
    }

    // The highlight is checked twice: in the data roles (foreground colour, bold font, the
    // highlighted role, accessible text) and in the pixels the viewport paints.
    void highlightedRowIsBoldInItsColour() {
        ShownList shown(5);
        shown.view.setHighlightColor(QColor(255, 0, 0));
        shown.list.setHighlighted(2);
        const PlaylistModel& model = shown.view.listModel();
        QCOMPARE(model.index(2, 2).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(255, 0, 0));
        QVERIFY(model.index(2, 2).data(Qt::FontRole).value<QFont>().bold());
        // A row that is not highlighted returns no foreground, so the view's default colour
        // applies.
        QVERIFY(!model.index(1, 2).data(Qt::ForegroundRole).isValid());
        QVERIFY(model.index(2, 0).data(PlaylistModel::HighlightedRole).toBool());
        // The highlighted row's accessible text gains a trailing marker, and the view's
        // accessibleDescription repeats that text after a prefix.
        QCOMPARE(model.index(2, 0).data(Qt::AccessibleTextRole).toString(),
                 QString("3. Track 3, 03:03, в эфире"));
        QCOMPARE(shown.view.accessibleDescription(),
                 QString("В эфире: 3. Track 3, 03:03, в эфире"));

        // What is painted: red text in the highlighted row only.
        auto redPixels = [&](int row) {
            // grab() renders the viewport anew on each call, so changes to the highlight made
            // later are seen.
            const QImage image = shown.view.viewport()->grab().toImage();
            // The row rectangle is clipped to the image, so pixelColor never reads outside it.
            const QRect rect = shown.view.visualRect(model.index(row, 2)).intersected(image.rect());
            int count = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The loose thresholds count anti-aliased red edge pixels too, while black,
                    // white and grey pixels never match.
                    count += (c.red() > 180 && c.green() < 80 && c.blue() < 80) ? 1 : 0;
                }
            }
            return count;
        };
        // More than 10 rather than an exact count, because the number of red pixels depends on
        // font rendering.
        QVERIFY(redPixels(2) > 10);
        QCOMPARE(redPixels(1), 0);

        // The highlight follows the playlist; none leaves no description.
        shown.list.setHighlighted(4);
        QVERIFY(redPixels(4) > 10);
        QCOMPARE(redPixels(2), 0);
        // -1 means no row is highlighted.
        shown.list.setHighlighted(-1);
        QVERIFY(shown.view.accessibleDescription().isEmpty());
    }

    // Goes through Qt's accessibility layer. The table's cell (1, 0) must carry the same text as
    // the model's accessible-text role for highlighted row 1.
    void rowsReachAccessibilityTools() {
        ShownList shown(3);
        shown.list.setHighlighted(1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&shown.view);
        QVERIFY(iface != nullptr);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 3);
        QAccessibleInterface* cell = table->cellAt(1, 0);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), QString("2. Track 2, 03:02, в эфире"));
    }

    void selectionIsTheSameInViewAndPlaylist() {
        ShownList shown(6);
        QItemSelectionModel* selection = shown.view.selectionModel();
        // From the view to the playlist (a click, then a Ctrl-click).
        sendMouse(shown.view.viewport(), QEvent::MouseButtonPress, shown.rowPoint(1),
                  Qt::LeftButton, Qt::LeftButton);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonRelease, shown.rowPoint(1),
                  Qt::LeftButton, Qt::NoButton);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonPress, shown.rowPoint(4),
                  Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonRelease, shown.rowPoint(4),
                  Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
        // A plain click selects row 1 and a Ctrl-click adds row 4. The playlist reports both in
        // ascending order.
        QCOMPARE(shown.list.selectedIndices(), (std::vector<int>{1, 4}));

        // From the playlist to the view.
        shown.list.selectAll();
        QCOMPARE(selection->selectedRows().count(), 6);
        // selectOnly clears the other five rows in the view as well.
        shown.list.selectOnly(3);
        QCOMPARE(selection->selectedRows().count(), 1);
        QVERIFY(selection->isRowSelected(3, QModelIndex()));

        // Rows added elsewhere keep the selection on its row.
        shown.list.insertRow(0, PlaylistEntry{});
        QCOMPARE(shown.list.selectedIndices(), std::vector<int>{4});
        QCOMPARE(selection->selectedRows().count(), 1);
        QVERIFY(selection->isRowSelected(4, QModelIndex()));
        // Hidden columns stay hidden after the rows changed.
        QVERIFY(shown.view.isColumnHidden(1));
        QVERIFY(shown.view.isColumnHidden(4));
        // The name column keeps its width of 300 after the model changes.
        QCOMPARE(shown.view.columnWidth(2), 300);
    }

    void rowsAddedElsewhereLeaveTheListWhereItWas() {
        // 500 rows give the vertical scroll bar a range, so a top row above 0 can be reached.
        ShownList shown(500);
        shown.view.verticalScrollBar()->setValue(200);
        const int top = shown.view.topRow();
        QVERIFY(top > 0);
        shown.list.appendRow(PlaylistEntry{});
        QCOMPARE(shown.view.topRow(), top);
        // topRow is compared as a row number, so after deleting row 0 the same index is on top
        // even though its content moved up one.
        shown.list.deleteRow(0);
        QCOMPARE(shown.view.topRow(), top);
        shown.list.clear();
        QCOMPARE(shown.view.topRow(), 0);
    }

    void onAirRowCanBeCentredAndTheListSentToItsStart() {
        ShownList shown(500);
        // The check allows one row either way. For example, with 10 rows per page the top row
        // should be 245, since 245 + 5 = 250.
        shown.view.centerRow(250);
        const int top = shown.view.topRow();
        const int page = shown.view.rowsPerPage();
        QVERIFY2(std::abs(top + page / 2 - 250) <= 1, qPrintable(QString::number(top)));
        // The horizontal bar is pushed to its end first, so scrollToStart must reset both axes.
        shown.view.horizontalScrollBar()->setValue(shown.view.horizontalScrollBar()->maximum());
        shown.view.scrollToStart();
        QCOMPARE(shown.view.topRow(), 0);
        QCOMPARE(shown.view.horizontalScrollBar()->value(), 0);
        // A bigger font makes every row taller alike.
        const int before = shown.view.rowHeight();
        QFont big = shown.view.font();
        big.setPointSize(big.pointSize() * 2);
        shown.view.setFont(big);
        QVERIFY(shown.view.rowHeight() > before);
        // The row below the top one must match the default height, so every row is resized alike.
        QCOMPARE(shown.view.rowHeight(shown.view.topRow() + 1), shown.view.rowHeight());
    }

    // 11 rows. Selected rows 1 and 4 are dragged from row 1 to row 6, an offset of 5. They must
    // land on 6 and 9, keeping the two rows between them, and the highlight must stay on its
    // entry.
    void draggingABlockKeepsItsGapsAndUndoRestores() {
        ShownList shown(11);
        // OnMyEndDrag must fire only on release, not on each move.
        QSignalSpy ended(&shown.view, &TWsListView::OnMyEndDrag);
        const std::vector<std::string> before = names(shown.list);
        shown.list.setSelected(1, true);  // rows 2 and 5
        shown.list.setSelected(4, true);
        shown.list.setHighlighted(2);  // "Track 3", between them
        QWidget* viewport = shown.view.viewport();

        sendMouse(viewport, QEvent::MouseButtonPress, shown.rowPoint(1), Qt::LeftButton,
                  Qt::LeftButton);
        // The press on a selected row keeps both selected.
        QCOMPARE(shown.list.selectedCount(), 2);
        // Passing through rows 3 and 5 on the way moves the block step by step. Only the final row
        // 6 sets the offset of 5.
        for (int row : {3, 5, 6}) {
            sendMouse(viewport, QEvent::MouseMove, shown.rowPoint(row), Qt::NoButton,
                      Qt::LeftButton);
        }
        QCOMPARE(ended.count(), 0);
        sendMouse(viewport, QEvent::MouseButtonRelease, shown.rowPoint(6), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(ended.count(), 1);

        QCOMPARE(shown.list.fields(6).DisplayName, std::string("Track 2"));
        QCOMPARE(shown.list.fields(9).DisplayName, std::string("Track 5"));
        QCOMPARE(shown.list.selectedIndices(), (std::vector<int>{6, 9}));
        QCOMPARE(shown.view.selectionModel()->selectedRows().count(), 2);
        // The highlight follows the entry "Track 3", not its old index 2.
        QCOMPARE(shown.list.fields(shown.list.highlighted()).DisplayName, std::string("Track 3"));

        // The whole drag is one undo step.
        QCOMPARE(shown.list.snapshotCount(), 1);
        // undo() returns true and restores the order from before the drag in one step.
        QVERIFY(shown.list.undo());
        QCOMPARE(names(shown.list), before);
        QCOMPARE(shown.list.fields(shown.list.highlighted()).DisplayName, std::string("Track 3"));
    }

    // Row i is selected for i = 1 to selected, and the press is on row 1. "past the end": indices
    // 1..5 moved by 7 end at index 12, beyond the last index, 9. "101 rows": indices 1..101 moved
    // by 104 end at 205, inside 300 rows, so only the count stops them.
    void dragThatCannotMoveChangesNothing_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("rows");
        // Rows 2..6 cannot land on row 8 of 10: they would run past the end.
        QTest::newRow("past the end") << 5 << 8 << 10;
        // More than 100 selected rows are never moved.
        QTest::newRow("101 rows") << 101 << 105 << 300;
    }
    void dragThatCannotMoveChangesNothing() {
        QFETCH(int, selected);
        QFETCH(int, target);
        QFETCH(int, rows);
        ShownList shown(rows);
        // A tall view keeps even row 105 inside the viewport, so the move needs no scrolling.
        shown.view.resize(400, 4000);
        for (int i = 1; i <= selected; ++i) {
            shown.list.setSelected(i, true);
        }
        const std::vector<std::string> before = names(shown.list);
        QSignalSpy ended(&shown.view, &TWsListView::OnMyEndDrag);
        QWidget* viewport = shown.view.viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, shown.rowPoint(1), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, shown.rowPoint(target), Qt::NoButton,
                  Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, shown.rowPoint(target), Qt::LeftButton,
                  Qt::NoButton);
        // A refused move leaves the order unchanged, sends no end signal and saves no undo
        // snapshot.
        QCOMPARE(names(shown.list), before);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(shown.list.snapshotCount(), 0);
    }

    // Row 0 is not selected beforehand, so the press selects it and the block is that row alone.
    void leavingTheListEndsTheMoveAndDragsTheRowsOut() {
        ShownList shown(8);
        QSignalSpy ended(&shown.view, &TWsListView::OnMyEndDrag);
        QWidget* viewport = shown.view.viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, shown.rowPoint(0), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, shown.rowPoint(2), Qt::NoButton, Qt::LeftButton);
        // The move within the list has already happened: the row is now at index 2.
        QCOMPARE(shown.list.firstSelected(), 2);
        // Out of the list to the right: the move so far is over and told once; the rows are
        // offered to other lists (the offscreen platform ends that drag at once).
        sendMouse(viewport, QEvent::MouseMove, QPoint(viewport->width() + 40, 10), Qt::NoButton,
                  Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
        sendMouse(viewport, QEvent::MouseMove, shown.rowPoint(5), Qt::NoButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, shown.rowPoint(5), Qt::LeftButton,
                  Qt::NoButton);
        // The moves and release after leaving the list neither move the rows again nor tell the
        // end a second time.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(shown.list.firstSelected(), 2);
        QCOMPARE(shown.list.fields(2).DisplayName, std::string("Track 1"));
    }

    // Row 3 is already selected together with row 1. A release without moving drops row 1 and
    // keeps row 3 alone, whereas the press alone keeps both, as the drag test checks.
    void clickWithoutMovingSelectsThatRowAlone() {
        ShownList shown(6);
        shown.list.setSelected(1, true);
        shown.list.setSelected(3, true);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonPress, shown.rowPoint(3),
                  Qt::LeftButton, Qt::LeftButton);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonRelease, shown.rowPoint(3),
                  Qt::LeftButton, Qt::NoButton);
        QCOMPARE(shown.list.selectedIndices(), std::vector<int>{3});
    }

    void draggingAgainstTheLastRowShownScrolls() {
        ShownList shown(200);
        shown.list.setSelected(0, true);
        QWidget* viewport = shown.view.viewport();
        QScrollBar* bar = shown.view.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // The index of the last row shown on the page, where the mouse is held to make the list
        // scroll.
        const int last = shown.view.rowsPerPage() - 1;
        // The mouse stays on the last row shown while the list scrolls under it.
        const QPoint bottom = shown.rowPoint(last);
        sendMouse(viewport, QEvent::MouseButtonPress, shown.rowPoint(0), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, bottom, Qt::NoButton, Qt::LeftButton);
        // Reaching the edge scrolls once at once. The bar counts here in rows, so its value is 1.
        QCOMPARE(bar->value(), 1);
        // Held there, the list goes on scrolling a row every 100 ms and the block with it.
        QTRY_VERIFY(bar->value() >= 3);
        // The dragged block stays under the mouse while the rows scroll beneath it.
        QCOMPARE(shown.list.firstSelected(), shown.view.rowAtPoint(bottom));
        // Away from the edge it stops.
        sendMouse(viewport, QEvent::MouseMove, shown.rowPoint(shown.view.topRow() + 3),
                  Qt::NoButton, Qt::LeftButton);
        const int stopped = bar->value();
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        // A timer due after two more scroll steps would have been: the event loop hands out due
        // timers in the order they fall due, so when it fires every step that was still coming
        // has had its turn, however late the loop runs.
        QTimer later;
        later.setSingleShot(true);
        QSignalSpy laterFired(&later, &QTimer::timeout);
        later.start(250);
        // 250 ms is longer than two scroll steps of 100 ms. The 10-second wait only covers a slow
        // machine.
        QVERIFY(laterFired.wait(10000));
        QCOMPARE(scrolled.count(), 0);
        QCOMPARE(bar->value(), stopped);
        sendMouse(viewport, QEvent::MouseButtonRelease, bottom, Qt::LeftButton, Qt::NoButton);
        // Track 1 was the dragged row. After scrolling and moving back, it ends at topRow + 3, and
        // the whole drag is still one undo snapshot.
        QCOMPARE(shown.list.fields(shown.list.firstSelected()).DisplayName, std::string("Track 1"));
        QCOMPARE(shown.list.firstSelected(), shown.view.topRow() + 3);
        QCOMPARE(shown.list.snapshotCount(), 1);
    }

    // Qt's own order of press, release and double-click is replayed. The double-click must be
    // reported once, with row 2. Focus events are sent straight to the view.
    void doubleClickAndFocusAreTold() {
        ShownList shown(4);
        QSignalSpy doubleClicked(&shown.view, &TWsListView::rowDoubleClicked);
        QSignalSpy focus(&shown.view, &TWsListView::focusChanged);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonPress, shown.rowPoint(2),
                  Qt::LeftButton, Qt::LeftButton);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonRelease, shown.rowPoint(2),
                  Qt::LeftButton, Qt::NoButton);
        sendMouse(shown.view.viewport(), QEvent::MouseButtonDblClick, shown.rowPoint(2),
                  Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(doubleClicked.at(0).at(0).toInt(), 2);
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(&shown.view, &in);
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(&shown.view, &out);
        // Focus in and focus out must give two signals, true first and then false.
        QCOMPARE(focus.count(), 2);
        QCOMPARE(focus.at(0).at(0).toBool(), true);
        QCOMPARE(focus.at(1).at(0).toBool(), false);
    }

    // Leaving ShortcutOverride unaccepted lets the window's shortcuts take these keys instead of
    // the view.
    void editingShortcutsAreLeftToTheWindow() {
        ShownList shown(3);
        for (const QKeySequence& keys :
             {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::Paste),
              QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Delete)}) {
            // Only the first key of each sequence is sent, and each of these sequences has a
            // single key.
            const QKeyCombination combination = keys[0];
            QKeyEvent override(QEvent::ShortcutOverride, combination.key(),
                               combination.keyboardModifiers());
            QApplication::sendEvent(&shown.view, &override);
            QVERIFY2(!override.isAccepted(), qPrintable(keys.toString()));
        }
    }
};

namespace noctiva::uitest {
// Called from main's class table. Returns what QTest::qExec returns, 0 when every test in the
// class passed.
int runListViewTests(int argc, char** argv) {
    ListViewTest test;
    return QTest::qExec(&test, argc, argv);
}
}  // namespace noctiva::uitest

#include "list_view_test.moc"
