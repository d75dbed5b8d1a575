// The player with its playlist generator: "Создать..." starts the real generator and reuses it
// the second time, and a list the generator hands over replaces Master through Temp/Stack.m3u.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/form1.hpp"
#include "base/atomic_file.hpp"
#include "companions/ports/port.hpp"
#include "playlists/m3u_reader.hpp"
#include "support/fixtures.hpp"
#include "support/form_fixture.hpp"
#include "support/running_program.hpp"

using noctiva::app::TForm1;
using noctiva::testing::FormFixture;
namespace ports = noctiva::companions::ports;

class TestGenerator : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;
    std::unique_ptr<QTemporaryDir> runtime_;
    QString programs_;

    std::unique_ptr<TForm1> makeWindow() {
        qputenv("NOCTIVA_COMPANION_DIR", programs_.toUtf8());
        auto options = fx_.options();
        options.companions = true;
        auto window = std::make_unique<TForm1>(std::move(options));
        window->show();
        if (!QTest::qWaitFor([&] { return window->startupDone(); }, 5000)) {
            return nullptr;
        }
        return window;
    }

    // The generators this test process has started and not yet reaped, by their process ids.
    static std::vector<pid_t> generatorsStarted() {
        std::vector<pid_t> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const pid_t child = static_cast<pid_t>(std::stol(name));
            std::string comm;
            if (noctiva::test::parentOf(child) == ::getpid() &&
                noctiva::base::readWholeFile("/proc/" + name + "/comm", comm) &&
                comm == "rotagen\n") {
                found.push_back(child);
            }
        }
        return found;
    }

  private slots:
    void initTestCase() {
        QVERIFY(fx_.setUp(0));
        runtime_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/ngn-XXXXXX"));
        QVERIFY(runtime_->isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
        qputenv("NOCTIVA_SHARED_AREA", QByteArray("/noctiva-generator-") +
                                           QByteArray::number(QCoreApplication::applicationPid()));
        programs_ = fx_.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(programs_));
        QVERIFY(QFile::link(QStringLiteral(NOCTIVA_ROTAGEN_PROGRAM),
                            programs_ + QStringLiteral("/rotagen")));
        // The database the player starts at every profile load: a stand-in.
        QVERIFY(QFile::link(QStringLiteral(NOCTIVA_FAKE_COMPANION),
                            programs_ + QStringLiteral("/vault")));
    }

    void init() {
        fx_.reset();
        // The generator writes the stack into the data folder the player reads it from.
        qputenv("NOCTIVA_HOME", QByteArray::fromStdString(fx_.dataFolder()));
        QVERIFY(QDir().mkpath(QString::fromStdString(fx_.dataFolder() + "Database")));
        std::ofstream(fx_.dataFolder() + "Database/Vault.dfs")
            << "Kino\tKrovi\t/music/kino-krovi.mp3\t285000\n";
    }

    void createStartsTheGeneratorOnceAndItsListReplacesMaster() {
        auto window = makeWindow();
        QVERIFY(window);
        auto* startgen = FormFixture::find<QAction>(*window, "startgen");
        QVERIFY(startgen);
        const ports::PortFolder folder = ports::PortFolder::forUser();
        startgen->trigger();
        std::optional<ports::Handle> generator;
        QTRY_VERIFY_WITH_TIMEOUT((generator = ports::findPort(folder, "TRotagenWnd")).has_value(),
                                 6000);
        const pid_t pid = static_cast<pid_t>(*generator >> 8);
        QCOMPARE(generatorsStarted(), std::vector<pid_t>{pid});

        // The second "Создать..." finds the generator answering the ping (or its start still
        // under way) and starts no other: a start is a fork within the trigger, so the children
        // it leaves are known as soon as it returns.
        startgen->trigger();
        QCOMPARE(generatorsStarted(), std::vector<pid_t>{pid});
        QCOMPARE(ports::findPort(folder, "TRotagenWnd"), generator);
        QVERIFY(ports::portExists(folder, *generator));

        // A generation handed to the player replaces Master.
        window->lists().master().insertRows(
            0, {noctiva::testing::entryFor(QStringLiteral("/old.wav"))});
        const std::string rules = fx_.path().toStdString() + "/hour.rot";
        const std::string tracks = fx_.path().toStdString() + "/library.tsv";
        std::ofstream(rules) << "hour = 10\nartist-tracks = 1\nmusic\n";
        std::ofstream(tracks) << "/music/a.mp3\tA\tOne\tRock\t1990\t\t200\n"
                              << "/music/b.mp3\tB\tTwo\tPop\t1991\t\t180\n";
        auto handed = std::async(std::launch::async, [&] {
            return noctiva::test::runProgram({NOCTIVA_ROTAGEN_PROGRAM, "generate", "--tracks",
                                              tracks, "--rules", rules, "--hours", "1",
                                              "--to-player"});
        });
        while (handed.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            QTest::qWait(10);
        }
        QCOMPARE(handed.get(), 0);
        std::string stack;
        QVERIFY(noctiva::base::readWholeFile(fx_.dataFolder() + "Temp/Stack.m3u", stack));
        const auto entries = noctiva::playlists::parseM3uEntries(stack, "Stack.m3u");
        QVERIFY(entries.size() >= 3);
        QTRY_COMPARE(window->lists().master().size(), static_cast<int>(entries.size()));
        for (int i = 0; i < window->lists().master().size(); ++i) {
            QCOMPARE(window->lists().master().fields(i).FileName,
                     entries[static_cast<std::size_t>(i)].path);
        }
        // By the hand-over the link has long finished with both requests: still the one generator,
        // and no box said it could not be started.
        QCOMPARE(generatorsStarted(), std::vector<pid_t>{pid});
        for (const auto& box : fx_.boxes()) {
            QVERIFY2(box.find("генератор") == std::string::npos, box.c_str());
        }

        // The generator outlives the player; the test ends the one it started.
        window.reset();
        QCOMPARE(noctiva::test::parentOf(pid), ::getpid());
        ::kill(pid, SIGTERM);
        QCOMPARE(::waitpid(pid, nullptr, 0), pid);
        QVERIFY(!ports::portExists(folder, *generator));
    }
};

QTEST_MAIN(TestGenerator)
#include "test_generator.moc"
