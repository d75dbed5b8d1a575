// The schedule in the window: the editor's rules, the tab, a row firing into Master on the
// window's timer with a virtual clock, and rows written under one desktop locale read under
// another.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "app/schedule_editor.hpp"
#include "app/schedule_file_dialogs.hpp"
#include "app/schedule_tab.hpp"
#include "automation/schedule.hpp"
#include "config/schedule_file.hpp"
#include "support/form_fixture.hpp"
#include "ui/playlist_model.hpp"
#include "ui/ws_list_view.hpp"

using noctiva::app::ScheduleFileDialogs;
using noctiva::app::ScheduleTab;
using noctiva::app::TForm1;
using noctiva::app::Ttimeform;
using noctiva::automation::Schedule;
using noctiva::automation::ScheduleFormats;
using noctiva::base::LocalTime;
using noctiva::base::VirtualClock;
using noctiva::config::ScheduleEntry;
using noctiva::testing::FormFixture;

namespace {

// What the operator would pick in the file dialogs; empty is a cancelled dialog.
struct Picks {
    // Returned by openPlaylist: the file picked for the editor's add and change buttons.
    QString playlist;
    // Returned by openSchedule: the file the load button reads.
    QString open;
    // Returned by saveSchedule: the file the save button writes.
    QString save;
};

// Answers each dialog with the current pick and shows nothing. The widget and text arguments are
// ignored.
class PickedFiles final : public ScheduleFileDialogs {
  public:
    // The picks are shared, so a test can change them after handing these dialogs to an editor or
    // to a tab.
    explicit PickedFiles(std::shared_ptr<Picks> picks) : picks_(std::move(picks)) {}
    QString openPlaylist(QWidget*) override { return picks_->playlist; }
    QString openSchedule(QWidget*, const QString&) override { return picks_->open; }
    QString saveSchedule(QWidget*, const QString&) override { return picks_->save; }

  private:
    std::shared_ptr<Picks> picks_;
};

// A fixed local moment, the same wherever the tests run.
VirtualClock clockAt(const LocalTime& t) {
    // Converts the local moment with fromLocalTime into the clock's starting point.
    return VirtualClock(noctiva::base::fromLocalTime(t));
}

// 15:00:00 on 13 December 2026, the moment every editor and window here starts from. The add
// button dates its row at it, as in "13.12.2026|15:00:00".
const LocalTime kNow{2026, 12, 13, 15, 0, 0, 0, 0};

// Moves a virtual clock along with real time from now on, so the decks (which play in real
// time) and the schedule agree however busy the machine is.
class Follower {
  public:
    // Real time counts from construction, so the follower is made just before the decks start
    // playing.
    explicit Follower(VirtualClock& clock) : clock_(clock) { real_.start(); }
    // Polls every 5 ms until done() holds or limitMs of real time pass, advancing the clock before
    // each check. After the deadline, one last advance and check decide the result.
    bool until(const std::function<bool()>& done, int limitMs) {
        const qint64 deadline = real_.elapsed() + limitMs;
        while (real_.elapsed() < deadline) {
            follow();
            if (done()) {
                return true;
            }
            QTest::qWait(5);
        }
        follow();
        return done();
    }
    void follow() {
        // Advances the clock by the real microseconds since construction minus what the clock
        // reports as elapsed, and never backwards. With 2500 µs real and 2000 µs on the clock it
        // adds 500; with the clock ahead it adds 0.
        const std::int64_t from = clock_.elapsedUs();
        clock_.advanceUs(std::max<std::int64_t>(0, real_.nsecsElapsed() / 1000 - from));
    }

  private:
    // Held by reference, so the clock must outlive the follower.
    VirtualClock& clock_;
    QElapsedTimer real_;
};

// One "date|time|path" string per row, the form in which the editorRules expectations are written.
std::vector<std::string> texts(const std::vector<ScheduleEntry>& rows) {
    std::vector<std::string> out;
    for (const ScheduleEntry& r : rows) {
        out.push_back(r.DueDateText + "|" + r.DueTimeText + "|" + r.PlaylistPath);
    }
    return out;
}

// Empty when the file cannot be opened.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Finds a child by object name; null when no child has that name.
template <typename T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

// Fails the test when the button is missing or disabled, so a disabled button never counts as a
// click that merely did nothing.
void click(QWidget& w, const char* name) {
    auto* button = child<QAbstractButton>(w, name);
    QVERIFY2(button != nullptr, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

// Makes the given row current in the editor's list; the row must exist.
void select(Ttimeform& form, int row) {
    auto* list = child<QTreeWidget>(form, "rasplist");
    list->setCurrentItem(list->topLevelItem(row));
}

}  // namespace

// Tests the schedule editor on its own Schedule, and the window's tab and timer on a virtual
// clock. The default locale is set to Russian, US English or German depending on the test.
class TestSchedule : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;
    // Three 1.2 s tones at 440, 880 and 1320 Hz, made once for all tests.
    std::vector<QString> shortTones_;

    // The window with its clock; null when it did not start.
    std::unique_ptr<TForm1> makeWindow(const VirtualClock& clock) {
        noctiva::app::FormOptions options = fx_.options();
        // The window keeps a pointer to the clock, so the clock must outlive the window.
        options.clock = &clock;
        auto window = std::make_unique<TForm1>(std::move(options));
        window->show();
        if (!QTest::qWaitFor([&] { return window->startupDone(); }, 5000)) {
            return nullptr;
        }
        return window;
    }

    static ScheduleTab* tabOf(TForm1& window, std::shared_ptr<Picks> picks) {
        // The tab is found by its object name. The picked-file dialogs are set on it so that the
        // editor it opens uses them.
        auto* tab = window.findChild<ScheduleTab*>(QStringLiteral("tsSchedule"));
        if (tab != nullptr) {
            tab->setFileDialogs(std::make_unique<PickedFiles>(std::move(picks)));
        }
        return tab;
    }

    // Opens the editor with "Изменить расписание...", lets `act` work in it, and returns when it
    // has closed.
    static void runEditor(TForm1& window, const std::function<void(Ttimeform&)>& act) {
        bool ran = false;
        // Queued before the click. If the click opens the editor in a loop of its own, this call
        // runs inside that loop: it finds the editor, runs act, and rejects the editor if act left
        // it open, so the click can return.
        QTimer::singleShot(0, &window, [&] {
            auto* form = window.findChild<Ttimeform*>();
            if (form != nullptr) {
                ran = true;
                act(*form);
                if (form->isVisible()) {
                    form->reject();
                }
            }
        });
        click(window, "Button1");
        // False when no editor existed by the time the queued call ran.
        QVERIFY(ran);
    }

    static QTreeWidget* rasp(TForm1& window) { return child<QTreeWidget>(window, "rasp"); }

    // Writes an M3U list with each file as a one-second "Tone" entry and CRLF line ends, into the
    // fixture folder. The path is returned even if the write failed.
    QString writeList(const QString& name, const std::vector<QString>& files) {
        QString text = QStringLiteral("#EXTM3U\r\n");
        for (const QString& f : files) {
            text += QStringLiteral("#EXTINF:1,Tone\r\n") + f + QStringLiteral("\r\n");
        }
        const QString path = fx_.path() + QLatin1Char('/') + name;
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.toUtf8());
        }
        return path;
    }

  private slots:
    void initTestCase() {
        // One three-second tone to be on air while the schedule fires, and short ones.
        QVERIFY2(fx_.setUp(1), "the fixture folder or its tone could not be made");
        for (int i = 0; i < 3; ++i) {
            const QString tone = fx_.path() + QStringLiteral("/short%1.wav").arg(i + 1);
            QVERIFY(noctiva::testing::makeTone(tone, 1.2, 440 * (i + 1)));
            shortTones_.push_back(tone);
        }
    }

    void init() {
        fx_.reset();
        // Each test starts under the Russian locale, whose dd.MM.yyyy dates the expected rows use.
        // The two tests that change the locale are undone here for the next test.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // Each case starts the editor on two rows, acts, closes it with OK or Отмена and compares
    // what the schedule holds then.
    void editorRules_data() {
        // kind picks the switch case and ok the closing button. want is the rows as texts() prints
        // them, and the last two columns are the flags expected after closing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("want");
        QTest::addColumn<bool>("wantUseDate");
        QTest::addColumn<bool>("wantImmediately");
        // The two starting rows as texts() prints them: a is today at 16:00, b tomorrow at 9:30.
        const QString a = QStringLiteral("13.12.2026|16:00:00|/a.m3u");
        const QString b = QStringLiteral("14.12.2026|9:30:00|/b.m3u");
        auto row = [](int kind, const char* name, bool ok, QStringList want, bool useDate = false,
                      bool immediately = false) {
            QTest::newRow(name) << kind << ok << want << useDate << immediately;
        };
        // The new row is dated kNow and comes after the rows already there.
        row(0, "add dates the row now", true,
            {a, b, QStringLiteral("13.12.2026|15:00:00|/new.m3u")});
        row(1, "add cancelled in its dialog", true, {a, b});
        row(2, "selecting fills the editors and writes nothing", true, {a, b});
        row(3, "date, time and file rewrite the selected row", true,
            {a, QStringLiteral("05.01.2027|10:15:30|/typed.m3u")});
        row(4, "change picks the file", true, {QStringLiteral("13.12.2026|16:00:00|/c.m3u"), b});
        row(5, "clear", true, {});
        // 30.02.2027 is no real date. The row is still loaded as written, and is then marked.
        row(6, "load replaces the rows", true,
            {QStringLiteral("01.01.2027|7:00:00|/x.m3u"),
             QStringLiteral("30.02.2027|7:00|/y.m3u")});
        row(7, "an unreadable file keeps the rows", true, {a, b});
        row(8, "save writes the rows, cancel keeps the schedule", false, {a, b});
        row(9, "cancel drops every edit and the date switch", false, {a, b});
        row(10, "OK takes the date switch", true, {a, b}, true);
        row(11, "start at once holds even when cancelled", false, {a, b}, false, true);
        row(12, "the editors work only on a selected row", true, {a, b});
        // Erasing row a here, as the window's timer would, must not see a brought back by OK.
        row(13, "a row that fired meanwhile is not given back", true, {b});
        row(14, "unless it was edited", true, {QStringLiteral("13.12.2026|16:00:00|/c.m3u"), b});
        row(15, "Удалить takes the selected row, the next one is selected", true, {b});
        row(16, "Delete in the list takes the row, twice both", true, {});
        row(17, "the list's context menu deletes, cancel keeps the schedule", false, {a, b});
    }

    void editorRules() {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QStringList, want);
        QFETCH(bool, wantUseDate);
        QFETCH(bool, wantImmediately);
        // The clock is never advanced in this test, so the editor's today is always kNow's date.
        const VirtualClock clock = clockAt(kNow);
        auto picks = std::make_shared<Picks>();
        PickedFiles dialogs(picks);
        auto boxes = std::make_shared<std::vector<std::string>>();
        noctiva::testing::RecordedBoxes recorded(boxes);
        Schedule schedule;
        schedule.Rows = {{"13.12.2026", "16:00:00", "/a.m3u"}, {"14.12.2026", "9:30:00", "/b.m3u"}};
        // The editor works on schedule itself. Case 11 sees a flag set before the editor closes,
        // and the checks below read schedule after it has closed.
        Ttimeform form(schedule, clock, recorded, dialogs, fx_.path());
        form.show();
        auto* date = child<QDateEdit>(form, "_date");
        auto* time = child<QTimeEdit>(form, "_time");
        auto* file = child<QLineEdit>(form, "_file");
        QVERIFY(date && time && file);
        QCOMPARE(date->date(), QDate(2026, 12, 13));  // today, before any row is chosen
        // Removed first, so the load and save cases never see a file left by an earlier case.
        const QString sdl = fx_.path() + QStringLiteral("/rules.sdl");
        QFile::remove(sdl);
        switch (kind) {
            case 0:
                picks->playlist = QStringLiteral("/new.m3u");
                // With a pick, the add button appends a row dated now with the picked list.
                click(form, "btAdd");
                break;
            case 1:
                // An empty pick is a cancelled dialog, so nothing is added.
                click(form, "btAdd");
                break;
            case 2:
                select(form, 1);
                QCOMPARE(date->date(), QDate(2026, 12, 14));
                QCOMPARE(time->time(), QTime(9, 30, 0));
                QCOMPARE(file->text(), QStringLiteral("/b.m3u"));
                break;
            case 3:
                select(form, 1);
                // Each editor writes straight into the selected row: b becomes 05.01.2027 10:15:30
                // with the typed path.
                date->setDate(QDate(2027, 1, 5));
                time->setTime(QTime(10, 15, 30));
                file->clear();
                QTest::keyClicks(file, QStringLiteral("/typed.m3u"));
                break;
            case 4:
                select(form, 0);
                picks->playlist = QStringLiteral("/c.m3u");
                click(form, "btChange");
                QCOMPARE(file->text(), QStringLiteral("/c.m3u"));
                break;
            case 5:
                click(form, "btClear");
                QCOMPARE(child<QTreeWidget>(form, "rasplist")->topLevelItemCount(), 0);
                break;
            case 6: {
                QFile out(sdl);
                QVERIFY(out.open(QIODevice::WriteOnly));
                // CRLF triplets of date, time and path. The second row's date does not exist, and
                // its time has no seconds.
                out.write("01.01.2027\r\n7:00:00\r\n/x.m3u\r\n30.02.2027\r\n7:00\r\n/y.m3u\r\n");
                out.close();
                picks->open = sdl;
                click(form, "btLoad");
                // The row with no such date is marked and named.
                auto* list = child<QTreeWidget>(form, "rasplist");
                // The unreadable row is drawn red in column 0, the good row has no tooltip, and
                // one box names row 2.
                QCOMPARE(list->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
                QVERIFY(list->topLevelItem(0)->toolTip(0).isEmpty());
                QCOMPARE(boxes->size(), std::size_t{1});
                QVERIFY(boxes->front().find("строках расписания 2 ") != std::string::npos);
                break;
            }
            case 7:
                // A missing file raises one box and leaves the rows as they were.
                picks->open = fx_.path() + QStringLiteral("/missing.sdl");
                click(form, "btLoad");
                QCOMPARE(boxes->size(), std::size_t{1});
                QCOMPARE(child<QTreeWidget>(form, "rasplist")->topLevelItemCount(), 2);
                break;
            case 8:
                // Save writes the edited state as CRLF date, time and path lines. Closing with
                // Cancel afterwards still leaves the schedule's old rows.
                picks->save = sdl;
                select(form, 0);
                file->setText(QStringLiteral("/edited.m3u"));
                click(form, "btSave");
                QCOMPARE(fileText(sdl), QStringLiteral("13.12.2026\r\n16:00:00\r\n/edited.m3u\r\n"
                                                       "14.12.2026\r\n9:30:00\r\n/b.m3u\r\n"));
                break;
            case 9:
                select(form, 0);
                file->setText(QStringLiteral("/edited.m3u"));
                click(form, "btClear");
                // The clear, the edit and the date switch are all dropped by Cancel.
                child<QCheckBox>(form, "cbUseDate")->setChecked(true);
                break;
            case 10:
                child<QCheckBox>(form, "cbUseDate")->setChecked(true);
                break;
            case 11:
                // The switch is written into the schedule as it is clicked, so Cancel does not
                // undo it.
                child<QCheckBox>(form, "rightnow")->click();
                QVERIFY(schedule.StartImmediately);  // at once, before the editor closes
                break;
            case 12:
                // With no row selected, the row editors and the Change button are off.
                QVERIFY(!date->isEnabled() && !time->isEnabled() && !file->isEnabled());
                QVERIFY(!child<QPushButton>(form, "btChange")->isEnabled());
                select(form, 0);
                QVERIFY(date->isEnabled() && file->isEnabled());
                QVERIFY(child<QPushButton>(form, "btChange")->isEnabled());
                break;
            case 13:
                // The window's timer fired the first row while the editor was open.
                schedule.Rows.erase(schedule.Rows.begin());
                break;
            case 14:
                schedule.Rows.erase(schedule.Rows.begin());
                // The editor's list still holds a. Selecting row 0 picks a, and editing it makes
                // OK write it back, although the schedule had lost it.
                select(form, 0);
                file->setText(QStringLiteral("/c.m3u"));
                break;
            case 15: {
                // Delete is off until a row is selected.
                QVERIFY(!child<QPushButton>(form, "btDelete")->isEnabled());
                select(form, 0);
                click(form, "btDelete");
                auto* list = child<QTreeWidget>(form, "rasplist");
                QCOMPARE(list->topLevelItemCount(), 1);
                QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("/b.m3u"));
                // After a is deleted, b is selected and its file fills the editor.
                QCOMPARE(file->text(), QStringLiteral("/b.m3u"));
                break;
            }
            case 16: {
                auto* list = child<QTreeWidget>(form, "rasplist");
                // Key clicks reach the focused widget of an active window, so the editor is
                // activated and waited for first.
                form.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&form));
                list->setFocus();
                select(form, 1);
                // Delete on row 1 takes b and leaves a selected, so the second Delete takes a.
                // With nothing left, the Delete button is off.
                QTest::keyClick(list, Qt::Key_Delete);
                QCOMPARE(list->topLevelItemCount(), 1);
                QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("/a.m3u"));
                QTest::keyClick(list, Qt::Key_Delete);
                QCOMPARE(list->topLevelItemCount(), 0);
                QVERIFY(!child<QPushButton>(form, "btDelete")->isEnabled());
                break;
            }
            case 17: {
                auto* list = child<QTreeWidget>(form, "rasplist");
                select(form, 1);
                // Emitting the signal does what a right click would. The menu it opens is then
                // found by its object name.
                Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
                auto* menu = child<QMenu>(form, "rasplistMenu");
                QVERIFY(menu);
                auto* remove = menu->findChild<QAction*>(QStringLiteral("mDelete"));
                QVERIFY(remove);
                QCOMPARE(remove->text(), QStringLiteral("Удалить"));
                remove->trigger();
                // The menu is closed by hand after its action has run.
                menu->close();
                QCOMPARE(list->topLevelItemCount(), 1);
                QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("/a.m3u"));
                break;
            }
            default:
                QFAIL("no such case");
        }
        // Every case ends by closing, and the form must be hidden after either button.
        click(form, ok ? "btOk" : "btCancel");
        QVERIFY(!form.isVisible());
        QStringList got;
        for (const std::string& t : texts(schedule.Rows)) {
            got << QString::fromStdString(t);
        }
        QCOMPARE(got, want);
        QCOMPARE(schedule.UseDate, wantUseDate);
        QCOMPARE(schedule.StartImmediately, wantImmediately);
    }

    // The editor writes new rows in the desktop's own forms.
    void editorWritesTheDesktopsForms() {
        const VirtualClock clock = clockAt(kNow);
        auto picks = std::make_shared<Picks>();
        picks->playlist = QStringLiteral("/new.m3u");
        PickedFiles dialogs(picks);
        noctiva::testing::RecordedBoxes boxes(std::make_shared<std::vector<std::string>>());
        Schedule schedule;
        // US-style forms: month/day/two-digit year, and a 12-hour time with AM or PM.
        schedule.Formats = ScheduleFormats::FromDesktop("M/d/yy", "h:mm:ss AP t", "AM", "PM");
        Ttimeform form(schedule, clock, boxes, dialogs, fx_.path());
        click(form, "btAdd");
        select(form, 0);
        // Five minutes past midnight shows as 12:05:00 AM on a 12-hour clock. The expected text
        // carries no time-zone part.
        child<QTimeEdit>(form, "_time")->setTime(QTime(0, 5, 0));
        click(form, "btOk");
        // The date is kNow's date in the M/d/yy form.
        QCOMPARE(texts(schedule.Rows), std::vector<std::string>{"12/13/26|12:05:00 AM|/new.m3u"});
    }

    // The tab shows the core's rows; the editor's date switch shows or hides the date column,
    // and only OK changes the rows.
    void tabShowsTheRowsAndTheDateColumn() {
        const VirtualClock clock = clockAt(kNow);
        auto window = makeWindow(clock);
        QVERIFY(window);
        auto picks = std::make_shared<Picks>();
        ScheduleTab* tab = tabOf(*window, picks);
        QVERIFY(tab);
        auto* list = rasp(*window);
        QVERIFY(list);
        // The date column is hidden by default.
        QVERIFY(list->isColumnHidden(0));  // the date is off by default

        picks->playlist = QStringLiteral("/new.m3u");
        runEditor(*window, [](Ttimeform& form) {
            click(form, "btAdd");
            child<QCheckBox>(form, "cbUseDate")->setChecked(true);
            click(form, "btOk");
        });
        // After OK the tab shows one row at kNow, and the date column is visible at width 70. The
        // core also holds a due time for the row.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("13.12.2026"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("15:00:00"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("/new.m3u"));
        QVERIFY(!list->isColumnHidden(0));
        QCOMPARE(list->columnWidth(0), 70);
        QVERIFY(window->playout().TimeTable.DueTimes()[0].has_value());

        // Cancel drops both the clear and the switch: one row remains and the date column stays
        // shown.
        runEditor(*window, [](Ttimeform& form) {
            click(form, "btClear");
            child<QCheckBox>(form, "cbUseDate")->setChecked(false);
            click(form, "btCancel");
        });
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(!list->isColumnHidden(0));

        // OK with the switch off hides the date column again.
        runEditor(*window, [](Ttimeform& form) {
            child<QCheckBox>(form, "cbUseDate")->setChecked(false);
            click(form, "btOk");
        });
        QVERIFY(list->isColumnHidden(0));
        QVERIFY(fx_.boxes().empty());
    }

    // A row due two seconds on fires into Master on the window's own timer; its block is marked,
    // plays, and leaves Master once the entry after it starts.
    void aDueRowFiresIntoMasterAndItsBlockLeaves() {
        VirtualClock clock = clockAt(kNow);
        auto window = makeWindow(clock);
        QVERIFY(window);
        const QString block = writeList(QStringLiteral("block.m3u"), {shortTones_[2]});
        auto& core = window->playout();
        // Rows set on the core directly count only after RebuildDueTimes. The tab is refreshed so
        // it shows them.
        core.TimeTable.StartImmediately = true;
        core.TimeTable.UseDate = true;
        core.TimeTable.Rows = {{"13.12.2026", "15:00:02", block.toStdString()}};
        core.TimeTable.RebuildDueTimes();
        window->findChild<ScheduleTab*>()->refresh();
        // The tab's checkbox is what turns the schedule on.
        child<QCheckBox>(*window, "cbSchedule")->click();
        QVERIFY(core.TimeTable.ScheduleOn);
        // Master holds the three-second tone on air first, then short tone 2. The block's short
        // tone 3 is expected between them.
        FormFixture::fillMaster(*window, {fx_.tones()[0], shortTones_[1]});
        auto& master = window->lists().master();
        auto* view = window->listView(noctiva::playlists::ListId::Master);
        master.setHighlighted(0);
        // Made just before play, so virtual time follows the decks from the start of the entry.
        Follower follow(clock);
        core.aPlay();

        // What the window shows at the first tick that sees the block in Master.
        std::int64_t firedAtMs = -1;
        int rowsLeft = -1;
        int highlighted = -1;
        int mark = -1;
        bool drawn = false;
        QVERIFY(follow.until(
            [&] {
                // Master reaches three entries when the block is inserted. The first check that
                // sees this records what the window showed at that moment.
                if (master.size() != 3) {
                    return false;
                }
                firedAtMs = clock.monotonicMs();
                rowsLeft = rasp(*window)->topLevelItemCount();
                highlighted = master.highlighted();
                mark = view->model()
                           ->index(1, 0)
                           .data(noctiva::ui::PlaylistModel::IconIndexRole)
                           .toInt();
                drawn =
                    !view->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull();
                return true;
            },
            4000));
        // The row fired no earlier than 1900 virtual ms; it was due 2000 ms after kNow.
        QVERIFY2(firedAtMs >= 1900, std::to_string(firedAtMs).c_str());
        QCOMPARE(rowsLeft, 0);  // the fired row left the tab
        QCOMPARE(master.fields(1).FileName, shortTones_[2].toStdString());
        // Started at once: the block's entry went on air and is marked as started.
        QCOMPARE(highlighted, 1);
        // The view gives the block's entry this icon index and draws an icon for it. The entry on
        // air before it has none.
        QCOMPARE(mark, 25);
        QVERIFY(drawn);
        QVERIFY(view->model()->index(0, 0).data(Qt::DecorationRole).isNull());

        // The block plays out, the next entry starts and the block is gone.
        QVERIFY(follow.until(
            [&] {
                // The block's 1.2 s tone ends and short tone 2 starts. Master drops the block and
                // is back to two entries, with the new one at index 1.
                return master.size() == 2 && master.highlighted() == 1 &&
                       master.fields(1).FileName == shortTones_[1].toStdString();
            },
            5000));
        QCOMPARE(master.fields(0).FileName, fx_.tones()[0].toStdString());
        QVERIFY(fx_.boxes().empty());
    }

    // Rows written by the editor under one desktop locale are read under another and fire; a
    // row that cannot be read is marked, named and never fires, nor is it purged.
    void aListFromAnotherLocaleFiresAndAnUnreadableRowNever() {
        const QString sdl = fx_.path() + QStringLiteral("/us.sdl");
        QFile::remove(sdl);
        {
            // US locale for the first window and its editor, so the saved row is in US forms.
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
            const VirtualClock clock = clockAt(kNow);
            auto window = makeWindow(clock);
            QVERIFY(window);
            auto picks = std::make_shared<Picks>();
            picks->playlist = writeList(QStringLiteral("us.m3u"), {fx_.tones()[0]});
            picks->save = sdl;
            tabOf(*window, picks);
            runEditor(*window, [](Ttimeform& form) {
                click(form, "btAdd");
                select(form, 0);
                // The added row is set to 15:00:02, two seconds after kNow, and saved to us.sdl.
                // This window ends at the closing brace.
                child<QTimeEdit>(form, "_time")->setTime(QTime(15, 0, 2));
                click(form, "btSave");
            });
        }
        std::vector<ScheduleEntry> written;
        // LoadSchedule reads the file back as plain text, whatever the locale.
        QVERIFY(noctiva::config::LoadSchedule(sdl.toStdString(), written));
        QCOMPARE(written.size(), std::size_t{1});
        QCOMPARE(written[0].DueDateText, std::string("12/13/26"));
        // The desktop may put a narrow no-break space before "PM".
        const QString time = QString::fromStdString(written[0].DueTimeText);
        QVERIFY2(time.startsWith(QStringLiteral("3:00:02")) && time.endsWith(QStringLiteral("PM")),
                 written[0].DueTimeText.c_str());
        // A row no desktop can read goes into the same list, with a playlist of its own.
        const QString never = writeList(QStringLiteral("never.m3u"), {shortTones_[1]});
        // 31 February does not exist, so no locale can read this row. It gets its own playlist so
        // that any firing of it would show in Master.
        written.push_back({"31.02.2026", "15:00:01", never.toStdString()});
        noctiva::testing::RecordedBoxes saveBoxes(std::make_shared<std::vector<std::string>>());
        QVERIFY(noctiva::config::SaveSchedule(sdl.toStdString(), written, saveBoxes));

        // German locale for the second window: neither the one the file was written under nor the
        // default.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        VirtualClock clock = clockAt(kNow);
        auto window = makeWindow(clock);
        QVERIFY(window);
        auto picks = std::make_shared<Picks>();
        picks->open = sdl;
        tabOf(*window, picks);
        runEditor(*window, [](Ttimeform& form) {
            click(form, "btLoad");
            click(form, "btOk");
        });
        // Named once by the load in the editor, once when the editor closed.
        QCOMPARE(fx_.boxes().size(), std::size_t{2});
        QVERIFY(fx_.boxes().back().find("строках расписания 2 ") != std::string::npos);
        auto* list = rasp(*window);
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(list->topLevelItem(0)->toolTip(0).isEmpty());
        QVERIFY(!list->topLevelItem(1)->toolTip(0).isEmpty());
        QCOMPARE(list->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));

        // This click turns the schedule on.
        child<QCheckBox>(*window, "cbSchedule")->click();
        auto& master = window->lists().master();
        auto holds = [&master](const QString& file) {
            for (int i = 0; i < master.size(); ++i) {
                if (master.fields(i).FileName == file.toStdString()) {
                    return true;
                }
            }
            return false;
        };
        // Made after the load, just before the wait, so the clock follows real time from here.
        Follower follow(clock);
        bool fired = false;
        bool neverInserted = true;
        // The readable row fires at 15:00:02; the unreadable one stays listed and never puts its
        // playlist into Master, also well past its time.
        follow.until(
            [&] {
                fired = fired || holds(fx_.tones()[0]);
                neverInserted = neverInserted && !holds(shortTones_[1]);
                return fired && clock.monotonicMs() > 3000;
            },
            6000);
        // The wait's own result is not checked. It runs past 3000 virtual ms, a second beyond the
        // readable row's due time, and the two flags it kept are checked instead.
        QVERIFY(neverInserted);
        QVERIFY(fired);
        // The readable row left the tab after firing. The one row left is the unreadable one.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("31.02.2026"));
    }
};

// QTEST_MAIN builds the main function, which creates the application object and runs every private
// slot of TestSchedule.
QTEST_MAIN(TestSchedule)
#include "test_schedule.moc"
