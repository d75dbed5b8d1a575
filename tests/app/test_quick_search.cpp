// The window with its companions: at start-up it starts the music database's hidden search
// server (a stand-in here that searches a small library), the quick search asks it at every
// keystroke, and what it finds goes into the current list. The player's own port answers the
// ping and takes the generator's playlist into Master.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/form1.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "support/form_fixture.hpp"
#if defined(NOCTIVA_VAULT_PROGRAM)
#include <QFileInfo>

#include "companions/vault/store.hpp"
#endif
#include "ui/ws_list_view.hpp"

using noctiva::app::TForm1;
using noctiva::testing::FormFixture;
namespace ports = noctiva::companions::ports;

namespace {

// The text the single box must carry, after a "XXX: " prefix, when the window finds no database
// program to start. Only aMissingDatabaseIsToldOnceAndTheTabIsOff compares against it.
const char* const kNotStarted = "Ошибка: база не запущена! Функция поиска в базе будет недоступна.";

// Sends from another thread, as a companion would, while the window's loop serves its port.
std::optional<std::int32_t> sendToWindow(const ports::Message& message) {
    // Looks up the player's port by the window's class name in the user's port folder. With no
    // such port there is nothing to send to, and the caller gets no reply at all; a QCOMPARE
    // against a reply value then fails.
    const auto player = ports::findPort(ports::PortFolder::forUser(), "TForm1");
    if (!player) {
        return std::nullopt;
    }
    // The send runs on its own thread because the window answers from its event loop on this
    // thread, and a blocking send here would wait on a loop that cannot run. The lambda captures
    // message and player by reference, which holds only because answer.get() is reached before
    // this function returns.
    auto answer = std::async(std::launch::async, [&] {
        return ports::sendMessage(ports::PortFolder::forUser(), *player, message,
                                  std::chrono::seconds(5));
    });
    // Polls the future without blocking and spins the Qt loop in 10 ms steps. This lets the window
    // read the message and reply while the sender waits its up to five seconds.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QTest::qWait(10);
    }
    return answer.get();
}

// Reads one cell as text. A row or column out of range gives an invalid index, and so an empty
// string.
QString cell(const QAbstractItemModel* model, int row, int column) {
    return model->data(model->index(row, column)).toString();
}

// The window's answer to its last keystroke has come (or been given up).
bool answered(const TForm1& window) {
    // Spins the event loop for up to 5000 ms until the window has no search in flight. False means
    // the answer to the last keystroke did not come within that time.
    return QTest::qWaitFor([&] { return !window.searchPending(); }, 5000);
}

// Holds the database's search server still, as a machine too loaded to run it would, until
// resumed or gone; its handle carries its process id.
class StoppedServer {
  public:
    // Takes the process id from the handle's bits above the low eight and stops that process with
    // SIGSTOP at once. The search server cannot answer again until SIGCONT.
    explicit StoppedServer(ports::Handle server) : pid_(static_cast<pid_t>(server >> 8)) {
        ::kill(pid_, SIGSTOP);
    }
    // Resumes on destruction, so a test that fails or leaves the scope early does not leave the
    // database stopped for the tests after it.
    ~StoppedServer() { resume(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
    // Sends SIGCONT once, then sets the id to -1. A call by the test followed by the destructor's
    // call therefore resumes the server only once.
    void resume() {
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
            pid_ = -1;
        }
    }

  private:
    // The stopped process's id, or -1 once it has been resumed.
    pid_t pid_;
};

}  // namespace

// Each test starts its own window with companions taken from a program folder. It then checks the
// quick search tab, the player's port and the starts the window made, against a small
// tab-separated library written before every test.
class TestQuickSearch : public QObject {
    Q_OBJECT

  private:
    // Owns the test's data folder, its profile options and the recorded message boxes; it is reset
    // before each test in init().
    FormFixture fx_;
    // Temporary runtime folder for this run's ports. It lives as long as the test object, since
    // XDG_RUNTIME_DIR points into it for every test.
    std::unique_ptr<QTemporaryDir> runtime_;
    // Folder holding the program linked as "vault"; makeWindow starts companions from it in most
    // tests.
    QString programs_;

    // A window that starts its companions from the given folder.
    std::unique_ptr<TForm1> makeWindow(const QString& programFolder) {
        // The companion folder reaches the window through the environment. It must be set before
        // the window is made, because the window starts its companions during start-up.
        qputenv("NOCTIVA_COMPANION_DIR", programFolder.toUtf8());
        auto options = fx_.options();
        options.companions = true;
        auto window = std::make_unique<TForm1>(std::move(options));
        window->show();
        // Null when start-up has not finished within five seconds; every caller QVERIFYs the
        // pointer before using it.
        if (!QTest::qWaitFor([&] { return window->startupDone(); }, 5000)) {
            return nullptr;
        }
        return window;
    }

    // Reads the log of companion starts, one line per start, split at each 0x1F separator into
    // that start's arguments. For example, the line vault<0x1F>hidden gives {"vault", "hidden"}. A
    // line with no separator gives one argument, and a missing log gives no starts.
    std::vector<std::vector<std::string>> starts() const {
        std::vector<std::vector<std::string>> all;
        std::ifstream in((fx_.path() + QStringLiteral("/starts.log")).toStdString());
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> args;
            std::size_t start = 0;
            // Each separator closes one argument and moves start past it. The text after the last
            // separator is pushed below as the final argument, so a trailing separator yields an
            // empty last argument.
            for (std::size_t sep; (sep = line.find('\x1f', start)) != std::string::npos;
                 start = sep + 1) {
                args.push_back(line.substr(start, sep - start));
            }
            args.push_back(line.substr(start));
            all.push_back(args);
        }
        return all;
    }

  private slots:
    void initTestCase() {
        // The fixture folder must exist before the environment below names files inside
        // fx_.path().
        QVERIFY(fx_.setUp(0));
        // Ports and the shared area of this test alone; socket paths must stay short.
        runtime_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/nqs-XXXXXX"));
        QVERIFY(runtime_->isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
        // The shared area's name carries this process's id, so two runs of this test at once do
        // not share one.
        qputenv("NOCTIVA_SHARED_AREA", QByteArray("/noctiva-quicksearch-") +
                                           QByteArray::number(QCoreApplication::applicationPid()));
        // The companion program writes a line to this log each time it is started; starts() reads
        // the lines back.
        qputenv("NOCTIVA_FAKE_LOG", (fx_.path() + QStringLiteral("/starts.log")).toUtf8());
        programs_ = fx_.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(programs_));
        // The companion program is linked under the name "vault". That is the program the window
        // starts, and the first argument starts() expects.
        QVERIFY(QFile::link(QStringLiteral(NOCTIVA_FAKE_COMPANION),
                            programs_ + QStringLiteral("/vault")));
    }

    void init() {
        // Removing the log as well means each test counts only the starts it caused itself.
        fx_.reset();
        QFile::remove(fx_.path() + QStringLiteral("/starts.log"));
        QVERIFY(QDir().mkpath(QString::fromStdString(fx_.dataFolder() + "Database")));
        std::ofstream(fx_.dataFolder() + "Database/Vault.dfs")
            << "Kino\tKukushka\t/music/kino-kukushka.mp3\t405000\n"
            << "Kino\tKrovi\t/music/kino-krovi.mp3\t285000\n"
            << "Aria\tKino v zale\t/music/aria.mp3\t0\n";
    }

    void searchesAsTheTextIsTypedAndTakesTheResults() {
        auto window = makeWindow(programs_);
        QVERIFY(window);
        // No box at start-up, unlike the run with no database program, which gets exactly one.
        QCOMPARE(fx_.boxes().size(), std::size_t{0});
        const auto database = [] {
            return ports::findPort(ports::PortFolder::forUser(), "TVault_main_window");
        };
        // The database's port exists only once its program is running; six seconds leaves room for
        // that start.
        QTRY_VERIFY_WITH_TIMEOUT(database().has_value(), 6000);
        const auto player = ports::findPort(ports::PortFolder::forUser(), "TForm1");
        QVERIFY(player);
        // One start per window, with the arguments the window passed. These are the name,
        // "hidden", the player's own port handle in decimal, and the library file in the data
        // folder.
        QCOMPARE(starts().size(), std::size_t{1});
        QCOMPARE(starts()[0], (std::vector<std::string>{"vault", "hidden", std::to_string(*player),
                                                        fx_.dataFolder() + "Database/Vault.dfs"}));
        // The link registers once the database shows up; the next step of the window's loop.
        QTest::qWait(250);

        auto* edFindText = FormFixture::find<QLineEdit>(*window, "edFindText");
        auto* cbFindIndex = FormFixture::find<QComboBox>(*window, "cbFindIndex");
        auto* results = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVFindResult");
        QVERIFY(edFindText && cbFindIndex && results);
        QVERIFY(edFindText->isEnabled());
        QCOMPARE(cbFindIndex->currentIndex(), 0);
        cbFindIndex->setCurrentIndex(1);  // "Исполнитель"
        // With the artist field, "k" finds the two Kino rows but not Aria, so the match ignores
        // case.
        noctiva::testing::typeText(edFindText, QStringLiteral("k"));
        const QAbstractItemModel* model = results->model();
        QVERIFY(answered(*window));
        QCOMPARE(model->rowCount(), 2);
        // typeText adds to what the field holds, so the search is now for "kino"; it still finds
        // the two Kino rows.
        noctiva::testing::typeText(edFindText, QStringLiteral("ino"));
        QVERIFY(answered(*window));
        QCOMPARE(model->rowCount(), 2);
        // Krovi comes first although the library file lists Kukushka first, so the list is not in
        // file order.
        QCOMPARE(cell(model, 0, 0), QStringLiteral("Kino"));
        QCOMPARE(cell(model, 0, 1), QStringLiteral("Krovi"));
        // 285000 ms is 4 minutes 45 seconds, shown as 04:45.
        QCOMPARE(cell(model, 0, 2), QStringLiteral("04:45"));
        QCOMPARE(cell(model, 1, 1), QStringLiteral("Kukushka"));

        // A double click takes the row into Master, the list shown.
        auto& master = window->lists().master();
        const int before = master.size();
        // Row 1 is Kukushka. The single click selects it before the double click takes it.
        const QRect second = results->visualRect(model->index(1, 1));
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, second.center());
        // The taken row goes to the end of Master. It is named "artist - title" and keeps its
        // file, and its 405000 ms shows as 06:45.
        QCOMPARE(master.size(), before + 1);
        QCOMPARE(QString::fromStdString(master.fields(before).DisplayName),
                 QStringLiteral("Kino - Kukushka"));
        QCOMPARE(master.fields(before).FileName, std::string("/music/kino-kukushka.mp3"));
        QCOMPARE(master.fields(before).TimeText, std::string("06:45"));

        // Another field is searched as soon as it is chosen.
        cbFindIndex->setCurrentIndex(0);
        // In Qt, setCurrentIndex called from code does not emit activated; only a choice by the
        // user does. The window searches on activated, so the test emits it by hand.
        emit cbFindIndex->activated(0);
        QVERIFY(answered(*window));
        // With field 0, the text "kino" matches only the title "Kino v zale", so this field
        // searches titles.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(cell(model, 0, 0), QStringLiteral("Aria"));
        QCOMPARE(cell(model, 0, 2), QStringLiteral("??:??"));

        // The add-all action is looked up on the results view, not on the window.
        auto* addAll = FormFixture::find<QAction>(*results, "mFindAddAll");
        QVERIFY(addAll);
        QCOMPARE(addAll->text(), QStringLiteral("Добавить все"));
        addAll->trigger();
        // Adding all shown rows appends the single Aria row after Kukushka.
        QCOMPARE(master.size(), before + 2);
        QCOMPARE(master.fields(before + 1).FileName, std::string("/music/aria.mp3"));

        // A text that finds nothing empties the list.
        noctiva::testing::typeText(edFindText, QStringLiteral("zzz"));
        QVERIFY(answered(*window));
        QCOMPARE(model->rowCount(), 0);

        // The player's port answers a ping with 10000, and nothing so far has raised a box.
        QCOMPARE(sendToWindow({ports::MSG_PING, 0, 0}), std::optional<std::int32_t>(10000));
        QCOMPARE(fx_.boxes().size(), std::size_t{0});

        // Closing tells the database, which ends.
        const ports::Handle server = *database();
        window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!ports::portExists(ports::PortFolder::forUser(), server), 5000);
    }

    // The database answers from what it last read while the library is out of reach, and says
    // so; the tab shows it until an answer comes from the library again.
    void anUnreachableLibraryIsShownUntilItIsBack() {
        auto window = makeWindow(programs_);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(
            ports::findPort(ports::PortFolder::forUser(), "TVault_main_window").has_value(), 6000);
        QTest::qWait(250);
        auto* edFindText = FormFixture::find<QLineEdit>(*window, "edFindText");
        auto* cbFindIndex = FormFixture::find<QComboBox>(*window, "cbFindIndex");
        auto* results = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVFindResult");
        auto* lbFindStatus = FormFixture::find<QLabel>(*window, "lbFindStatus");
        QVERIFY(edFindText && cbFindIndex && results && lbFindStatus);
        cbFindIndex->setCurrentIndex(1);
        noctiva::testing::typeText(edFindText, QStringLiteral("k"));
        QVERIFY(answered(*window));
        QCOMPARE(results->model()->rowCount(), 2);
        QVERIFY(lbFindStatus->isHidden());

        // Moving the library file away makes the library unreachable without ending the database.
        const QString library = QString::fromStdString(fx_.dataFolder() + "Database/Vault.dfs");
        const QString away = library + QStringLiteral(".away");
        QVERIFY(QFile::rename(library, away));
        // The field reads "ki". The database still answers, from the rows it read before the file
        // went.
        noctiva::testing::typeText(edFindText, QStringLiteral("i"));
        QVERIFY(answered(*window));
        QCOMPARE(results->model()->rowCount(), 2);  // what the database last read
        QVERIFY(!lbFindStatus->isHidden());
        QCOMPARE(lbFindStatus->text(), QStringLiteral("Музыкальная база недоступна"));

        // Once the file is back, the next keystroke ("kin") gets an answer from the library, and
        // the label is hidden and cleared.
        QVERIFY(QFile::rename(away, library));
        noctiva::testing::typeText(edFindText, QStringLiteral("n"));
        QVERIFY(answered(*window));
        QCOMPARE(results->model()->rowCount(), 2);
        QVERIFY(lbFindStatus->isHidden());
        QVERIFY(lbFindStatus->text().isEmpty());
    }

    // A database that does not answer never holds the window: the keystroke returns at once,
    // the tab says so after a second, and the next keystroke once it is back is answered.
    void aSilentDatabaseHoldsNoKeystroke() {
        auto window = makeWindow(programs_);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(
            ports::findPort(ports::PortFolder::forUser(), "TVault_main_window").has_value(), 6000);
        QTest::qWait(250);
        auto* edFindText = FormFixture::find<QLineEdit>(*window, "edFindText");
        auto* cbFindIndex = FormFixture::find<QComboBox>(*window, "cbFindIndex");
        auto* results = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVFindResult");
        auto* lbFindStatus = FormFixture::find<QLabel>(*window, "lbFindStatus");
        QVERIFY(edFindText && cbFindIndex && results && lbFindStatus);
        cbFindIndex->setCurrentIndex(1);

        // The server is stopped before the keystroke, so the query goes to a process that cannot
        // answer.
        StoppedServer server(*ports::findPort(ports::PortFolder::forUser(), "TVault_main_window"));
        QElapsedTimer keystroke;
        keystroke.start();
        noctiva::testing::typeText(edFindText, QStringLiteral("k"));
        // Not a speed check: a keystroke that waited for the database would take its full second.
        QVERIFY2(keystroke.elapsed() < 500, qPrintable(QString::number(keystroke.elapsed())));
        // The search is still pending and the label not yet shown; the label appears only after
        // the window has waited about a second.
        QVERIFY(window->searchPending());
        QVERIFY(lbFindStatus->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(lbFindStatus->text(), QStringLiteral("база не отвечает"), 3000);
        QVERIFY(!lbFindStatus->isHidden());
        // Nothing answered, so the list stays empty rather than showing anything.
        QCOMPARE(results->model()->rowCount(), 0);

        // Resumed by hand here; the destructor's later resume() then does nothing.
        server.resume();
        // The field reads "ki". Once the server runs again, this keystroke is answered with both
        // Kino rows and the label hidden.
        noctiva::testing::typeText(edFindText, QStringLiteral("i"));
        QVERIFY(answered(*window));
        QCOMPARE(results->model()->rowCount(), 2);
        QCOMPARE(cell(results->model(), 0, 0), QStringLiteral("Kino"));
        QVERIFY(lbFindStatus->isHidden());
    }

    // The answer to an older keystroke that comes after a newer one was typed is never shown.
    void aStaleAnswerIsDropped() {
        auto window = makeWindow(programs_);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(
            ports::findPort(ports::PortFolder::forUser(), "TVault_main_window").has_value(), 6000);
        QTest::qWait(250);
        auto* edFindText = FormFixture::find<QLineEdit>(*window, "edFindText");
        auto* cbFindIndex = FormFixture::find<QComboBox>(*window, "cbFindIndex");
        auto* results = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVFindResult");
        QVERIFY(edFindText && cbFindIndex && results);
        cbFindIndex->setCurrentIndex(1);
        const QAbstractItemModel* model = results->model();
        // shown collects, for each model change, the first artist, or an empty string for an empty
        // list. The final check proves no change ever put Kino on top.
        QStringList shown;  // the first artist of every list the tab showed
        const auto note = [&] { shown << (model->rowCount() > 0 ? cell(model, 0, 0) : QString()); };
        // Three signals cover a model that is reset, grows, or rewrites cells, so the note is
        // taken whichever way the view is updated.
        connect(model, &QAbstractItemModel::modelReset, this, note);
        connect(model, &QAbstractItemModel::rowsInserted, this, note);
        connect(model, &QAbstractItemModel::dataChanged, this, note);

        {
            // The server stays stopped for the whole block and resumes when server leaves it,
            // after both keystrokes have been sent.
            StoppedServer server(
                *ports::findPort(ports::PortFolder::forUser(), "TVault_main_window"));
            noctiva::testing::typeText(edFindText, QStringLiteral("k"));  // Kino, on its way
            QTest::qWait(100);  // sent, and held by the stopped server
            // Clearing and then typing "ar" leaves the field at "ar", which matches only the
            // artist Aria.
            edFindText->clear();
            noctiva::testing::typeText(edFindText, QStringLiteral("ar"));  // Aria, waiting
            QTest::qWait(200);
        }  // the server answers "k" first, well within its second
        QVERIFY(answered(*window));
        // Only the answer to "ar" is shown. The answer to "k" came first but was dropped.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(cell(model, 0, 0), QStringLiteral("Aria"));
        QVERIFY2(!shown.contains(QStringLiteral("Kino")), qPrintable(shown.join(u',')));
        // The connections capture model and shown, both locals, by reference, so they are cut
        // before those locals go.
        disconnect(model, nullptr, this, nullptr);
    }

    void theGeneratorsPlaylistReplacesMasterEvenWithSlaveShown() {
        auto window = makeWindow(programs_);
        QVERIFY(window);
        // Master and Slave each get one entry before the generator's playlist arrives, so a
        // replaced Master can be told apart from one that was added to.
        window->lists().master().insertRows(
            0, {noctiva::testing::entryFor(QStringLiteral("/old.wav"))});
        window->lists().slave().insertRows(
            0, {noctiva::testing::entryFor(QStringLiteral("/slave.wav"))});
        // Tab 1 of the playlists is shown, so the load must reach Master even though Master is not
        // the list on show.
        FormFixture::find<QTabWidget>(*window, "pcPlaylist")->setCurrentIndex(1);

        // A stack that is not there is told, and Master stays as the operator left it.
        QCOMPARE(sendToWindow({ports::MSG_LOAD_STACK, 0, 0}), std::optional<std::int32_t>(0));
        QTRY_COMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(fx_.boxes()[0].find("Stack.m3u") != std::string::npos);
        QCOMPARE(window->lists().master().size(), 1);

        // Two entries with CRLF line ends, each an EXTINF line followed by its file.
        std::ofstream(fx_.dataFolder() + "Temp/Stack.m3u")
            << "#EXTM3U\r\n#EXTINF:61,Aria - Kino v zale\r\n/music/aria.mp3\r\n"
            << "#EXTINF:285,Kino - Krovi\r\n/music/kino-krovi.mp3\r\n";
        QCOMPARE(sendToWindow({ports::MSG_LOAD_STACK, 0, 0}), std::optional<std::int32_t>(0));
        // Master goes from one entry to two: the old entry is gone, not kept alongside the new
        // ones.
        QTRY_COMPARE(window->lists().master().size(), 2);
        QCOMPARE(window->lists().master().fields(1).FileName, std::string("/music/kino-krovi.mp3"));
        // The new entries are numbered from 1, nothing is highlighted, and Slave is untouched.
        QCOMPARE(window->lists().master().number(0), std::string("1"));
        QCOMPARE(window->lists().master().highlighted(), -1);
        QCOMPARE(window->lists().slave().size(), 1);
    }

#if defined(NOCTIVA_VAULT_PROGRAM)
    // The database program itself, over an SQLite library at the profile's default database.
    void theDatabaseProgramAnswersTheQuickSearch() {
        namespace vault = noctiva::companions::vault;
        // In place of the stand-in's library.
        QVERIFY(QFile::remove(QString::fromStdString(fx_.dataFolder() + "Database/Vault.dfs")));
        {
            // The SQLite library is written at the same path the tab-separated file used, so the
            // window passes that path to the program as before. The braces end the store object
            // before the window starts the program.
            const auto store = vault::openStore(fx_.dataFolder() + "Database/Vault.dfs");
            std::vector<vault::TrackRecord> tracks(3);
            tracks[0].artist = "Кино";
            tracks[0].title = "Группа крови";
            tracks[0].path = "/music/Кино/Группа крови.mp3";
            tracks[0].durationMs = 285000;
            tracks[1].artist = "Кино";
            tracks[1].title = "Кукушка";
            tracks[1].path = "/music/Кино/Кукушка.mp3";
            tracks[1].durationMs = 405000;
            tracks[2].artist = "Ария";
            tracks[2].title = "Беспечный ангел";
            tracks[2].path = "/music/Ария.mp3";
            tracks[2].durationMs = 260000;
            store->upsert(tracks);
        }
        // Companions start from the folder holding the built database program.
        auto window = makeWindow(QFileInfo(QStringLiteral(NOCTIVA_VAULT_PROGRAM)).absolutePath());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(
            ports::findPort(ports::PortFolder::forUser(), "TVault_main_window").has_value(), 6000);
        QTest::qWait(250);
        QCOMPARE(fx_.boxes().size(), std::size_t{0});

        auto* edFindText = FormFixture::find<QLineEdit>(*window, "edFindText");
        auto* cbFindIndex = FormFixture::find<QComboBox>(*window, "cbFindIndex");
        auto* results = FormFixture::find<noctiva::ui::TWsListView>(*window, "LVFindResult");
        cbFindIndex->setCurrentIndex(1);
        // The Cyrillic "к" finds the two Кино rows. QTRY_COMPARE waits for that first answer.
        noctiva::testing::typeText(edFindText, QStringLiteral("к"));
        const QAbstractItemModel* model = results->model();
        QTRY_COMPARE(model->rowCount(), 2);
        // The field reads "кино". Row 0 is Группа крови, and row 1 shows Кукушка's 405000 ms as
        // 06:45.
        noctiva::testing::typeText(edFindText, QStringLiteral("ино"));
        QVERIFY(answered(*window));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(cell(model, 0, 1), QStringLiteral("Группа крови"));
        QCOMPARE(cell(model, 1, 2), QStringLiteral("06:45"));

        auto& master = window->lists().master();
        const int before = master.size();
        // Row 0 is taken with a click and then a double click, bringing its Cyrillic name and path
        // into Master.
        const QRect first = results->visualRect(model->index(0, 1));
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(master.size(), before + 1);
        QCOMPARE(QString::fromStdString(master.fields(before).DisplayName),
                 QStringLiteral("Кино - Группа крови"));
        QCOMPARE(QString::fromStdString(master.fields(before).FileName),
                 QStringLiteral("/music/Кино/Группа крови.mp3"));

        // The handle is read before closing, because the port is looked up by name and is gone
        // afterwards.
        const ports::Handle server =
            *ports::findPort(ports::PortFolder::forUser(), "TVault_main_window");
        window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!ports::portExists(ports::PortFolder::forUser(), server), 5000);
    }
#endif

    void aMissingDatabaseIsToldOnceAndTheTabIsOff() {
        // An empty folder holds no database program, so the window has nothing to start.
        QTemporaryDir empty;
        auto window = makeWindow(empty.path());
        QVERIFY(window);
        // Exactly one box with the prefixed text, and all three search controls are disabled.
        QTRY_COMPARE(fx_.boxes().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(fx_.boxes()[0]),
                 QStringLiteral("XXX: ") + QString::fromUtf8(kNotStarted));
        for (const char* name : {"edFindText", "cbFindIndex", "LVFindResult"}) {
            auto* control = FormFixture::find<QWidget>(*window, name);
            QVERIFY2(control && !control->isEnabled(), name);
        }
        // After 300 more ms there is still one box: the failure is reported once, not again and
        // again.
        QTest::qWait(300);
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
    }
};

// QTEST_MAIN builds the main function, which creates the application object and runs every private
// slot of TestQuickSearch in order.
QTEST_MAIN(TestQuickSearch)
#include "test_quick_search.moc"
