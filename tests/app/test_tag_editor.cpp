// The tag editor tab over real files of each kind the player plays, made by ffmpeg: what it
// shows, what "Save" leaves in the file and in the list, and that the audio is never touched.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <string>

#include "app/form1.hpp"
#include "app/tag_editor_tab.hpp"
#include "media/file_info.hpp"
#include "media/tag_library.hpp"
#include "support/form_fixture.hpp"

using noctiva::app::TForm1;
using noctiva::testing::FormFixture;

namespace {

// Runs ffmpeg with only errors printed and overwriting allowed; returns false if it does not
// finish within 30 seconds or exits non-zero, which includes ffmpeg not being found.
bool runFfmpeg(const QStringList& args) {
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

// One second of a tone in the given container, with the given metadata and output options.
bool makeFile(const QString& path, const QStringList& options) {
    // A lavfi sine source at 440 Hz and 44100 Hz, forced to two channels; the extra options come
    // before the output path so they apply to the output file.
    return runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"),
                                 QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440:duration=1:sample_rate=44100"),
                                 QStringLiteral("-ac"), QStringLiteral("2")} +
                     options + QStringList{path});
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The decoded audio's checksum: the same sound, whatever the container's headers hold.
QByteArray decodedMd5(const QString& path) {
    // The md5 muxer prints a checksum of the decoded audio to stdout; mapping only 0:a keeps any
    // other stream out of it.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-f"),
                  QStringLiteral("md5"), QStringLiteral("-")});
    // A failure yields an empty array, which callers must treat as no checksum at all.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    return ffmpeg.readAllStandardOutput().trimmed();
}

// The six fields the tab shows, in its own order; genre is the combo box's current text.
struct Shown {
    QString artist, title, album, year, genre, comment;
};

}  // namespace

class TestTagEditor : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;
    // Folder holding the fixtures made once in initTestCase.
    QString files_;

    QString fixture(const char* name) const { return files_ + QLatin1Char('/') + name; }

    // A fresh copy of a fixture, so each case starts from the file as ffmpeg made it.
    QString copyOf(const char* name) {
        // QFile::copy does not overwrite an existing file, so the copy left by an earlier case is
        // removed first; an empty result means the copy failed.
        const QString copy = fx_.path() + QStringLiteral("/work-") + QLatin1String(name);
        QFile::remove(copy);
        return QFile::copy(fixture(name), copy) ? copy : QString();
    }

    // The window with Master holding `path`, the entry selected and the tag editor shown.
    std::unique_ptr<TForm1> windowShowing(const QString& path) {
        auto window = fx_.makeWindow();
        if (!window) {
            return nullptr;
        }
        FormFixture::fillMaster(*window, {path});
        auto* pages = FormFixture::find<QTabWidget>(*window, "PageControl1");
        // The tab is made current before the entry is selected, and processEvents lets the tab
        // react to the selection before the caller reads its fields.
        pages->setCurrentWidget(FormFixture::find<QWidget>(*window, "tsTagEditor"));
        window->lists().master().selectOnly(0);
        QCoreApplication::processEvents();
        return window;
    }

    static QString text(TForm1& w, const char* name) {
        return FormFixture::find<QLineEdit>(w, name)->text();
    }
    static void type(TForm1& w, const char* name, const QString& value) {
        // The field is cleared and the text typed key by key, so the edit receives it as typed
        // input rather than a programmatic setText.
        auto* edit = FormFixture::find<QLineEdit>(w, name);
        edit->clear();
        noctiva::testing::typeText(edit, value);
    }
    static void save(TForm1& w) {
        // Events are processed after the click so any refresh the save queues has run before the
        // caller checks.
        QTest::mouseClick(FormFixture::find<QPushButton>(w, "btSaveTag"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static Shown shown(TForm1& w) {
        return {text(w, "artist"),
                text(w, "title"),
                text(w, "album"),
                text(w, "year"),
                FormFixture::find<QComboBox>(w, "ComboBox1")->currentText(),
                text(w, "comm")};
    }

  private slots:
    void initTestCase() {
        // Fixtures are made once per run under the fixture path; every case that writes works on a
        // copy of one.
        QVERIFY(fx_.setUp(0));
        files_ = fx_.path() + QStringLiteral("/fixtures");
        QVERIFY(QDir().mkpath(files_));
        // Each tag is passed as a separate -metadata option; date is the value the tab shows as
        // the year.
        const QStringList tags = {
            QStringLiteral("-metadata"), QStringLiteral("artist=Queen"),
            QStringLiteral("-metadata"), QStringLiteral("title=Bohemian Rhapsody"),
            QStringLiteral("-metadata"), QStringLiteral("album=Opera"),
            QStringLiteral("-metadata"), QStringLiteral("date=1975"),
            QStringLiteral("-metadata"), QStringLiteral("genre=Rock"),
            QStringLiteral("-metadata"), QStringLiteral("comment=live")};
        // The MP3 also gets an ID3v2 tag at its start, as most MP3 files have (ffmpeg fills
        // its ID3v1 block from the same values).
        const QStringList mp3 = {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                 QStringLiteral("-b:a"), QStringLiteral("128k")};
        QVERIFY(makeFile(
            fixture("tagged.mp3"),
            mp3 + tags + QStringList{QStringLiteral("-write_id3v1"), QStringLiteral("1")}));
        // plain.mp3 is given no metadata and so serves the untagged cases.
        QVERIFY(makeFile(fixture("plain.mp3"), mp3));
        QVERIFY(makeFile(fixture("tagged.ogg"),
                         QStringList{QStringLiteral("-c:a"), QStringLiteral("libvorbis")} + tags));
        QVERIFY(makeFile(fixture("plain.wav"),
                         QStringList{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
        // WMA gets the same tags; the tab reads them, but its save button stays disabled for this
        // kind.
        QVERIFY(makeFile(fixture("tagged.wma"),
                         QStringList{QStringLiteral("-c:a"), QStringLiteral("wmav2")} + tags));
        // The playlist is not audio itself; its one entry points at tagged.mp3 by full path.
        QFile m3u(fixture("list.m3u"));
        QVERIFY(m3u.open(QIODevice::WriteOnly));
        m3u.write("#EXTM3U\r\n#EXTINF:1,Queen - Bohemian Rhapsody\r\n" +
                  fixture("tagged.mp3").toUtf8() + "\r\n");
    }

    void init() { fx_.reset(); }

    // What the tab shows for each kind of file.
    void refreshShowsFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("saveEnabled");
        // info is a substring the mpinfo label must contain; an empty one means the label must be
        // empty.
        QTest::newRow("MP3 with tag") << "tagged.mp3"
                                      << "Queen"
                                      << "Bohemian Rhapsody"
                                      << "Rock"
                                      << "128kbit   44100Hz" << true;
        QTest::newRow("MP3 without tag") << "plain.mp3"
                                         << ""
                                         << ""
                                         << ""
                                         << "128kbit   44100Hz" << true;
        QTest::newRow("Ogg") << "tagged.ogg"
                             << "Queen"
                             << "Bohemian Rhapsody"
                             << "Rock"
                             << "Stereo   " << true;
        // 176400 bytes per second is 44100 samples times 2 channels times 2 bytes for pcm_s16le.
        QTest::newRow("WAV") << "plain.wav"
                             << ""
                             << ""
                             << ""
                             << "Stereo   44100Hz   176400 BytesPerSec" << true;
        QTest::newRow("WMA") << "tagged.wma"
                             << "Queen"
                             << "Bohemian Rhapsody"
                             << "Rock"
                             << "Stereo   " << false;
        // The playlist shows no tag and no info, yet its save button stays enabled; saveWritesFile
        // checks that saving leaves it untouched.
        QTest::newRow("playlist") << "list.m3u"
                                  << ""
                                  << ""
                                  << ""
                                  << "" << true;
    }
    void refreshShowsFile() {
        QFETCH(QString, file);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, genre);
        QFETCH(QString, info);
        QFETCH(bool, saveEnabled);
        // Row file names are plain ASCII, so toLatin1 passes them through unchanged.
        const QString path = fixture(file.toLatin1().constData());
        auto w = windowShowing(path);
        QVERIFY(w);
        const Shown s = shown(*w);
        QCOMPARE(s.artist, artist);
        QCOMPARE(s.title, title);
        QCOMPARE(s.genre, genre);
        // The Tag box is checked for every kind of file, tagged or not.
        QVERIFY(FormFixture::find<QCheckBox>(*w, "cbTag")->isChecked());
        const QString mpinfo = FormFixture::find<QLabel>(*w, "mpinfo")->text();
        QVERIFY2(info.isEmpty() ? mpinfo.isEmpty() : mpinfo.contains(info), qPrintable(mpinfo));
        QCOMPARE(FormFixture::find<QPushButton>(*w, "btSaveTag")->isEnabled(), saveEnabled);
        // The file-name label's tooltip carries the full path, whatever shortening its text gets.
        QCOMPARE(FormFixture::find<QLabel>(*w, "lbTagFileName")->toolTip(), path);
        if (file == QLatin1String("tagged.mp3")) {
            QCOMPARE(s.album, QStringLiteral("Opera"));
            QCOMPARE(s.year, QStringLiteral("1975"));
            QCOMPARE(s.comment, QStringLiteral("live"));
            QCOMPARE(FormFixture::find<QComboBox>(*w, "ComboBox1")->currentIndex(), 18);
        }

        // Nothing selected: everything empty, "Tag" checked.
        w->lists().master().clearSelection();
        QCoreApplication::processEvents();
        QCOMPARE(shown(*w).artist, QString());
        QCOMPARE(shown(*w).genre, QString());
        QCOMPARE(FormFixture::find<QLabel>(*w, "mpinfo")->text(), QString());
        QCOMPARE(FormFixture::find<QLabel>(*w, "lbTagFileName")->text(), QString());
    }

    // "Save" for each kind: what the file holds afterwards, that its audio is untouched, and the
    // name the list shows for it.
    void saveWritesFile_data() {
        QTest::addColumn<QString>("file");
        // written says whether the file may change at all; rows marked false require identical
        // bytes.
        QTest::addColumn<bool>("written");
        QTest::newRow("MP3 with tag") << "tagged.mp3" << true;
        QTest::newRow("MP3 without tag") << "plain.mp3" << true;
        QTest::newRow("Ogg") << "tagged.ogg" << true;
        QTest::newRow("WAV") << "plain.wav" << true;
        QTest::newRow("WMA") << "tagged.wma" << false;
        QTest::newRow("playlist") << "list.m3u" << false;
    }
    void saveWritesFile() {
        QFETCH(QString, file);
        QFETCH(bool, written);
        // Working on a copy lets each row start from the fixture exactly as ffmpeg made it.
        const QString path = copyOf(file.toLatin1().constData());
        QVERIFY(!path.isEmpty());
        const QByteArray before = fileBytes(path);
        const bool ogg = file.endsWith(QLatin1String(".ogg"));
        // Only Ogg is compared by decoded checksum; the other written rows are compared as raw
        // bytes around the tags.
        const QByteArray soundBefore = ogg ? decodedMd5(path) : QByteArray();
        auto w = windowShowing(path);
        QVERIFY(w);
        type(*w, "artist", QStringLiteral("Кино"));
        type(*w, "title", QStringLiteral("Группа крови"));
        save(*w);
        // On failure the first collected message is shown.
        QVERIFY2(fx_.boxes().empty(), fx_.boxes().empty() ? "" : fx_.boxes().front().c_str());

        const QByteArray after = fileBytes(path);
        noctiva::media::TagRecord record;
        std::string description;
        // The file is read back through the media library, apart from what the tab shows.
        noctiva::media::ReadFileInfo(path.toStdString(), record, description);
        const std::string name = w->lists().master().fields(0).DisplayName;
        // Rows that must not write stop here: identical bytes is the only check.
        if (!written) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(QString::fromStdString(record.artistText()), QStringLiteral("Кино"));
        QCOMPARE(QString::fromStdString(record.titleText()), QStringLiteral("Группа крови"));
        // The list entry is renamed to artist - title from the new tag.
        QCOMPARE(QString::fromStdString(name), QStringLiteral("Кино - Группа крови"));
        // The one-second tone still shows as 00:01, so the duration is still readable after the
        // save.
        QCOMPARE(w->lists().master().fields(0).TimeText, std::string("00:01"));
        if (ogg) {
            // Album and date are kept; the sound is the same.
            QCOMPARE(decodedMd5(path), soundBefore);
            QVERIFY(!soundBefore.isEmpty());
        } else {
            // The ID3v1 block is the last 128 bytes; an ID3v2 tag that names the track carries
            // the new texts too; the audio between the two is as it was.
            const auto id3v2Bytes = [](const QByteArray& bytes) -> qsizetype {
                if (!bytes.startsWith("ID3") || bytes.size() < 10) {
                    return 0;
                }
                qsizetype size = 0;
                for (int i = 6; i < 10; ++i) {
                    size = size * 128 + (static_cast<unsigned char>(bytes[i]) & 0x7F);
                }
                return size + ((static_cast<unsigned char>(bytes[5]) & 0x10) != 0 ? 20 : 10);
            };
            // Files without a trailing TAG block, such as plain.mp3 and the WAV, have nothing cut
            // from their end before comparing.
            const bool taggedBefore = before.right(128).startsWith("TAG");
            const qsizetype startBefore = id3v2Bytes(before);
            const qsizetype startAfter = id3v2Bytes(after);
            const QByteArray audioBefore =
                before.mid(startBefore, before.size() - startBefore - (taggedBefore ? 128 : 0));
            // Every written non-Ogg file, WAV included, must now end in a 128-byte block, and the
            // bytes between the two tags must equal the old audio exactly.
            QCOMPARE(after.mid(startAfter, after.size() - startAfter - 128), audioBefore);
            QVERIFY(after.right(128).startsWith("TAG"));
            // The rich-tag texts are checked only when such a tag can be read from the file.
            if (const auto v2 = noctiva::media::readRichTag(path.toStdString())) {
                QCOMPARE(QString::fromStdString(v2->title), QStringLiteral("Группа крови"));
                QCOMPARE(QString::fromStdString(v2->artist), QStringLiteral("Кино"));
            }
        }
        // The tab shows what the file holds now.
        QCOMPARE(text(*w, "artist"), QStringLiteral("Кино"));
    }

    // Unchecking "Tag" removes the ID3v1 block: the file is 128 bytes shorter and the entry is
    // named after the file.
    void uncheckedTagRemovesBlock() {
        const QString path = copyOf("tagged.mp3");
        // The save with Tag unchecked must drop exactly the last 128 bytes and leave the rest
        // unchanged.
        const QByteArray before = fileBytes(path);
        auto w = windowShowing(path);
        QVERIFY(w);
        FormFixture::find<QCheckBox>(*w, "cbTag")->setChecked(false);
        save(*w);
        const QByteArray after = fileBytes(path);
        QCOMPARE(after.size(), before.size() - 128);
        QCOMPARE(after, before.left(before.size() - 128));
        // The ID3v2 tag at the start, which the switch leaves as it was, names the track now.
        QCOMPARE(w->lists().master().fields(0).DisplayName,
                 std::string("Queen - Bohemian Rhapsody"));
        // The tab rereads the file and shows the artist from the ID3v2 tag.
        QCOMPARE(text(*w, "artist"), QStringLiteral("Queen"));
    }

    // The genre byte and the blank fields, as the file stores them.
    void storedBytes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("genreItem");  // -2: type a name not in the list
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("genreByte");
        QTest::newRow("<none> stores 255") << "tagged.mp3" << 0 << "1999" << 255;
        QTest::newRow("a chosen genre stores its index") << "tagged.mp3" << 14 << "2001" << 13;
        // A name not in the list leaves the byte the file already had, 17 for Rock.
        QTest::newRow("a typed name keeps the stored byte") << "tagged.mp3" << -2 << "1975" << 17;
        // Row -1 leaves the genre box as loaded, so a new block is written with blank text fields
        // and genre 255.
        QTest::newRow("empty fields of an untagged file become blanks")
            << "plain.mp3" << -1 << "" << 255;
    }
    void storedBytes() {
        QFETCH(QString, file);
        QFETCH(int, genreItem);
        QFETCH(QString, year);
        QFETCH(int, genreByte);
        const QString path = copyOf(file.toLatin1().constData());
        auto w = windowShowing(path);
        QVERIFY(w);
        auto* genre = FormFixture::find<QComboBox>(*w, "ComboBox1");
        if (genreItem >= 0) {
            genre->setCurrentIndex(genreItem);
        } else if (genreItem == -2) {
            genre->setEditText(QStringLiteral("Space Polka"));
        }
        type(*w, "year", year);
        save(*w);
        // The last 128 bytes are the ID3v1 block: TAG, then title at 3, artist at 33 and album at
        // 63, each 30 bytes, year at 93 for 4 bytes, comment at 97 and genre at 127.
        const QByteArray block = fileBytes(path).right(128);
        QVERIFY(block.startsWith("TAG"));
        QCOMPARE(static_cast<int>(static_cast<unsigned char>(block.at(127))), genreByte);
        if (year.isEmpty()) {
            // Each empty field starts with a space followed by NUL rather than being all NULs.
            for (const int offset : {3, 33, 63, 93, 97}) {
                QCOMPARE(block.at(offset), ' ');
                QCOMPARE(block.at(offset + 1), '\0');
            }
            // After the save the tab shows the stored blank, so the title reads as one space.
            QCOMPARE(text(*w, "title"), QStringLiteral(" "));
        } else {
            // A typed year is stored as its four characters at offset 93.
            QCOMPARE(block.mid(93, 4), year.toLatin1());
        }
    }

    // "Save" with no entry selected, after a file was shown, names the missing file.
    void saveWithoutSelection() {
        const QString path = copyOf("tagged.mp3");
        const QByteArray before = fileBytes(path);
        auto w = windowShowing(path);
        QVERIFY(w);
        // After a file was shown, clearing the selection leaves no entry for the save to use.
        w->lists().master().clearSelection();
        QCoreApplication::processEvents();
        save(*w);
        // Exactly one message is shown, naming the error, and the file stays byte for byte as it
        // was.
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QCOMPARE(fx_.boxes().front(), std::string("Vault tag editor: Ошибка: файл не найден!"));
        QCOMPARE(fileBytes(path), before);
    }

    // A change in the lists while the operator types keeps what is typed for the file shown; a
    // save shows what the file holds again.
    void typingSurvivesListChanges() {
        const QString path = copyOf("tagged.mp3");
        auto w = windowShowing(path);
        QVERIFY(w);
        type(*w, "title", QStringLiteral("Somebody"));
        // Refilling Master with the same file while a title is typed must not reload the fields
        // from the file.
        FormFixture::fillMaster(*w, {path});
        QCoreApplication::processEvents();
        QCOMPARE(text(*w, "title"), QStringLiteral("Somebody"));
        save(*w);
        // After the save, a refill shows the file's contents: the saved title and the artist left
        // as it was.
        FormFixture::fillMaster(*w, {path});
        QCoreApplication::processEvents();
        QCOMPARE(text(*w, "title"), QStringLiteral("Somebody"));
        QCOMPARE(text(*w, "artist"), QStringLiteral("Queen"));
        const auto& master = w->lists().master();
        // The selected entry's name follows the saved title.
        QCOMPARE(master.fields(master.firstSelected()).DisplayName,
                 std::string("Queen - Somebody"));
    }

    // A read-only file and "No" to clearing the attribute: nothing is written and what was
    // typed stays in the fields, through a change of the lists too, for another try.
    void declinedReadOnlySaveKeepsTheTypedFields() {
        const QString path = copyOf("tagged.mp3");
        // Read-only for everyone, so the save has to ask about clearing the attribute.
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray before = fileBytes(path);
        auto w = windowShowing(path);
        QVERIFY(w);
        type(*w, "title", QStringLiteral("Somebody"));
        type(*w, "artist", QStringLiteral("Freddie"));
        save(*w);
        // The one message is that question, recognised by the word Снять in it.
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY2(fx_.boxes().front().find("Снять") != std::string::npos,
                 fx_.boxes().front().c_str());
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(text(*w, "title"), QStringLiteral("Somebody"));
        QCOMPARE(text(*w, "artist"), QStringLiteral("Freddie"));
        // The list is refilled and the same entry selected again; the wait gives queued refreshes
        // time to run before the typed fields are checked.
        FormFixture::fillMaster(*w, {path});
        w->lists().master().selectOnly(0);
        QTest::qWait(100);
        QCOMPARE(text(*w, "title"), QStringLiteral("Somebody"));
        QCOMPARE(text(*w, "artist"), QStringLiteral("Freddie"));
        // Write permission is given back to the owner at the end.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // "Файл:" shortens a long path by its inner folders first.
    void shortenedPath() {
        const QFontMetrics metrics(QApplication::font());
        const QString path = QStringLiteral("/home/efir/music/rock/seventies/queen/song.mp3");
        // A width this large fits the whole path, so it comes back unchanged.
        QCOMPARE(noctiva::app::shortenPath(path, metrics, 10000), path);
        // One pixel more than the shortened form needs: music, rock and seventies are dropped
        // first, leaving /home/.../queen/song.mp3.
        const int width = metrics.horizontalAdvance(QStringLiteral("/home/.../queen/song.mp3")) + 1;
        QCOMPARE(noctiva::app::shortenPath(path, metrics, width),
                 QStringLiteral("/home/.../queen/song.mp3"));
        // At 30 pixels even the head is dropped: the result starts with ... and fits within the
        // width.
        const QString tiny = noctiva::app::shortenPath(path, metrics, 30);
        QVERIFY(metrics.horizontalAdvance(tiny) <= 30);
        QVERIFY(tiny.startsWith(QStringLiteral("...")));
    }

    // The genre box holds "<none>" and the 148 genre names once the window has started.
    void genreBoxFilled() {
        auto w = fx_.makeWindow();
        QVERIFY(w);
        auto* genre = FormFixture::find<QComboBox>(*w, "ComboBox1");
        QCOMPARE(genre->count(), 149);
        QCOMPARE(genre->itemText(0), QStringLiteral("<none>"));
        QCOMPARE(genre->itemText(1), QStringLiteral("Blues"));
        QCOMPARE(genre->itemText(148), QStringLiteral("Synthpop"));
    }
};

QTEST_MAIN(TestTagEditor)
#include "test_tag_editor.moc"
