// How the real-time tests judge the gaps a link saw, stamped as the program
// made each write: lower bounds exact whatever the machine did; an upper
// bound met passes whatever the lateness; an overshoot is excused only as far
// as the machine was measurably busy, so the program's own stall of its main
// thread fails; and a gap the machine made too late to judge is said not to
// be judged. A judge that passed a wrong wait, or failed a right one on a
// busy machine, would make every end-to-end write test worthless. Also the
// bookkeeping under it: which firings of the main thread's timer count for
// an interval, and what the machine watcher makes of its samples.
#include "MachineLoad.h"
#include "MainThreadLateness.h"
#include "SequenceTables.h"

#include <QTest>
#include "TestMain.h"

namespace {

using seqtables::byte;
using seqtables::Item;

// Four bytes: a ten-tick gap, then two one-tick gaps (as a text line's
// characters are spaced).
constexpr Item kTable[] = {byte(0x61, 0), byte(0x62, 10), byte(0x63, 1), byte(0x64, 1)};
// The same with a question asked before the ten-tick gap.
constexpr Item kTableWithQuestion[] = {byte(0x61, 0), seqtables::question("Go on?"), byte(0x62, 10), byte(0x63, 1),
                                       byte(0x64, 1)};

constexpr qint64 kMs = 1000000;

} // namespace

class TestGapJudgement : public QObject
{
    Q_OBJECT
private slots:
    void judgement_data();
    void judgement();
    void firingsOfAnInterval_data();
    void firingsOfAnInterval();
    void machineBusy_data();
    void machineBusy();
    void kernelFiles();
};

void TestGapJudgement::judgement_data()
{
    QTest::addColumn<bool>("asked");                // a question came before the ten-tick gap
    QTest::addColumn<QList<double>>("ticks");      // when each write was made
    QTest::addColumn<QList<double>>("lateDuring"); // how late the main thread was during the gap before each write
    QTest::addColumn<QList<double>>("busyDuring"); // how long the machine was seen busy then
    QTest::addColumn<QString>("problem");          // empty: the gaps are accepted
    QTest::addColumn<QStringList>("notJudged");

    const QList<double> none = {0, 0, 0, 0};
    const QList<double> quiet = {0, 0.1, 0.1, 0.1};
    QTest::newRow("every gap as wanted") << false << QList<double>{0, 10, 11, 12} << quiet << none << QString()
                                         << QStringList();
    QTest::newRow("a gap short by a hair")
        << false << QList<double>{0, 10, 10.99, 12} << quiet << none
        << "write 2 (63): 0.99 ticks after the write before, expected 1 at least" << QStringList();
    QTest::newRow("a wait missing")
        << false << QList<double>{0, 10, 10, 11} << quiet << none
        << "write 2 (63): 0 ticks after the write before, expected 1 at least" << QStringList();
    // A late write makes the gap after it look short; the program's own
    // stamps cannot be late that way, so it is a fault.
    QTest::newRow("a byte late then one on time")
        << false << QList<double>{0, 12, 12.5, 13.5} << quiet << none
        << "write 2 (63): 0.5 ticks after the write before, expected 1 at least" << QStringList();
    // However busy the machine, a short gap is the program's fault.
    QTest::newRow("a short gap on a busy machine")
        << false << QList<double>{0, 9, 10, 11} << QList<double>{0, 30, 30, 30} << QList<double>{0, 60, 60, 60}
        << "write 1 (62): 9 ticks after the write before, expected 10 at least" << QStringList();
    // The link's own six ticks, and not a hair more, on a quiet machine.
    QTest::newRow("a gap at its bound") << false << QList<double>{0, 16, 17, 18} << quiet << none << QString()
                                        << QStringList();
    QTest::newRow("a gap too long on a quiet machine")
        << false << QList<double>{0, 16.5, 17.5, 18.5} << quiet << none
        << "write 1 (62): 16.5 ticks after the write before, expected 10, at most 6 more (0 of them for a busy "
           "machine; the main thread up to 0.1 ticks late, the machine busy for 0.0 of them)"
        << QStringList();
    // After a question the window's dialogs add up to 30 ticks.
    QTest::newRow("a gap after a question at its bound")
        << true << QList<double>{0, 46, 47, 48} << quiet << none << QString() << QStringList();
    QTest::newRow("a gap after a question too long")
        << true << QList<double>{0, 46.5, 47.5, 48.5} << quiet << none
        << "write 1 (62): 46.5 ticks after the write before, expected 10, at most 36 more (0 of them for a busy "
           "machine; the main thread up to 0.1 ticks late, the machine busy for 0.0 of them)"
        << QStringList();
    // Three wake-ups of the thread, each 1.5 ticks late for a busy machine:
    // 6 + 4.5 ticks.
    QTest::newRow("a gap over its bound, the machine busy")
        << false << QList<double>{0, 16.5, 17.5, 18.5} << QList<double>{0, 1.5, 0.1, 0.1}
        << QList<double>{0, 4, 0, 0} << QString() << QStringList();
    // The same lateness with the machine idle is the program's own stall.
    QTest::newRow("a gap over its bound, the thread late on a quiet machine")
        << false << QList<double>{0, 16.5, 17.5, 18.5} << QList<double>{0, 1.5, 0.1, 0.1} << none
        << "write 1 (62): 16.5 ticks after the write before, expected 10, at most 6 more (0 of them for a busy "
           "machine; the main thread up to 1.5 ticks late, the machine busy for 0.0 of them)"
        << QStringList();
    QTest::newRow("a gap too long for the lateness the machine accounts for")
        << false << QList<double>{0, 21, 22, 23} << QList<double>{0, 3, 0.1, 0.1} << QList<double>{0, 1.5, 0, 0}
        << "write 1 (62): 21 ticks after the write before, expected 10, at most 10.5 more (4.5 of them for a busy "
           "machine; the main thread up to 3.0 ticks late, the machine busy for 1.5 of them: busy)"
        << QStringList();
    // A gap within its bound passes however late the thread was.
    QTest::newRow("a gap within its bound, the thread very late")
        << false << QList<double>{0, 15, 16, 17} << QList<double>{0, 40, 40, 40} << none << QString()
        << QStringList();
    // The machine took more than 100 ms from the thread: that gap's upper
    // bound is left alone, and said to be; the others are judged.
    QTest::newRow("a long gap while the machine was too busy")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 6.1, 0.1, 0.1} << QList<double>{0, 50, 0, 0}
        << QString() << QStringList{QStringLiteral("the gap before write 1")};
    QTest::newRow("a long gap, the machine busy for just 100 ms")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 40, 0.1, 0.1} << QList<double>{0, 6, 0, 0}
        << "write 1 (62): 80 ticks after the write before, expected 10, at most 24 more (18 of them for a busy "
           "machine; the main thread up to 40.0 ticks late, the machine busy for 6.0 of them: busy)"
        << QStringList();
    QTest::newRow("a long gap while the thread stalled on a quiet machine")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << none
        << "write 1 (62): 80 ticks after the write before, expected 10, at most 6 more (0 of them for a busy "
           "machine; the main thread up to 70.0 ticks late, the machine busy for 0.0 of them)"
        << QStringList();
    QTest::newRow("a long gap after the machine was too busy")
        << false << QList<double>{0, 80, 81, 90} << QList<double>{0, 6.5, 0.1, 0.1} << QList<double>{0, 30, 0, 0}
        << "write 3 (64): 9 ticks after the write before, expected 1, at most 6 more (0 of them for a busy "
           "machine; the main thread up to 0.1 ticks late, the machine busy for 0.0 of them)"
        << QStringList{QStringLiteral("the gap before write 1")};
    QTest::newRow("the machine too busy throughout")
        << false << QList<double>{0, 80, 90, 100} << QList<double>{0, 40, 40, 40} << QList<double>{0, 60, 60, 60}
        << QString()
        << QStringList{QStringLiteral("the gap before write 1"), QStringLiteral("the gap before write 2"),
                       QStringLiteral("the gap before write 3")};
}

void TestGapJudgement::judgement()
{
    QFETCH(bool, asked);
    QFETCH(QList<double>, ticks);
    QFETCH(QList<double>, lateDuring);
    QFETCH(QList<double>, busyDuring);
    QFETCH(QString, problem);
    QFETCH(QStringList, notJudged);
    const QList<seqtables::Write> want = asked ? seqtables::writesOf(kTableWithQuestion) : seqtables::writesOf(kTable);
    QList<seqtables::Seen> seen;
    for (qsizetype i = 0; i < ticks.size(); ++i)
        seen.append({want[i].bytes, ticks[i], true, true});
    const auto lateness = [&](double from, double to) {
        for (qsizetype i = 1; i < ticks.size(); ++i)
            if (ticks[i - 1] == from && ticks[i] == to)
                return seqtables::Lateness{lateDuring[i], busyDuring[i],
                                           busyDuring[i] > 0 ? QStringLiteral("busy") : QString()};
        return seqtables::Lateness{-1, 0, {}};
    };
    // Judged in every build (the sanitizer build's real-time tests leave
    // their upper bounds out; the judge itself is the same).
    const seqtables::Judgement j = seqtables::judge(seen, want, seqtables::kUsb, lateness, true);
    QCOMPARE(j.problem, problem);
    QCOMPARE(j.notJudged, notJudged);
    QCOMPARE(j.excuses.size(), notJudged.size());
}

void TestGapJudgement::firingsOfAnInterval_data()
{
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::addColumn<qint64>("overdueDueMs"); // -1: no firing overdue when read
    QTest::addColumn<qint64>("worstMs");

    // Firings (due, fired): (16, 21), (100, 200), (300, 301); read at 800.
    QTest::newRow("the first only") << qint64(0) << qint64(50) << qint64(-1) << qint64(5);
    QTest::newRow("the last only") << qint64(250) << qint64(400) << qint64(-1) << qint64(1);
    // Due before the interval, fired in it: it held the thread then too.
    QTest::newRow("one that was due before and fired during") << qint64(150) << qint64(160) << qint64(-1)
                                                               << qint64(100);
    QTest::newRow("one that was due during and fired after") << qint64(50) << qint64(120) << qint64(-1)
                                                              << qint64(100);
    QTest::newRow("none in the interval") << qint64(210) << qint64(290) << qint64(-1) << qint64(0);
    QTest::newRow("all") << qint64(0) << qint64(800) << qint64(-1) << qint64(100);
    // A firing overdue when read (due at 500, not run by 800) counts, up to
    // the end of the interval.
    QTest::newRow("overdue when read") << qint64(400) << qint64(900) << qint64(500) << qint64(300);
    QTest::newRow("overdue, to the end of the interval") << qint64(400) << qint64(600) << qint64(500)
                                                          << qint64(100);
    QTest::newRow("overdue, due after the interval") << qint64(250) << qint64(400) << qint64(500) << qint64(1);
}

void TestGapJudgement::firingsOfAnInterval()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    QFETCH(qint64, overdueDueMs);
    QFETCH(qint64, worstMs);
    const QList<MainThreadLateness::Firing> firings = {{16 * kMs, 21 * kMs}, {100 * kMs, 200 * kMs},
                                                       {300 * kMs, 301 * kMs}};
    QCOMPARE(MainThreadLateness::worstBetween(firings, fromMs * kMs, toMs * kMs,
                                              overdueDueMs < 0 ? -1 : overdueDueMs * kMs, 800 * kMs),
             worstMs * kMs);
}

void TestGapJudgement::machineBusy_data()
{
    // Samples every 10 ms from 0 to 100 ms, on a machine with 2 processors
    // this process may use; what one sample says holds for the 10 ms before
    // it. The busy time is in ticks (1/60 s: 10 ms is 0.6 ticks).
    QTest::addColumn<int>("field");  // 0 running, 1 blocked, 2 run delay (ms, so far), 3 throttled (ms, so far), 4 watcher late (ms)
    QTest::addColumn<QList<int>>("values"); // the field in each of the 11 samples
    QTest::addColumn<QString>("kinds");     // empty: not busy

    QTest::newRow("quiet") << 0 << QList<int>{0, 1, 2, 1, 0, 2, 2, 1, 0, 0, 1} << QString();
    QTest::newRow("runnable tasks, one more than the processors")
        << 0 << QList<int>{0, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2}
        << "more runnable tasks than the 2 processors this process may use for 3.0 ticks";
    QTest::newRow("a task waiting for the disk") << 1 << QList<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}
                                                 << "tasks waiting for the disk for 1.2 ticks";
    QTest::newRow("the main thread waiting for a processor")
        << 2 << QList<int>{0, 0, 0, 20, 40, 40, 40, 40, 40, 40, 40}
        << "the main thread runnable but waiting for a processor for 2.4 ticks";
    QTest::newRow("the CPU quota throttled") << 3 << QList<int>{0, 0, 0, 0, 0, 0, 0, 10, 30, 30, 30}
                                             << "its CPU quota used up (throttled) for 1.8 ticks";
    QTest::newRow("the watcher woken late") << 4 << QList<int>{0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}
                                            << "a thread of the test's own woken late for 0.3 ticks";
    QTest::newRow("the watcher woken a hair late") << 4 << QList<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1} << QString();
}

void TestGapJudgement::machineBusy()
{
    QFETCH(int, field);
    QFETCH(QList<int>, values);
    QFETCH(QString, kinds);
    QList<machineload::Sample> samples;
    for (qsizetype i = 0; i < values.size(); ++i) {
        machineload::Sample s;
        s.ns = i * 10 * kMs;
        s.runDelayNs = 0;
        s.throttledNs = 0;
        const qint64 v = values[i];
        switch (field) {
        case 0: s.running = int(v); break;
        case 1: s.blocked = int(v); break;
        case 2: s.runDelayNs = v * kMs; break;
        case 3: s.throttledNs = v * kMs; break;
        case 4: s.lateNs = v * kMs; break;
        }
        samples << s;
    }
    const machineload::Busy busy = machineload::busyIn(samples, 0, 100 * kMs, 2);
    QCOMPARE(busy.kinds, kinds);
    // Half the interval: half of what the samples say.
    const machineload::Busy half = machineload::busyIn(samples, 0, 50 * kMs, 2);
    QVERIFY(half.ticks <= busy.ticks);
}

void TestGapJudgement::kernelFiles()
{
    const QByteArray stat = "cpu  899 0 655 94936 64 0 33 3 0 0\nintr 1 2 3\nctxt 4\nprocs_running 5\n"
                            "procs_blocked 2\nsoftirq 1 2\n";
    QCOMPARE(machineload::statValue(stat, "procs_running"), qint64(5));
    QCOMPARE(machineload::statValue(stat, "procs_blocked"), qint64(2));
    QCOMPARE(machineload::statValue(stat, "procs"), qint64(-1));
    QCOMPARE(machineload::runDelayOf("869701 51401 2\n"), qint64(51401));
    QCOMPARE(machineload::throttledOf("nr_periods 10\nnr_throttled 3\nthrottled_time 4500\n"), qint64(4500));
    QCOMPARE(machineload::throttledOf("usage_usec 10\nnr_throttled 3\nthrottled_usec 45\n"), qint64(45000));
    QCOMPARE(machineload::throttledOf("usage_usec 10\n"), qint64(-1));
    QCOMPARE(machineload::stateOf("1542 (a (b) c) D 1 2 3"), 'D');
    QCOMPARE(machineload::usableCpus(8, -1, 100000), 8);
    QCOMPARE(machineload::usableCpus(8, 200000, 100000), 2);
    QCOMPARE(machineload::usableCpus(8, 50000, 100000), 1);
    QCOMPARE(machineload::usableCpus(2, 400000, 100000), 2);
}

KESTROW_TEST_MAIN(TestGapJudgement)
#include "tst_gapjudgement.moc"
