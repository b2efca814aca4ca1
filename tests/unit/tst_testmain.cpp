// The status every test program ends with, which ctest reads: only a run in
// which nothing failed and something was skipped may end with the skip
// status (77), so a skip never hides a failure, and a run whose counts
// cannot be read is never taken for a pass.
#include <QTest>
#include "TestMain.h"

class TestTestMain : public QObject
{
    Q_OBJECT
private slots:
    void exitStatus_data();
    void exitStatus();
};

void TestTestMain::exitStatus_data()
{
    QTest::addColumn<int>("failures");     // what Qt Test returned
    QTest::addColumn<QByteArray>("counts"); // its text log with the counts
    QTest::addColumn<int>("status");

    const QByteArray passed = "PASS   : T::a()\nTotals: 3 passed, 0 failed, 0 skipped, 0 blacklisted, 5ms\n";
    const QByteArray skipped = "SKIP   : T::a() busy\nTotals: 2 passed, 0 failed, 1 skipped, 0 blacklisted, 5ms\n";
    QTest::newRow("all passed") << 0 << passed << 0;
    QTest::newRow("passed with a skip") << 0 << skipped << 77;
    QTest::newRow("one failure") << 1 << skipped << 1;
    QTest::newRow("three failures") << 3 << skipped << 3;
    // Qt Test's count of failures could equal the skip status itself.
    QTest::newRow("77 failures") << 77 << skipped << 1;
    QTest::newRow("the counts not written") << 0 << QByteArray() << 1;
    QTest::newRow("the counts cut short") << 0 << QByteArray("PASS   : T::a()\n") << 1;
    // A failure Qt Test did not count in its status (in cleanupTestCase).
    QTest::newRow("a failure only in the counts")
        << 0 << QByteArray("Totals: 2 passed, 1 failed, 1 skipped, 0 blacklisted, 5ms\n") << 1;
    // Only the last counts hold (a program may run its functions twice).
    QTest::newRow("the last counts hold")
        << 0 << QByteArray("Totals: 2 passed, 0 failed, 1 skipped, 0 blacklisted, 5ms\n" + passed) << 0;
}

void TestTestMain::exitStatus()
{
    QFETCH(int, failures);
    QFETCH(QByteArray, counts);
    QFETCH(int, status);
    QCOMPARE(kestrowtest::exitStatus(failures, counts), status);
}

KESTROW_TEST_APPLESS_MAIN(TestTestMain)
#include "tst_testmain.moc"
