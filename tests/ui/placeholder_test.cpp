/*
 * A Qt test executable whose single check always passes.
 */
#include <QtTest>
class Placeholder : public QObject {
    Q_OBJECT
  private slots:
    void nothing() { QVERIFY(true); }
};
QTEST_MAIN(Placeholder)
#include "placeholder_test.moc"
