// Where F1 finds the guide: beside the program in the build tree, under share/ once installed.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/help_location.hpp"

using noctiva::app::findHelpFolder;

class TestHelpLocation : public QObject {
    Q_OBJECT

  private:
    // Creates the folder and puts an index.html in it; the last data row shows that the page, not
    // the bare folder, is what makes a guide.
    static void writeIndex(const QString& folder) {
        QVERIFY(QDir().mkpath(folder));
        QFile index(folder + QStringLiteral("/index.html"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<html></html>");
    }

  private slots:
    // Each row says which copies exist under a temporary prefix, and which path findHelpFolder
    // must return, relative to that prefix. With both copies present the answer is bin/help, so
    // the copy beside the program wins.
    void findsTheGuide_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("installedFolderOnly");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << true << false << false << "bin/help";
        QTest::newRow("installed prefix") << false << true << false << "share/noctiva/help";
        QTest::newRow("both: the program's own copy first") << true << true << false << "bin/help";
        // With no guide anywhere, the result is still the bin/help path rather than an empty
        // string.
        QTest::newRow("none: named beside the program") << false << false << false << "bin/help";
        // A folder left behind without its pages is no guide.
        QTest::newRow("installed folder without index") << false << false << true << "bin/help";
    }

    void findsTheGuide() {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(bool, installedFolderOnly);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // bin stands for the program's folder. The installed copy sits in share/noctiva/help under
        // the same prefix.
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        if (beside) {
            writeIndex(bin + QStringLiteral("/help"));
        }
        if (installed) {
            writeIndex(prefix.filePath(QStringLiteral("share/noctiva/help")));
        }
        if (installedFolderOnly) {
            QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/noctiva/help"))));
        }
        QCOMPARE(findHelpFolder(bin), prefix.filePath(expected));
    }
};

QTEST_MAIN(TestHelpLocation)
#include "test_help_location.moc"
