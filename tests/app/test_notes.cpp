// The notes window: notes follow the selected Master entry, are stored when another entry is
// selected, the profile saved or the window closed, are left alone while automatic reading is
// off, and the window keeps its place across hiding and restarts.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "app/notes_form.hpp"
#include "config/notes_file.hpp"
#include "support/form_fixture.hpp"
#include "ui/ws_list_view.hpp"
#include "ui/ws_pos_save.hpp"

using noctiva::app::TForm1;
using noctiva::app::TNotesFrm;
using noctiva::testing::FormFixture;

class TestNotes : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;

    std::unique_ptr<TForm1> window() {
        auto w = fx_.makeWindow();
        if (w) {
            FormFixture::fillMaster(*w, fx_.tones());
        }
        return w;
    }
    static TNotesFrm* notes(TForm1& w) { return FormFixture::find<TNotesFrm>(w, "NotesFrm"); }
    static QPlainTextEdit* memo(TForm1& w) { return FormFixture::find<QPlainTextEdit>(w, "Memo1"); }
    static void select(TForm1& w, int row) {
        w.lists().master().selectOnly(row);
        QCoreApplication::processEvents();
    }
    std::string notesOf(int tone) const {
        return noctiva::config::NotesFilePath(fx_.dataFolder(), fx_.tones().at(tone).toStdString());
    }
    static std::vector<std::string> stored(const std::string& path) {
        std::vector<std::string> lines;
        noctiva::config::ReadNotes(path, lines);
        return lines;
    }
    static void typeLines(TForm1& w, const QString& first, const QString& second) {
        noctiva::testing::typeText(memo(w), first);
        QTest::keyClick(memo(w), Qt::Key_Return);
        noctiva::testing::typeText(memo(w), second);
    }
    // Automatic reading is off in a new profile; the tests that follow the selection turn it on.
    static void readAutomatically(TForm1& w) {
        QVERIFY(notes(w)->noAutoRead());
        FormFixture::find<QAction>(w, "N3")->trigger();
        QVERIFY(!notes(w)->noAutoRead());
    }
    static QRect storedPlace() {
        return noctiva::ui::decodePosData(QSettings(QStringLiteral("Mixtorra"))
                                              .value(QStringLiteral("PosData"))
                                              .toByteArray())
            .value_or(QRect());
    }

  private slots:
    void initTestCase() { QVERIFY(fx_.setUp(2)); }
    void init() {
        fx_.reset();
        QSettings(QStringLiteral("Mixtorra")).clear();
    }

    // Typing for A and selecting B stores A's notes (the "Txt" folder made again when it has
    // gone); selecting A shows them and the window; emptying A's memo removes the file.
    void notesFollowSelection() {
        auto w = window();
        QVERIFY(w);
        readAutomatically(*w);
        QVERIFY(QDir(QString::fromStdString(fx_.dataFolder() + "Txt")).removeRecursively());
        select(*w, 0);
        QCOMPARE(notes(*w)->notesPath(), notesOf(0));
        QVERIFY(!notes(*w)->isVisible());
        typeLines(*w, QStringLiteral("Первая строка"), QStringLiteral("вторая"));

        select(*w, 1);
        QCOMPARE(stored(notesOf(0)), (std::vector<std::string>{"Первая строка", "вторая"}));
        QFile file(QString::fromStdString(notesOf(0)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Stored as the program's other text files: CP1251 with CR LF.
        QCOMPARE(file.readAll(), QByteArray("\xCF\xE5\xF0\xE2\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0\r\n"
                                            "\xE2\xF2\xEE\xF0\xE0\xFF\r\n"));
        QCOMPARE(memo(*w)->toPlainText(), QString());
        QVERIFY(!QFile::exists(QString::fromStdString(notesOf(1))));

        select(*w, 0);
        QCOMPARE(memo(*w)->toPlainText(), QStringLiteral("Первая строка\nвторая"));
        QVERIFY(notes(*w)->isVisible());

        memo(*w)->selectAll();
        QTest::keyClick(memo(*w), Qt::Key_Delete);
        select(*w, 1);
        QVERIFY(!QFile::exists(QString::fromStdString(notesOf(0))));
    }

    // What was typed is kept when the profile is saved and when the window closes, without
    // selecting anything else; the next start shows it again.
    void notesSurviveCloseAndRestart() {
        // A profile of its own to save into ("Сохранить профиль" asks for a name while there is
        // none).
        QDir().mkpath(QString::fromStdString(fx_.dataFolder() + "Profile"));
        {
            QFile profile(QString::fromStdString(fx_.dataFolder() + "Profile/Default.prf"));
            QVERIFY(profile.open(QIODevice::WriteOnly));
            profile.write("[Options]\r\n");
        }
        {
            auto w = window();
            QVERIFY(w);
            readAutomatically(*w);
            select(*w, 0);
            noctiva::testing::typeText(memo(*w), QStringLiteral("до сохранения"));
            FormFixture::find<QAction>(*w, "N33")->trigger();
            QCOMPARE(stored(notesOf(0)), std::vector<std::string>{"до сохранения"});
            typeLines(*w, QStringLiteral(""), QStringLiteral("перед выходом"));
            w->close();
            QCOMPARE(stored(notesOf(0)),
                     (std::vector<std::string>{"до сохранения", "перед выходом"}));
        }
        auto w = window();
        QVERIFY(w);
        QVERIFY(!notes(*w)->noAutoRead());
        select(*w, 0);
        QCOMPARE(memo(*w)->toPlainText(), QStringLiteral("до сохранения\nперед выходом"));
        QVERIFY(fx_.boxes().empty());
    }

    // "Не читать описания автоматически": selecting entries neither loads nor stores notes.
    void noAutoReadLeavesNotesAlone() {
        auto w = window();
        QVERIFY(w);
        QVERIFY(noctiva::config::SaveNotes(notesOf(0), {"stored"}).ok());
        select(*w, 0);
        QCOMPARE(memo(*w)->toPlainText(), QString());
        QCOMPARE(notes(*w)->notesPath(), std::string());
        QVERIFY(!notes(*w)->isVisible());
        QTest::keyClicks(memo(*w), QStringLiteral("typed"));
        select(*w, 1);
        select(*w, 0);
        QCOMPARE(stored(notesOf(0)), std::vector<std::string>{"stored"});
        QVERIFY(!QFile::exists(QString::fromStdString(notesOf(1))));
        QCOMPARE(memo(*w)->toPlainText(), QStringLiteral("typed"));
    }

    // Notes that cannot be stored are reported and stay in the memo, tied to their own track.
    void failedStoreKeepsTheMemo() {
        auto w = window();
        QVERIFY(w);
        readAutomatically(*w);
        const QString txt = QString::fromStdString(fx_.dataFolder() + "Txt");
        QVERIFY(QDir(txt).removeRecursively());
        QFile blocker(txt);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        select(*w, 0);
        noctiva::testing::typeText(memo(*w), QStringLiteral("важно"));
        select(*w, 1);
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY2(
            QString::fromStdString(fx_.boxes().front()).startsWith(QStringLiteral("Player: Error")),
            fx_.boxes().front().c_str());
        QCOMPARE(memo(*w)->toPlainText(), QStringLiteral("важно"));
        QCOMPARE(notes(*w)->notesPath(), notesOf(0));

        // Once the folder can be made again the notes reach their file.
        QVERIFY(QFile::remove(txt));
        select(*w, 0);
        select(*w, 1);
        QCOMPARE(stored(notesOf(0)), std::vector<std::string>{"важно"});
    }

    // The T key and "Блокнот... (T)" toggle the window; Esc in it hides it.
    void toggleAndHide() {
        auto w = window();
        QVERIFY(w);
        auto* list = FormFixture::find<noctiva::ui::TWsListView>(*w, "LVMaster");
        w->activateWindow();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_T);
        QVERIFY(notes(*w)->isVisible());
        QTest::keyClick(list, Qt::Key_T);
        QVERIFY(!notes(*w)->isVisible());
        FormFixture::find<QAction>(*w, "N49")->trigger();
        QVERIFY(notes(*w)->isVisible());
        QTest::keyClick(memo(*w), Qt::Key_Escape);
        QVERIFY(!notes(*w)->isVisible());
        QCOMPARE(memo(*w)->toPlainText(), QString());
    }

    // First start: the window opens at the main window's top right. Where it is moved to comes
    // back after hiding, is read again at each showing, and after a restart.
    void placeIsKept() {
        QRect moved;
        {
            auto w = window();
            QVERIFY(w);
            TNotesFrm* n = notes(*w);
            n->show();
            const QRect main = w->frameGeometry();
            const int caption = n->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, n);
            QCOMPARE(n->pos(), QPoint(main.left() + main.width() - n->frameGeometry().width() - 1,
                                      main.top() + caption + 1));
            n->move(40, 50);
            n->resize(300, 200);
            moved = QRect(n->pos(), n->size());
            QCOMPARE(storedPlace(), moved);
            n->hide();
            n->show();
            QCOMPARE(QRect(n->pos(), n->size()), moved);

            // Each showing reads the stored place again.
            n->hide();
            QSettings(QStringLiteral("Mixtorra"))
                .setValue(QStringLiteral("PosData"),
                          noctiva::ui::encodePosData(QRect(60, 70, 250, 150)));
            n->show();
            QCOMPARE(QRect(n->pos(), n->size()), QRect(60, 70, 250, 150));
            n->move(moved.topLeft());
            n->resize(moved.size());
        }
        auto w = window();
        QVERIFY(w);
        FormFixture::find<QAction>(*w, "N49")->trigger();
        QCOMPARE(QRect(notes(*w)->pos(), notes(*w)->size()), moved);
    }

    // A place stored on a monitor that is gone is brought back onto the screen.
    void placeOffScreenPulledBack() {
        QSettings(QStringLiteral("Mixtorra"))
            .setValue(QStringLiteral("PosData"),
                      noctiva::ui::encodePosData(QRect(5000, -3000, 250, 150)));
        auto w = window();
        QVERIFY(w);
        TNotesFrm* n = notes(*w);
        n->show();
        const QRect screen = n->screen()->availableGeometry();
        QVERIFY(screen.contains(QRect(n->pos(), n->size())));
        QCOMPARE(n->size(), QSize(250, 150));
    }
};

QTEST_MAIN(TestNotes)
#include "test_notes.moc"
