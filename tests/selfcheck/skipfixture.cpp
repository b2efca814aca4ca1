// A test program that does, on purpose, what a real-time test must never get
// away with: it skips (as a test whose upper bounds were not judged does) and
// then fails in one of the ways a skip could hide. Which way is chosen by
// KESTROW_FIXTURE_CASE; selfcheck/CheckSkips.cmake runs every case through
// ctest with the suite's own entry properties and checks what ctest makes of
// each.
#include <QByteArray>
#include <QTest>

#include <cstdlib>
#include <unistd.h>
#include "TestMain.h"

namespace {

QByteArray fixtureCase()
{
    return qgetenv("KESTROW_FIXTURE_CASE");
}

bool is(const char *name)
{
    return fixtureCase() == name;
}

// Memory that is never freed, so that LeakSanitizer reports it at exit: the
// only pointers to it are gone by the time the function returns.
__attribute__((noinline)) void leak()
{
    for (int i = 0; i < 8; ++i) {
        char *volatile lost = new char[4096];
        lost[0] = char(i);
        lost = nullptr;
    }
}

} // namespace

class TestSkipFixture : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase()
    {
        if (is("skipsThenFailsInCleanupTestCase"))
            QVERIFY2(false, "a check that fails in cleanupTestCase");
        if (is("skipsThenCrashes"))
            std::abort();
        if (is("skipsThenLeaks")) {
            leak();
#ifndef KESTROW_SANITIZED_BUILD
            // Without the sanitizers nothing notices the leak; end the
            // program at exit as LeakSanitizer does when it finds one.
            std::atexit([] { ::_exit(23); });
#endif
        }
    }

    void upperBoundsNotJudged()
    {
        if (is("passes"))
            return;
        if (is("skipsForAnotherReason"))
            QSKIP("cannot make /var/lock/LCK..pts_9 here");
        QSKIP("upper bounds not judged: the main thread fired up to 8.0 ticks late during the gap before write 3 "
              "(the machine busy: more runnable tasks than the 2 processors this process may use for 9.0 ticks)");
    }

    void rows_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
    }
    void rows()
    {
        QFETCH(int, row);
        if (row == 1 && is("oneRowSkipsTheOtherFails"))
            QSKIP("upper bounds not judged: the main thread fired up to 8.0 ticks late");
        if (row == 2 && (is("oneRowSkipsTheOtherFails") || is("skipsThenFails")))
            QVERIFY2(false, "a check that fails after the skip");
    }
};

KESTROW_TEST_GUILESS_MAIN(TestSkipFixture)
#include "skipfixture.moc"
