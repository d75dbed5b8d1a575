// The jingle windows, the jingle list editor and the jingle menu, driven as an operator drives
// them: widgets found by objectName, the core on the null backend (real time, no sound).
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "app/jingle_list_dialog.hpp"
#include "app/jingle_window.hpp"
#include "automation/jingle_player.hpp"
#include "support/form_fixture.hpp"
#include "ui/ws_list_view.hpp"

using noctiva::app::TForm1;
using noctiva::app::TfrmJinList;
using noctiva::app::TfrmJinPlay;
using noctiva::testing::FormFixture;

namespace {

QList<TfrmJinPlay*> jingleWindows(TForm1& window) {
    QList<TfrmJinPlay*> open;
    for (TfrmJinPlay* w : window.findChildren<TfrmJinPlay*>()) {
        if (w->isVisible()) {
            open << w;
        }
    }
    return open;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestJingles : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;
    QString shortTone_;

    std::unique_ptr<TForm1> makeWindow() { return fx_.makeWindow(); }

    static void fire(TForm1& window, int slot) {
        FormFixture::find<QAction>(window, QStringLiteral("jin%1").arg(slot).toLatin1().constData())
            ->trigger();
    }

    // Opens the list editor from the menu; its file dialogs answer with what `answers` holds,
    // in turn, and the dialogs they were asked with are kept in `asked`.
    struct Editor {
        QPointer<TfrmJinList> dialog;
        std::shared_ptr<std::vector<QString>> answers = std::make_shared<std::vector<QString>>();
        std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
        QPushButton* button(const char* name) const {
            return FormFixture::find<QPushButton>(*dialog, name);
        }
        QTableWidget* list() const { return FormFixture::find<QTableWidget>(*dialog, "ListView1"); }
        noctiva::config::JingleList rows() const { return dialog->rows(); }
    };
    static Editor openEditor(TForm1& window) {
        Editor e;
        FormFixture::find<QAction>(window, "N30")->trigger();
        const auto editors = window.findChildren<TfrmJinList*>();
        e.dialog = editors.isEmpty() ? nullptr : editors.last();
        if (e.dialog != nullptr) {
            e.dialog->setFileChooser([answers = e.answers, asked = e.asked](QFileDialog& d) {
                *asked << d.selectedNameFilter() + QLatin1Char('|') + d.directory().path();
                if (answers->empty()) {
                    return QString();
                }
                QString next = answers->front();
                answers->erase(answers->begin());
                return next;
            });
        }
        return e;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(fx_.setUp(2), "the fixture folder or its sox tones could not be made");
        shortTone_ = fx_.path() + QStringLiteral("/short.wav");
        QVERIFY(noctiva::testing::makeTone(shortTone_, 0.6, 1000));
    }

    void init() { fx_.reset(); }

    // Each firing opens a window of its own that plays over the others; cancel and Esc close
    // one window each and stop its jingle only; an empty slot opens nothing.
    void firingASlotTwiceOpensTwoWindows() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        window->playout().JingleSlots[1] = fx_.tones()[0].toStdString();
        fire(*window, 1);
        fire(*window, 1);
        fire(*window, 2);
        QList<TfrmJinPlay*> open = jingleWindows(*window);
        QCOMPARE(open.size(), 2);
        QCOMPARE(window->playout().Jingles().size(), 2u);
        // The second window stands under the first, so both cancel buttons stay in reach.
        const QRect first = open[0]->frameGeometry();
        const QRect second = open[1]->frameGeometry();
        QVERIFY2(!first.intersects(second) && second.top() >= first.bottom(),
                 qPrintable(QStringLiteral("first at %1,%2 %3x%4, second at %5,%6")
                                .arg(first.x())
                                .arg(first.y())
                                .arg(first.width())
                                .arg(first.height())
                                .arg(second.x())
                                .arg(second.y())));
        for (TfrmJinPlay* w : open) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Джингл"));
            QCOMPARE(w->player()->FileName(), fx_.tones()[0].toStdString());
        }
        // The main decks are not touched.
        QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStateStop);
        QTRY_VERIFY(FormFixture::find<QProgressBar>(*open[0], "pb")->value() > 0);

        QTest::mouseClick(FormFixture::find<QPushButton>(*open[0], "Button1"), Qt::LeftButton);
        QTRY_COMPARE(jingleWindows(*window).size(), 1);
        QCOMPARE(window->playout().Jingles().size(), 1u);
        QCOMPARE(window->playout().Jingles().front()->Deck().GetState(),
                 noctiva::engine::kStatePlay);

        TfrmJinPlay* last = jingleWindows(*window).first();
        auto* volume = FormFixture::find<QSlider>(*last, "tbVolume");
        volume->setFocus();
        QTest::keyClick(volume, Qt::Key_Escape);
        QTRY_COMPARE(jingleWindows(*window).size(), 0);
        QVERIFY(window->playout().Jingles().empty());
        window->close();
    }

    // The volume bar sets its own jingle at once and the volume the next jingle starts with;
    // the windows already open keep theirs.
    void volumeBarSetsTheNextJinglesVolume() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& core = window->playout();
        core.JingleSlots[3] = fx_.tones()[0].toStdString();
        fire(*window, 3);
        TfrmJinPlay* first = jingleWindows(*window).value(0);
        QVERIFY(first);
        QCOMPARE(FormFixture::find<QSlider>(*first, "tbVolume")->value(), 100);
        FormFixture::find<QSlider>(*first, "tbVolume")->setValue(40);
        QCOMPARE(core.JinglVolume, 40);
        QCOMPARE(core.Jingles()[0]->Deck().GetVolume(), 40);

        fire(*window, 3);
        QList<TfrmJinPlay*> open = jingleWindows(*window);
        QCOMPARE(open.size(), 2);
        TfrmJinPlay* second = open[0] == first ? open[1] : open[0];
        QCOMPARE(FormFixture::find<QSlider>(*second, "tbVolume")->value(), 40);
        QCOMPARE(core.Jingles()[1]->Deck().GetVolume(), 40);

        FormFixture::find<QSlider>(*second, "tbVolume")->setValue(70);
        QCOMPARE(core.Jingles()[1]->Deck().GetVolume(), 70);
        QCOMPARE(core.Jingles()[0]->Deck().GetVolume(), 40);
        QCOMPARE(FormFixture::find<QSlider>(*first, "tbVolume")->value(), 40);
        QCOMPARE(core.JinglVolume, 70);
        window->close();
    }

    // A window goes by itself when its sound has ended, and at once when its file cannot be
    // played.
    void windowClosesWhenItsSoundEnds() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        window->playout().JingleSlots[4] = shortTone_.toStdString();
        window->playout().JingleSlots[5] =
            (fx_.path() + QStringLiteral("/missing.wav")).toStdString();
        fire(*window, 4);
        QPointer<TfrmJinPlay> playing = jingleWindows(*window).value(0);
        QVERIFY(playing);
        QProgressBar* pb = FormFixture::find<QProgressBar>(*playing, "pb");
        // The bar counts the window's ticks, so how far it gets depends on the machine's load;
        // that it moves, and that the window goes, does not.
        int shown = 0;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     if (!playing.isNull()) {
                                         shown = std::max(shown, pb->value());
                                     }
                                     return playing.isNull();
                                 }()),
                                 5000);
        QVERIFY(shown > 0);
        QVERIFY(window->playout().Jingles().empty());

        fire(*window, 5);
        QPointer<TfrmJinPlay> broken = jingleWindows(*window).value(0);
        QVERIFY(broken);
        QTRY_VERIFY_WITH_TIMEOUT(broken.isNull(), 1000);
        QVERIFY(window->playout().Jingles().empty());
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // Digits fire their slots from the main window and from a jingle window, never while an
    // edit box has the focus.
    void digitsFireSlotsExceptInTextFields() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        window->playout().JingleSlots[3] = fx_.tones()[0].toStdString();
        window->playout().JingleSlots[5] = fx_.tones()[1].toStdString();
        auto* master = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVMaster");
        auto* search = FormFixture::find<QLineEdit>(*window, "edFindText");
        QVERIFY(search);
        search->setFocus();
        QTest::keyClick(search, Qt::Key_3);
        QCOMPARE(jingleWindows(*window).size(), 0);
        QCOMPARE(search->text(), QStringLiteral("3"));

        master->setFocus();
        QTest::keyClick(master, Qt::Key_3);
        QCOMPARE(jingleWindows(*window).size(), 1);
        TfrmJinPlay* jingle = jingleWindows(*window).first();
        QCOMPARE(jingle->player()->FileName(), fx_.tones()[0].toStdString());

        jingle->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(jingle));
        auto* volume = FormFixture::find<QSlider>(*jingle, "tbVolume");
        volume->setFocus();
        QTest::keyClick(volume, Qt::Key_5);
        QList<TfrmJinPlay*> open = jingleWindows(*window);
        QCOMPARE(open.size(), 2);
        QCOMPARE(window->playout().Jingles().back()->FileName(), fx_.tones()[1].toStdString());
        // A key the main window does not use still works in the jingle window.
        QTest::keyClick(volume, Qt::Key_Left);
        QCOMPARE(volume->value(), 99);
        window->close();
    }

    // A digit that fires a jingle does nothing else: with the list's current cell in the number
    // column, the list's own type-ahead would jump to the row numbered "3", and the next P would
    // air that row instead of the one the operator chose.
    void aJingleDigitLeavesTheSelectionWhereItWas() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        window->playout().JingleSlots[3] = fx_.tones()[0].toStdString();
        std::vector<QString> rows;
        for (int i = 0; i < 8; ++i) {
            rows.push_back(fx_.tones()[static_cast<std::size_t>(i % 2)]);
        }
        FormFixture::fillMaster(*window, rows);
        auto* master = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVMaster");
        master->setFocus();
        QTRY_VERIFY(master->hasFocus());
        // Row 5 chosen the way the arrows choose it: current cell in the number column.
        master->setCurrentIndex(master->model()->index(4, 0));
        window->lists().master().selectOnly(4);
        QCOMPARE(master->model()->index(2, 0).data().toString(), QStringLiteral("3"));
        QTest::keyClick(master, Qt::Key_3);
        QCOMPARE(jingleWindows(*window).size(), 1);
        QCOMPARE(window->lists().master().selectedIndices(), std::vector<int>{4});
        QCOMPARE(master->currentIndex().row(), 4);
        // P airs the row that was chosen.
        QTest::keyClick(master, Qt::Key_P);
        QTRY_COMPARE(window->lists().master().highlighted(), 4);
        window->close();
    }

    // The editor shows the slots, fills rows one after another, removes and listens; a list
    // file loads and saves unchanged; "ОК" sets the slots and renames the menu, "Отмена" not.
    void listEditorRoundTripsAListAndSetsTheSlots() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        auto& core = window->playout();
        core.JingleSlots[2] = fx_.tones()[1].toStdString();
        Editor e = openEditor(*window);
        QVERIFY(e.dialog);
        QCOMPARE(e.dialog->windowTitle(), QStringLiteral("Список джинглов"));
        QCOMPARE(e.list()->rowCount(), 9);
        QCOMPARE(e.list()->item(1, 1)->text(), QStringLiteral("tone2.wav"));
        QCOMPARE(e.rows()[1], fx_.tones()[1].toStdString());
        QVERIFY(!e.button("Button1")->isEnabled());
        QVERIFY(!e.button("Button3")->isEnabled());

        // Choose on row 4 fills it and moves on to row 5; Remove empties a row.
        e.list()->selectRow(3);
        QVERIFY(e.button("Button1")->isEnabled() && e.button("Button2")->isEnabled());
        e.answers->push_back(fx_.tones()[0]);
        e.button("Button1")->click();
        QCOMPARE(e.rows()[3], fx_.tones()[0].toStdString());
        QCOMPARE(e.list()->currentRow(), 4);
        QVERIFY(e.asked->last().startsWith(QStringLiteral("mp3/wav/ogg/wma (")));
        QVERIFY(e.asked->last().endsWith(QStringLiteral("Presets/Jingles")));
        e.list()->selectRow(1);
        e.button("Button2")->click();
        QCOMPARE(e.rows()[1], std::string());
        QCOMPARE(e.list()->item(1, 1)->text(), QString());

        // Listening plays the row through the editor's own slot.
        e.list()->selectRow(3);
        e.button("Button3")->click();
        QCOMPARE(jingleWindows(*window).size(), 1);
        QCOMPARE(core.JingleSlots[0], fx_.tones()[0].toStdString());
        QCOMPARE(core.JingleSlots[4], std::string());

        // A list file with empty lines loads as empty rows and saves byte for byte.
        const QString list = fx_.path() + QStringLiteral("/morning.lst");
        const QByteArray bytes =
            "/j/one.mp3\r\n\r\n/j/three & four.wav\r\n\r\n\r\n\r\n\r\n\r\n/j/nine.ogg\r\n";
        QVERIFY(writeFile(list, bytes));
        e.answers->push_back(list);
        e.button("Button4")->click();
        QVERIFY(e.asked->last().startsWith(QStringLiteral("Jingles list (*.lst)|")));
        QCOMPARE(e.rows()[0], std::string("/j/one.mp3"));
        QCOMPARE(e.rows()[3], std::string());
        QCOMPARE(e.list()->item(2, 1)->text(), QStringLiteral("three & four.wav"));
        QCOMPARE(core.JingleSlots[1], std::string());  // loading alone sets no slot
        const QString copy = fx_.path() + QStringLiteral("/copy.lst");
        e.answers->push_back(copy);
        e.button("Button5")->click();
        QCOMPARE(readFile(copy), bytes);

        e.button("Button6")->click();
        QTRY_VERIFY(e.dialog.isNull());
        QCOMPARE(core.JingleSlots[1], std::string("/j/one.mp3"));
        QCOMPARE(core.JingleSlots[2], std::string());
        QCOMPARE(core.JingleSlots[9], std::string("/j/nine.ogg"));
        QCOMPARE(FormFixture::find<QAction>(*window, "jin1")->text(),
                 QStringLiteral("1 /j/one.mp3"));
        QCOMPARE(FormFixture::find<QAction>(*window, "jin2")->text(), QStringLiteral("2 "));
        QCOMPARE(FormFixture::find<QAction>(*window, "jin3")->text(),
                 QStringLiteral("3 /j/three && four.wav"));
        QCOMPARE(FormFixture::find<QAction>(*window, "jin9")->toolTip(),
                 QStringLiteral("/j/nine.ogg"));
        auto* toolBar = FormFixture::find<QToolBar>(*window, "ToolBar1");
        QCOMPARE(
            toolBar->widgetForAction(FormFixture::find<QAction>(*window, "jin9"))->accessibleName(),
            QStringLiteral("/j/nine.ogg"));

        // "Отмена" leaves the slots as they are.
        Editor again = openEditor(*window);
        QVERIFY(again.dialog);
        QCOMPARE(again.rows()[8], std::string("/j/nine.ogg"));
        again.list()->selectRow(8);
        again.button("Button2")->click();
        again.button("Button7")->click();
        QTRY_VERIFY(again.dialog.isNull());
        QCOMPARE(core.JingleSlots[9], std::string("/j/nine.ogg"));
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // A file without exactly nine lines is refused with a message and the rows stay.
    void listEditorRefusesAnEightLineFile() {
        std::unique_ptr<TForm1> window = makeWindow();
        QVERIFY(window);
        window->playout().JingleSlots[1] = fx_.tones()[0].toStdString();
        Editor e = openEditor(*window);
        QVERIFY(e.dialog);
        const QString eight = fx_.path() + QStringLiteral("/eight.lst");
        QVERIFY(writeFile(eight, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n"));
        e.answers->push_back(eight);
        e.button("Button4")->click();
        QCOMPARE(fx_.boxes().size(), 1u);
        QVERIFY(QString::fromStdString(fx_.boxes()[0]).contains(QStringLiteral("ровно девять")));
        QVERIFY(QString::fromStdString(fx_.boxes()[0]).contains(eight));
        QCOMPARE(e.list()->rowCount(), 9);
        QCOMPARE(e.rows()[0], fx_.tones()[0].toStdString());

        e.answers->push_back(fx_.path() + QStringLiteral("/none.lst"));
        e.button("Button4")->click();
        QCOMPARE(fx_.boxes().size(), 2u);
        QCOMPARE(e.rows()[0], fx_.tones()[0].toStdString());
        e.dialog->close();
        window->close();
    }

    // The slots and the jingle volume come back with the profile, and the menu reads them.
    void slotsComeBackWithTheProfile() {
        {
            std::unique_ptr<TForm1> first = makeWindow();
            QVERIFY(first);
            first->playout().JingleSlots[7] = fx_.tones()[1].toStdString();
            first->playout().JinglVolume = 65;
            QVERIFY(first->close());
        }
        std::unique_ptr<TForm1> second = makeWindow();
        QVERIFY(second);
        QCOMPARE(second->playout().JingleSlots[7], fx_.tones()[1].toStdString());
        QCOMPARE(FormFixture::find<QAction>(*second, "jin7")->text(),
                 QStringLiteral("7 ") + fx_.tones()[1]);
        QCOMPARE(FormFixture::find<QAction>(*second, "jin1")->text(), QStringLiteral("1 "));
        fire(*second, 7);
        TfrmJinPlay* jingle = jingleWindows(*second).value(0);
        QVERIFY(jingle);
        QCOMPARE(FormFixture::find<QSlider>(*jingle, "tbVolume")->value(), 65);
        second->close();
    }
};

QTEST_MAIN(TestJingles)
#include "test_jingles.moc"
