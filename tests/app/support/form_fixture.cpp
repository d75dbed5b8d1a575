/*
 * Helpers for window tests. setUp makes a temporary folder, points user settings into it and fills
 * it with tones made by sox. options and makeWindow then build a TForm1 whose data folder lies
 * inside that folder and whose message boxes are recorded in a shared list instead of being shown.
 * setUp must run first, since dataFolder, options, makeWindow and reset all dereference dir_.
 * reset clears the recorded texts and deletes the data folder between windows.
 */
#include "form_fixture.hpp"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace noctiva::testing {

void RecordedBoxes::showMessage(std::string_view text, std::string_view caption,
                                base::MessageIcon) {
    // Messages are kept as "caption: text", while questions keep only their text.
    texts_->push_back(std::string(caption) + ": " + std::string(text));
}

bool RecordedBoxes::askYesNo(std::string_view text, std::string_view) {
    texts_->emplace_back(text);
    // Every question, in both the yes/no and the yes/no/cancel form, is answered No.
    return false;
}

app::Answer RecordedBoxes::askYesNoCancel(std::string_view text, std::string_view) {
    texts_->emplace_back(text);
    return app::Answer::No;
}

bool makeTone(const QString& path, double seconds, int frequency) {
    QProcess sox;
    sox.start(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
         QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), path,
         QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
         QString::number(frequency), QStringLiteral("vol"), QStringLiteral("0.5")});
    // Waits at most 20 seconds. A sox that cannot start, runs past the limit or exits non-zero
    // yields false.
    return sox.waitForFinished(20000) && sox.exitCode() == 0;
}

playlists::PlaylistEntry entryFor(const QString& path) {
    playlists::PlaylistEntry e;
    e.FileName = path.toStdString();
    e.DisplayName = QFileInfo(path).completeBaseName().toStdString();
    // A fixed time text, whatever the tone's real length.
    e.TimeText = "00:03";
    return e;
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Key code 0 with the character carried as the event's text, so any Unicode character
        // reaches the widget.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QString testTmp() {
    const QByteArray base = qgetenv("NOCTIVA_TEST_TMP");
    if (!base.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(base));
        // QTemporaryDir replaces the trailing Xs with random characters, giving each run its own
        // folder.
        return QString::fromLocal8Bit(base) + QStringLiteral("/app-XXXXXX");
    }
    return QDir::tempPath() + QStringLiteral("/app-XXXXXX");
}

bool FormFixture::setUp(int toneCount) {
    dir_ = std::make_unique<QTemporaryDir>(testTmp());
    if (!dir_->isValid()) {
        return false;
    }
    // Window places and other user settings go to the test's folder, never the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       dir_->path() + QStringLiteral("/settings"));
    for (int i = 0; i < toneCount; ++i) {
        const QString tone = dir_->path() + QStringLiteral("/tone%1.wav").arg(i + 1);
        // Tone i + 1 plays at 440 * (i + 1) Hz, so the third is 1320 Hz. A failed tone ends setUp
        // with false, keeping the tones made so far.
        if (!makeTone(tone, 3.0, 440 * (i + 1))) {
            return false;
        }
        tones_.push_back(tone);
    }
    return true;
}

void FormFixture::reset() {
    boxes_->clear();
    // The data folder lies under the fixture's folder, so removing it leaves the tones and the
    // settings in place.
    QDir(QString::fromStdString(dataFolder())).removeRecursively();
}

app::FormOptions FormFixture::options(audio::Backend backend) {
    app::FormOptions options;
    options.dataFolder = dataFolder();
    options.backend = backend;
    // The recorder shares boxes_ with the fixture, so boxes() still reads what a window showed
    // after that window is destroyed.
    options.boxes = std::make_unique<RecordedBoxes>(boxes_);
    options.trayIcon = false;
    options.helpFolder = dir_->path().toStdString() + "/no-help";
    // The companion programs are started only by the tests about them.
    options.companions = false;
    return options;
}

std::unique_ptr<app::TForm1> FormFixture::makeWindow(audio::Backend backend) {
    auto window = std::make_unique<app::TForm1>(options(backend));
    window->show();
    // Waits up to 5 seconds while processing events. A window that has not finished start-up by
    // then is destroyed on return, and null is returned.
    if (!QTest::qWaitFor([&] { return window->startupDone(); }, 5000)) {
        return nullptr;
    }
    return window;
}

void FormFixture::fillMaster(app::TForm1& window, const std::vector<QString>& files) {
    std::vector<playlists::PlaylistEntry> rows;
    rows.reserve(files.size());
    for (const QString& f : files) {
        rows.push_back(entryFor(f));
    }
    window.lists().master().insertRows(0, rows);
    window.lists().RenumberList();
}

}  // namespace noctiva::testing
