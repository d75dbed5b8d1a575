// The generator's window: preview by hour, hand-over to a registered player, saving, and the
// rules editor that refuses a faulty rotation.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/atomic_file.hpp"
#include "companions/ports/port.hpp"
#include "companions/rotagen/list_output.hpp"
#include "companions/rotagen/program/generator_port.hpp"
#include "companions/rotagen/program/rotagen_window.hpp"
#include "companions/rotagen/program/rotation_editor.hpp"
#include "generated_library.hpp"
#include "media/time_format.hpp"
#include "playlists/m3u_reader.hpp"
#include "port_test_support.hpp"
#include "support/fixtures.hpp"

using namespace noctiva::companions;
using namespace noctiva::companions::rotagen;

// Each slot gets a fresh data folder and port folder from init, so rotations and registered ports
// never carry over between slots.
class RotagenWindowTest : public QObject {
    Q_OBJECT

  private:
    std::string home() const { return dir_->path() + "/"; }

    // withPort decides whether the window gets a GeneratorPort in the temporary port folder, where
    // a player can find it. Three hours are set so every test plans three hours from the generated
    // library.
    std::unique_ptr<RotagenWindow> makeWindow(bool withPort) {
        std::unique_ptr<GeneratorPort> port;
        if (withPort) {
            port = std::make_unique<GeneratorPort>(ports_->folder(), "Генератор плейлистов");
        }
        auto window = std::make_unique<RotagenWindow>(home(), std::move(port));
        window->setLibrary(noctiva::test::generatedLibrary(), "generated");
        window->findChild<QSpinBox*>("seHours")->setValue(3);
        return window;
    }

    std::unique_ptr<noctiva::test::TempDir> dir_;
    std::unique_ptr<noctiva::test::TempPortFolder> ports_;

  private slots:
    // Qt Test calls init before every slot. Replacing the pointers releases the previous slot's
    // folders.
    void init() {
        dir_ = std::make_unique<noctiva::test::TempDir>();
        ports_ = std::make_unique<noctiva::test::TempPortFolder>();
    }

    void previewShowsEveryHourWithItsTotal() {
        auto window = makeWindow(false);
        auto* send = window->findChild<QPushButton*>("btSend");
        QVERIFY(!send->isEnabled());
        // A new data folder gets the sample rotation, chosen at once.
        QTest::mouseClick(window->findChild<QPushButton*>("btGenerate"), Qt::LeftButton);

        // Hours index into one flat item list: each PlannedHour gives its first item and a count.
        // The tree shows one top-level row per hour, with those items as its children.
        const GeneratedList& list = window->list();
        QCOMPARE(list.hours.size(), std::size_t{3});
        auto* preview = window->findChild<QTreeWidget*>("tvPreview");
        QCOMPARE(preview->topLevelItemCount(), 3);
        for (int h = 0; h < 3; ++h) {
            const QTreeWidgetItem* hour = preview->topLevelItem(h);
            const PlannedHour& planned = list.hours[static_cast<std::size_t>(h)];
            QCOMPARE(hour->childCount(), static_cast<int>(planned.count));
            QVERIFY(hour->text(1).startsWith(QString("Час %1: ").arg(h + 1)));
            // Column 2 of an hour row is its planned length in the long duration format. Column 0
            // holds its start, which is 00:00:00 for the first hour.
            QCOMPARE(
                hour->text(2).toStdString(),
                noctiva::media::FormatLongDuration(static_cast<std::uint32_t>(planned.lengthMs)));
            const PlannedItem& first = list.items[planned.first];
            QCOMPARE(hour->child(0)->text(1).toStdString(), displayNameOf(first));
        }
        QCOMPARE(preview->topLevelItem(0)->text(0), QString("00:00:00"));
        QVERIFY(send->isEnabled());
        QVERIFY(window->findChild<QPlainTextEdit*>("mmLog")->toPlainText().contains("выполнены"));
    }

    void sendsToTheRegisteredPlayerOnly() {
        auto window = makeWindow(true);
        QVERIFY(window->generate());
        // No player has registered yet: nothing is written, the operator is told why.
        QVERIFY(!window->sendToPlayer());
        QVERIFY(window->findChild<QLabel*>("lbStatus")->text().contains("Плеер не подключён"));
        QVERIFY(!std::filesystem::exists(stackPath(home())));

        std::atomic<int> loads{0};
        // The fake player counts load-stack messages and answers every message with the player's
        // ping answer.
        ports::Port player(ports_->folder(), "TForm1", "Player", [&](const ports::Message& m) {
            if (m.msg == ports::MSG_LOAD_STACK) {
                ++loads;
            }
            return ports::kPlayerPingAnswer;
        });
        noctiva::test::PortLoop playerLoop(player);
        // The player's side of starting the generator: find it by class, ping, register.
        const auto found = ports::findPort(ports_->folder(), GeneratorPort::kClass);
        QVERIFY(found.has_value());
        QCOMPARE(*found, window->port()->handle());
        std::optional<std::int32_t> ping;
        // The ping and the register are sent from a second thread. This leaves the main thread
        // free to run the event loop inside QTRY_VERIFY while the sends wait for answers.
        std::thread asks([&] {
            ping = ports::sendMessage(ports_->folder(), *found, {ports::MSG_PING, 0, 0});
            ports::sendMessage(ports_->folder(), *found, {ports::MSG_REGISTER, player.handle(), 0});
        });
        QTRY_VERIFY(window->port()->player().has_value());
        asks.join();
        QCOMPARE(ping, std::optional<std::int32_t>(ports::kGeneratorPingAnswer));
        QCOMPARE(*window->port()->player(), player.handle());

        // A successful send writes the stack file as M3U and sends exactly one load message. The
        // file has one entry per planned item and ends with the last item's path.
        QVERIFY(window->sendToPlayer());
        QCOMPARE(loads.load(), 1);
        std::string bytes;
        QVERIFY(noctiva::base::readWholeFile(stackPath(home()), bytes));
        const auto entries = noctiva::playlists::parseM3uEntries(bytes, stackPath(home()));
        QCOMPARE(entries.size(), window->list().items.size());
        QCOMPARE(entries.back().path, window->list().items.back().path);
    }

    void savesTheListAndSaysWhenItCannot() {
        auto window = makeWindow(false);
        QVERIFY(window->generate());
        const QString path = QString::fromStdString(dir_->file("day.m3u"));
        // saveAs writes the list as M3U; reading it back gives one entry per planned item.
        QVERIFY(window->saveAs(path));
        std::string bytes;
        QVERIFY(noctiva::base::readWholeFile(path.toStdString(), bytes));
        QCOMPARE(noctiva::playlists::parseM3uEntries(bytes, path.toStdString()).size(),
                 window->list().items.size());

        // A path through folders that do not exist fails, and the status reports that the list was
        // not written.
        QVERIFY(!window->saveAs(QString::fromStdString(dir_->file("no/such/day.m3u"))));
        QVERIFY(window->findChild<QLabel*>("lbStatus")->text().contains("список не записан"));
    }

    void faultyRotationIsNamedNotGenerated() {
        auto window = makeWindow(false);
        noctiva::test::writeFile(dir_->file("Rotations/A broken.rot"), "music\nhour = soon\n");
        window->reloadRotations();
        auto* box = window->findChild<QComboBox*>("cbRotation");
        // The box lists the sample rotation made for the new folder plus the broken one, each by
        // file name without ".rot".
        QCOMPARE(box->count(), 2);
        box->setCurrentIndex(box->findText("A broken"));
        QVERIFY(!window->generate());
        const QString status = window->findChild<QLabel*>("lbStatus")->text();
        // The status names the rotation first, then the faulty line. Send stays disabled because
        // nothing was generated.
        QVERIFY2(status.contains("A broken: строка 2:"), qPrintable(status));
        QVERIFY(!window->findChild<QPushButton*>("btSend")->isEnabled());
    }

    void newRotationStartsFromTheSampleAndKeepsOthers() {
        auto window = makeWindow(false);
        auto* box = window->findChild<QComboBox*>("cbRotation");
        // The name is trimmed, the new file gets the sample text, and the new rotation becomes the
        // selection.
        QVERIFY(window->createRotation(" Ночь "));
        QCOMPARE(box->currentText(), QString("Ночь"));
        std::string text;
        QVERIFY(noctiva::base::readWholeFile(dir_->file("Rotations/Ночь.rot"), text));
        QCOMPARE(text, std::string(sampleRotationText()));

        noctiva::test::writeFile(dir_->file("Rotations/Ночь.rot"), "music\n");
        // A taken name, an empty one, one with a slash and one starting with a dot are all
        // refused. The existing file's edits stay untouched.
        for (const char* bad : {"Ночь", "", "a/b", ".hidden"}) {
            QVERIFY2(!window->createRotation(QString::fromUtf8(bad)), bad);
        }
        QVERIFY(noctiva::base::readWholeFile(dir_->file("Rotations/Ночь.rot"), text));
        QCOMPARE(text, std::string("music\n"));
        // The box still holds only the sample and Ночь, so no refused name was added.
        QCOMPARE(box->count(), 2);
    }

    void editorSavesOnlyRulesThatParse() {
        const QString path = QString::fromStdString(dir_->file("edited.rot"));
        noctiva::test::writeFile(path.toStdString(), "music\n");
        // The editor starts with text that differs from what the file holds.
        RotationEditor editor(path, "music\nadvert\n");
        auto* save = editor.findChild<QPushButton*>("btSaveRules");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QVERIFY(editor.findChild<QLabel*>("lbRulesError")->text().startsWith("строка 2:"));
        std::string kept;
        QVERIFY(noctiva::base::readWholeFile(path.toStdString(), kept));
        QCOMPARE(kept, std::string("music\n"));

        editor.findChild<QPlainTextEdit*>("mmRules")->setPlainText(
            "advert-id = ADV\nmusic\nadvert\n");
        QTest::mouseClick(save, Qt::LeftButton);
        // Once the rules parse, the dialog is accepted and the text is written exactly as typed.
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(noctiva::base::readWholeFile(path.toStdString(), kept));
        QCOMPARE(kept, std::string("advert-id = ADV\nmusic\nadvert\n"));
    }
};

QTEST_MAIN(RotagenWindowTest)
#include "rotagen_window_test.moc"
