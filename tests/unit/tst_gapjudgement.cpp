// How the real-time tests judge the gaps a link saw, stamped as the program
// made each write: lower bounds exact whatever the machine did; an upper
// bound met passes whatever the lateness; an overshoot, of a gap or of the
// whole write, is excused only by what the machine took from the main thread
// (and no more than the thread was behind), so the program's own stall
// fails at any load; and only a bound whose kernel account is missing is
// said not to be judged. A judge that passed a wrong wait, or failed a right
// one on a busy machine, would make every end-to-end write test worthless.
// Also the meters under it: which firings of the main thread's timer count
// for an interval, which of its stalls are the program's own, what the
// machine watcher makes of its samples, and how it reads the kernel's files.
#include "MachineLoad.h"
#include "MainThreadLateness.h"
#include "SequenceTables.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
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
    void ownStalls_data();
    void ownStalls();
    void ownStallWokenLateInTheEventLoop();
    void machineBusy_data();
    void machineBusy();
    void kernelFiles();
    void samplesFromKernelFiles();
    void quotaFromCgroupFiles_data();
    void quotaFromCgroupFiles();
};

namespace {
// The quiet lateness text of a gap: behind 0.1 ticks, nothing taken.
const QString kQuiet = QStringLiteral(
    "the main thread behind its timers for 0.1 ticks, up to 0.1 at once; the machine took 0.0 ticks from it");
} // namespace

void TestGapJudgement::judgement_data()
{
    QTest::addColumn<bool>("asked");                // a question came before the ten-tick gap
    QTest::addColumn<QList<double>>("ticks");      // when each write was made
    QTest::addColumn<QList<double>>("lateDuring"); // how long the main thread was behind its timers in the gap before each write
    QTest::addColumn<QList<double>>("tookDuring"); // what the machine took from it then (-1: the account is missing)
    QTest::addColumn<QString>("problem");          // empty: the gaps are accepted
    QTest::addColumn<QStringList>("notJudged");

    // The USB adapter's rule: a gap may be 1.5 ticks longer than the
    // table's, the whole write 1.5 ticks (0.5 a gap) longer than the table's
    // 12 (10 + 1 + 1), and 6 more after a question.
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
        << false << QList<double>{0, 11, 11.5, 12.5} << quiet << none
        << "write 2 (63): 0.5 ticks after the write before, expected 1 at least" << QStringList();
    // However busy the machine, a short gap is the program's fault.
    QTest::newRow("a short gap on a busy machine")
        << false << QList<double>{0, 9, 10, 11} << QList<double>{0, 30, 30, 30} << QList<double>{0, 30, 30, 30}
        << "write 1 (62): 9 ticks after the write before, expected 10 at least" << QStringList();
    // The link's own 1.5 ticks, and not a hair more, on a quiet machine.
    QTest::newRow("a gap at its bound") << false << QList<double>{0, 11.5, 12.5, 13.5} << quiet << none << QString()
                                        << QStringList();
    QTest::newRow("a gap too long on a quiet machine")
        << false << QList<double>{0, 12, 13, 14} << quiet << none
        << "write 1 (62): 12 ticks after the write before, expected 10, at most 1.5 more (0 of them taken by the "
           "machine; " + kQuiet + ")"
        << QStringList();
    // After a question the window's dialogs add up to 6 ticks.
    QTest::newRow("a gap after a question at its bound")
        << true << QList<double>{0, 17.5, 18.5, 19.5} << quiet << none << QString() << QStringList();
    QTest::newRow("a gap after a question too long")
        << true << QList<double>{0, 18, 19, 20} << quiet << none
        << "write 1 (62): 18 ticks after the write before, expected 10, at most 7.5 more (0 of them taken by the "
           "machine; " + kQuiet + ")"
        << QStringList();
    // The thread behind for 2 ticks, all of them taken by the machine.
    QTest::newRow("a gap over its bound, the machine took the lateness")
        << false << QList<double>{0, 13.5, 14.5, 15.5} << QList<double>{0, 2, 0, 0} << QList<double>{0, 2, 0, 0}
        << QString() << QStringList();
    // The same lateness with nothing taken is the program's own stall.
    QTest::newRow("a gap over its bound, the thread late with nothing taken")
        << false << QList<double>{0, 13.5, 14.5, 15.5} << QList<double>{0, 2, 0, 0} << none
        << "write 1 (62): 13.5 ticks after the write before, expected 10, at most 1.5 more (0 of them taken by the "
           "machine; the main thread behind its timers for 2.0 ticks, up to 2.0 at once; the machine took 0.0 ticks "
           "from it)"
        << QStringList();
    // Taken from a thread that was not behind (it had nothing to do then):
    // a wait too long by itself is not excused by it.
    QTest::newRow("a gap over its bound, taken while the thread was on time")
        << false << QList<double>{0, 13.5, 14.5, 15.5} << QList<double>{0, 0.1, 0, 0} << QList<double>{0, 5, 0, 0}
        << "write 1 (62): 13.5 ticks after the write before, expected 10, at most 1.6 more (0.1 of them taken by the "
           "machine; the main thread behind its timers for 0.1 ticks, up to 0.1 at once; the machine took 5.0 ticks "
           "from it: taken)"
        << QStringList();
    QTest::newRow("a gap too long for what the machine took")
        << false << QList<double>{0, 17, 18, 19} << QList<double>{0, 5, 0.1, 0.1} << QList<double>{0, 3, 0, 0}
        << "write 1 (62): 17 ticks after the write before, expected 10, at most 4.5 more (3 of them taken by the "
           "machine; the main thread behind its timers for 5.0 ticks, up to 5.0 at once; the machine took 3.0 ticks "
           "from it: taken)"
        << QStringList();
    // A gap within its bound passes however late the thread was.
    QTest::newRow("a gap within its bound, the thread very late")
        << false << QList<double>{0, 11.5, 12.5, 13.5} << QList<double>{0, 40, 40, 40} << none << QString()
        << QStringList();
    // However much the machine took, what is left is judged.
    QTest::newRow("a long gap, the machine took more than 100 ms")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, 68.5, 0, 0}
        << QString() << QStringList();
    QTest::newRow("a long gap, the machine took much but not all of it")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, 60, 0, 0}
        << "write 1 (62): 80 ticks after the write before, expected 10, at most 61.5 more (60 of them taken by the "
           "machine; the main thread behind its timers for 70.0 ticks, up to 70.0 at once; the machine took 60.0 "
           "ticks from it: taken)"
        << QStringList();
    QTest::newRow("a long gap while the thread stalled with nothing taken")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << none
        << "write 1 (62): 80 ticks after the write before, expected 10, at most 1.5 more (0 of them taken by the "
           "machine; the main thread behind its timers for 70.0 ticks, up to 70.0 at once; the machine took 0.0 "
           "ticks from it)"
        << QStringList();
    // Only a missing account leaves a bound unjudged; the whole write's
    // account is missing with it.
    QTest::newRow("the kernel's account missing")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, -1, 0, 0}
        << QString() << QStringList{QStringLiteral("the gap before write 1"), QStringLiteral("the whole write")};
    QTest::newRow("the account missing, then a gap too long")
        << false << QList<double>{0, 80, 81, 90} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, -1, 0, 0}
        << "write 3 (64): 9 ticks after the write before, expected 1, at most 1.5 more (0 of them taken by the "
           "machine; " + kQuiet + ")"
        << QStringList{QStringLiteral("the gap before write 1")};
    // Every gap within its own bound, but their small delays add up.
    QTest::newRow("the whole write too long")
        << false << QList<double>{0, 11.5, 14, 16.5} << quiet << none
        << "the whole write: 16.5 ticks from the first write to the last, expected at most 13.5 (0 of them taken by the "
           "machine; the main thread behind its timers for 0.3 ticks, up to 0.1 at once; the machine took 0.0 ticks "
           "from it)"
        << QStringList();
    QTest::newRow("the whole write long by what the machine took")
        << false << QList<double>{0, 11.5, 14, 16.5} << QList<double>{0, 1, 1, 1} << QList<double>{0, 1, 1, 1}
        << QString() << QStringList();
    // What was taken counts once, not once per gap.
    QTest::newRow("the whole write longer than what the machine took")
        << false << QList<double>{0, 11.5, 14, 16.5} << QList<double>{0, 1, 1, 1} << QList<double>{0, 1, 0.5, 0.5}
        << "the whole write: 16.5 ticks from the first write to the last, expected at most 15.5 (2 of them taken by the "
           "machine; the main thread behind its timers for 3.0 ticks, up to 1.0 at once; the machine took 2.0 ticks "
           "from it: taken)"
        << QStringList();
    QTest::newRow("a whole write after a question at its bound")
        << true << QList<double>{0, 15.5, 17.5, 19.5} << quiet << none << QString() << QStringList();
}

void TestGapJudgement::judgement()
{
    QFETCH(bool, asked);
    QFETCH(QList<double>, ticks);
    QFETCH(QList<double>, lateDuring);
    QFETCH(QList<double>, tookDuring);
    QFETCH(QString, problem);
    QFETCH(QStringList, notJudged);
    const QList<seqtables::Write> want = asked ? seqtables::writesOf(kTableWithQuestion) : seqtables::writesOf(kTable);
    QList<seqtables::Seen> seen;
    for (qsizetype i = 0; i < ticks.size(); ++i)
        seen.append({want[i].bytes, ticks[i], true, true});
    const auto lateness = [&](double from, double to) {
        seqtables::Lateness l;
        bool found = false;
        for (qsizetype i = 1; i < ticks.size(); ++i) {
            // One gap, or the whole write: the gaps' sum.
            if ((ticks[i - 1] == from && ticks[i] == to) || (from == ticks.first() && to == ticks.last())) {
                found = true;
                l.ticks += lateDuring[i];
                l.worstTicks = std::max(l.worstTicks, lateDuring[i]);
                if (tookDuring[i] < 0) {
                    l.known = false;
                    l.missing = QStringLiteral("missing");
                }
                l.tookTicks += std::max(0.0, tookDuring[i]);
            }
        }
        if (!found)
            l.known = false;
        if (l.tookTicks > 0)
            l.busyKinds = QStringLiteral("taken");
        return l;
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
    QTest::addColumn<qint64>("behindMs");

    // Firings (due, fired): (16, 21), (100, 200), (300, 301); read at 800.
    QTest::newRow("the first only") << qint64(0) << qint64(50) << qint64(-1) << qint64(5) << qint64(5);
    QTest::newRow("the last only") << qint64(250) << qint64(400) << qint64(-1) << qint64(1) << qint64(1);
    // Due before the interval, fired in it: it held the thread then too, for
    // the part of it inside.
    QTest::newRow("one that was due before and fired during") << qint64(150) << qint64(160) << qint64(-1)
                                                               << qint64(100) << qint64(10);
    QTest::newRow("one that was due during and fired after") << qint64(50) << qint64(120) << qint64(-1)
                                                              << qint64(100) << qint64(20);
    QTest::newRow("none in the interval") << qint64(210) << qint64(290) << qint64(-1) << qint64(0) << qint64(0);
    QTest::newRow("all") << qint64(0) << qint64(800) << qint64(-1) << qint64(100) << qint64(106);
    // A firing overdue when read (due at 500, not run by 800) counts, up to
    // the end of the interval.
    QTest::newRow("overdue when read") << qint64(400) << qint64(900) << qint64(500) << qint64(300) << qint64(300);
    QTest::newRow("overdue, to the end of the interval") << qint64(400) << qint64(600) << qint64(500)
                                                          << qint64(100) << qint64(100);
    QTest::newRow("overdue, due after the interval") << qint64(250) << qint64(400) << qint64(500) << qint64(1)
                                                      << qint64(1);
}

void TestGapJudgement::firingsOfAnInterval()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    QFETCH(qint64, overdueDueMs);
    QFETCH(qint64, worstMs);
    QFETCH(qint64, behindMs);
    const QList<MainThreadLateness::Firing> firings = {{16 * kMs, 21 * kMs}, {100 * kMs, 200 * kMs},
                                                       {300 * kMs, 301 * kMs}};
    const qint64 overdue = overdueDueMs < 0 ? -1 : overdueDueMs * kMs;
    QCOMPARE(MainThreadLateness::worstBetween(firings, fromMs * kMs, toMs * kMs, overdue, 800 * kMs),
             worstMs * kMs);
    QCOMPARE(MainThreadLateness::behindBetween(firings, fromMs * kMs, toMs * kMs, overdue, 800 * kMs),
             behindMs * kMs);
}

void TestGapJudgement::ownStalls_data()
{
    // Firings (due, fired) in ms from the start; the spans (from, to) in ms
    // during which the machine took the main thread, and those in which the
    // thread ran; a stall is the program's own when, beyond what was taken
    // during it, the thread slept more than 25 ms (1.5 ticks) or ran no
    // events for more than 200 ms (12 ticks) in all.
    QTest::addColumn<QList<qint64>>("firings"); // due, fired, due, fired, ...
    QTest::addColumn<QList<qint64>>("taken");   // from, to, ... (-1, -1: the account is missing)
    QTest::addColumn<QList<qint64>>("ran");     // from, to, ...
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("notJudged");

    const QString held = QStringLiteral("the program held its main thread (no events ran) ");
    QTest::newRow("on time") << QList<qint64>{4, 5, 9, 9, 13, 14} << QList<qint64>{} << QList<qint64>{} << QString()
                             << 0;
    QTest::newRow("25 ms held") << QList<qint64>{4, 29} << QList<qint64>{} << QList<qint64>{} << QString() << 0;
    QTest::newRow("30 ms held") << QList<qint64>{4, 34} << QList<qint64>{} << QList<qint64>{}
                                << held + "for 1.8 ticks from 0.2 ticks into the measurement, the machine took 0.0 "
                                          "of them (0.0 of them woken late in the event loop), the thread ran for 0.0"
                                << 0;
    QTest::newRow("200 ms held, all of it taken") << QList<qint64>{100, 300} << QList<qint64>{100, 300}
                                                  << QList<qint64>{} << QString() << 0;
    QTest::newRow("200 ms held, 180 of it taken") << QList<qint64>{100, 300} << QList<qint64>{110, 290}
                                                  << QList<qint64>{} << QString() << 0;
    QTest::newRow("200 ms held, 170 of it taken")
        << QList<qint64>{100, 300} << QList<qint64>{110, 280} << QList<qint64>{}
        << held + "for 12.0 ticks from 6.0 ticks into the measurement, the machine took 10.2 of them (0.0 of them woken late in the event loop), the thread ran for 0.0 (taken)" << 0;
    // Taken before the stall, and after it: nothing of it excuses the stall.
    QTest::newRow("200 ms held, the machine busy around it")
        << QList<qint64>{4, 5, 100, 300, 304, 305} << QList<qint64>{0, 100, 300, 600} << QList<qint64>{}
        << held + "for 12.0 ticks from 6.0 ticks into the measurement, the machine took 0.0 of them (0.0 of them woken late in the event loop), the thread ran for 0.0" << 0;
    QTest::newRow("two stalls, one of them taken")
        << QList<qint64>{100, 300, 400, 460} << QList<qint64>{100, 300} << QList<qint64>{}
        << held + "for 3.6 ticks from 24.0 ticks into the measurement, the machine took 0.0 of them (0.0 of them woken late in the event loop), the thread ran for 0.0" << 0;
    QTest::newRow("the account missing") << QList<qint64>{100, 300} << QList<qint64>{-1, -1} << QList<qint64>{}
                                         << QString() << 1;
    // The thread's own work without events: up to 200 ms of it.
    QTest::newRow("60 ms of work") << QList<qint64>{100, 160} << QList<qint64>{} << QList<qint64>{100, 160}
                                   << QString() << 0;
    QTest::newRow("60 ms held, 40 of them at work")
        << QList<qint64>{100, 160} << QList<qint64>{} << QList<qint64>{100, 140} << QString() << 0;
    QTest::newRow("60 ms held, 30 of them at work")
        << QList<qint64>{100, 160} << QList<qint64>{} << QList<qint64>{100, 130}
        << held + "for 3.6 ticks from 6.0 ticks into the measurement, the machine took 0.0 of them (0.0 of them woken late in the event loop), the thread ran "
                  "for 1.8"
        << 0;
    QTest::newRow("190 ms of work") << QList<qint64>{100, 290} << QList<qint64>{} << QList<qint64>{100, 290}
                                    << QString() << 0;
    QTest::newRow("210 ms of work") << QList<qint64>{100, 310} << QList<qint64>{} << QList<qint64>{100, 310}
                                    << held + "for 12.6 ticks from 6.0 ticks into the measurement, the machine took "
                                              "0.0 of them (0.0 of them woken late in the event loop), the thread ran "
                                              "for 12.6"
                                    << 0;
    QTest::newRow("250 ms held, 50 taken, 200 at work")
        << QList<qint64>{100, 350} << QList<qint64>{100, 150} << QList<qint64>{150, 350} << QString() << 0;
}

void TestGapJudgement::ownStalls()
{
    QFETCH(QList<qint64>, firings);
    QFETCH(QList<qint64>, taken);
    QFETCH(QList<qint64>, ran);
    QFETCH(QString, problem);
    QFETCH(int, notJudged);
    QList<MainThreadLateness::Firing> list;
    for (qsizetype i = 0; i + 1 < firings.size(); i += 2)
        list.append({firings[i] * kMs, firings[i + 1] * kMs});
    const auto took = [&](qint64 from, qint64 to) {
        machineload::Busy busy;
        for (qsizetype i = 0; i + 1 < taken.size(); i += 2) {
            if (taken[i] < 0) {
                busy.known = false;
                busy.missing = QStringLiteral("missing");
                continue;
            }
            const qint64 inside = std::min(to, taken[i + 1] * kMs) - std::max(from, taken[i] * kMs);
            busy.tookTicks += double(std::max<qint64>(0, inside)) / (1e9 / 60);
        }
        for (qsizetype i = 0; i + 1 < ran.size(); i += 2) {
            const qint64 inside = std::min(to, ran[i + 1] * kMs) - std::max(from, ran[i] * kMs);
            busy.ranTicks += double(std::max<qint64>(0, inside)) / (1e9 / 60);
        }
        if (busy.tookTicks > 0)
            busy.kinds = QStringLiteral("taken");
        return busy;
    };
    const seqtables::Judgement j = MainThreadLateness::stallsIn(list, took, 0, MainThreadLateness::kOwnBlockTicks,
                                                                MainThreadLateness::kOwnStallTicks);
    QCOMPARE(j.problem, problem);
    QCOMPARE(j.notJudged.size(), notJudged);
}

// 200 ms behind the timer, asleep all of it: in the event loop's short
// poll() it was a late wake-up (the machine's); anywhere else the program's.
void TestGapJudgement::ownStallWokenLateInTheEventLoop()
{
    const QList<MainThreadLateness::Firing> firings = {{100 * kMs, 300 * kMs}};
    const auto inLoop = [](double ticks) {
        return [ticks](qint64, qint64) {
            machineload::Busy busy;
            busy.inLoopTicks = ticks;
            return busy;
        };
    };
    QCOMPARE(MainThreadLateness::stallsIn(firings, inLoop(12), 0, MainThreadLateness::kOwnBlockTicks,
                                          MainThreadLateness::kOwnStallTicks)
                 .problem,
             QString());
    QCOMPARE(MainThreadLateness::stallsIn(firings, inLoop(10), 0, MainThreadLateness::kOwnBlockTicks,
                                          MainThreadLateness::kOwnStallTicks)
                 .problem,
             QStringLiteral("the program held its main thread (no events ran) for 12.0 ticks from 6.0 ticks into the "
                            "measurement, the machine took 10.0 of them (10.0 of them woken late in the event loop), "
                            "the thread ran for 0.0"));
}

void TestGapJudgement::machineBusy_data()
{
    // Samples every 10 ms from 0 to 100 ms, taken on time (the watcher due
    // every 10 ms), on a machine of 2 processors with a quota of 2. What is
    // taken and what is only context, over the whole 100 ms and over its
    // first half. 10 ms is 0.6 ticks.
    // field: 0 running, 1 blocked, 2 run delay (ms, so far), 3 throttled (ms, so far), 4 watcher late (ms),
    // 5 watcher late with its own run delay (ms), 6 main thread on the disk (0/1), 7 run delay unknown (1),
    // 8 main thread on a lock, the other threads waiting for a processor (ms since the look before),
    // 9 main thread on a lock (0/1), the other threads running,
    // 10 main thread runnable (0/1) with no run delay counted, 11 main thread runnable (0/1) and running
    QTest::addColumn<int>("field");
    QTest::addColumn<QList<int>>("values"); // the field in each of the 11 samples
    QTest::addColumn<double>("took");       // in ticks, over 0-100 ms
    QTest::addColumn<double>("tookFirstHalf"); // over 0-50 ms
    QTest::addColumn<QString>("kinds");     // over 0-100 ms; empty: quiet
    QTest::addColumn<bool>("known");

    QTest::newRow("quiet") << 0 << QList<int>{0, 1, 2, 1, 0, 2, 2, 1, 0, 0, 1} << 0.0 << 0.0 << QString() << true;
    // Runnable tasks beyond the processors say nothing of the main thread.
    QTest::newRow("more runnable tasks than processors")
        << 0 << QList<int>{0, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2} << 0.0 << 0.0
        << "as context, excusing nothing: more runnable tasks than the machine's 2 processors for 3.0 ticks" << true;
    QTest::newRow("other tasks waiting for the disk")
        << 1 << QList<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0} << 0.0 << 0.0
        << "as context, excusing nothing: other tasks waiting for the disk for 1.2 ticks" << true;
    QTest::newRow("the main thread waiting for a processor early")
        << 2 << QList<int>{0, 0, 0, 20, 40, 40, 40, 40, 40, 40, 40} << 2.4 << 2.4
        << "the main thread runnable but waiting for a processor for 2.4 ticks" << true;
    // Taken only after the first half: none of it in it.
    QTest::newRow("the main thread waiting for a processor late")
        << 2 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 20, 40, 40} << 2.4 << 0.0
        << "the main thread runnable but waiting for a processor for 2.4 ticks" << true;
    // A 30 ms wait that ended between 50 and 60 ms may have lain wholly
    // before 50 ms.
    QTest::newRow("a long wait seen just after the half")
        << 2 << QList<int>{0, 0, 0, 0, 0, 0, 30, 30, 30, 30, 30} << 1.8 << 1.8
        << "the main thread runnable but waiting for a processor for 1.8 ticks" << true;
    QTest::newRow("the CPU quota throttled")
        << 3 << QList<int>{0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 30} << 0.0 << 0.0
        << "as context, excusing nothing: its CPU quota of 2 processors used up (throttled) for 1.8 ticks" << true;
    // Summed over the processors' queues: never more than the time itself.
    QTest::newRow("the CPU quota throttled on every queue")
        << 3 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 100} << 0.0 << 0.0
        << "as context, excusing nothing: its CPU quota of 2 processors used up (throttled) for 1.2 ticks" << true;
    // The watcher 8 ms late and not waiting for a processor: every thread
    // was held.
    QTest::newRow("the whole process stopped")
        << 4 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0} << 0.48 << 0.0
        << "the whole process stopped for 0.5 ticks" << true;
    QTest::newRow("the watcher waiting for a processor")
        << 5 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0} << 0.0 << 0.0 << QString() << true;
    QTest::newRow("the watcher woken a hair late") << 4 << QList<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 0.0
                                                   << 0.0 << QString() << true;
    QTest::newRow("the main thread waiting for the disk")
        << 6 << QList<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0} << 1.2 << 1.2
        << "the main thread waiting for the disk for 1.2 ticks" << true;
    // On a lock whose holder the machine kept waiting: no more than the
    // others waited, nor than the time between the looks.
    QTest::newRow("the main thread on a lock, the others waiting")
        << 8 << QList<int>{0, 0, 0, 0, 0, 0, 4, 20, 10, 0, 0} << 1.44 << 0.0
        << "the main thread waiting on a lock while other threads of the process waited for a processor for 1.4 "
           "ticks"
        << true;
    QTest::newRow("the main thread on a lock, the others running")
        << 9 << QList<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0} << 0.0 << 0.0 << QString() << true;
    // Seen runnable at three looks, 20 ms between the first and the last,
    // with no wait counted.
    QTest::newRow("the main thread seen runnable, not running")
        << 10 << QList<int>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0} << 1.2 << 1.2
        << "the main thread runnable but waiting for a processor for 1.2 ticks" << true;
    // Runnable at looks 20 ms apart, asleep at the one between: not taken.
    QTest::newRow("the main thread seen runnable, asleep between")
        << 10 << QList<int>{0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0} << 0.0 << 0.0 << QString() << true;
    // Runnable and running: its own work.
    QTest::newRow("the main thread seen runnable, running")
        << 11 << QList<int>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0} << 0.0 << 0.0 << QString() << true;
    QTest::newRow("the run delay unreadable") << 7 << QList<int>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0} << 0.0 << 0.0
                                              << QString() << false;
}

void TestGapJudgement::machineBusy()
{
    QFETCH(int, field);
    QFETCH(QList<int>, values);
    QFETCH(double, took);
    QFETCH(double, tookFirstHalf);
    QFETCH(QString, kinds);
    QFETCH(bool, known);
    QList<machineload::Sample> samples;
    qint64 ownRunDelay = 0;
    qint64 ran = 0;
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
        case 5:
            s.lateNs = v * kMs;
            ownRunDelay += v * kMs;
            break;
        case 6: s.mainOnDisk = v != 0; break;
        case 7: s.runDelayNs = v != 0 ? -1 : 0; break;
        case 8:
            s.mainOnLock = v != 0;
            s.othersWaitedNs = v * kMs;
            break;
        case 9:
            s.mainOnLock = v != 0;
            s.othersWaitedNs = 0;
            break;
        case 10: s.mainState = v != 0 ? 'R' : 'S'; break;
        case 11:
            s.mainState = v != 0 ? 'R' : 'S';
            ran += v * 10 * kMs;
            break;
        }
        s.ownRunDelayNs = ownRunDelay;
        s.ranNs = ran;
        samples << s;
    }
    const machineload::Busy busy = machineload::busyIn(samples, 0, 100 * kMs, 2, 2);
    QCOMPARE(busy.kinds, kinds);
    QCOMPARE(busy.known, known);
    QVERIFY2(std::abs(busy.tookTicks - took) < 1e-9, qPrintable(QString::number(busy.tookTicks)));
    const machineload::Busy half = machineload::busyIn(samples, 0, 50 * kMs, 2, 2);
    QVERIFY2(std::abs(half.tookTicks - tookFirstHalf) < 1e-9, qPrintable(QString::number(half.tookTicks)));
    // An interval the samples do not reach is not accounted for.
    QVERIFY(!machineload::busyIn(samples, 0, 101 * kMs, 2, 2).known);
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
    // An event loop's poll() waiting at most 4 ms for its next timer; a
    // blocking wait in poll() for 3 s, or for ever; another call.
    QVERIFY(machineload::inShortPoll("7 0x5566d1a048a0 0x2 0x4 0x0 0x0 0x0 0x7fffdefa65b0 0x7f92d6f1a26f\n", 5));
    QVERIFY(!machineload::inShortPoll("7 0x5566d1a048a0 0x1 0xbb8 0x0 0x0 0x0 0x7fffdefa65b0 0x7f92d6f1a26f\n", 5));
    QVERIFY(!machineload::inShortPoll("7 0x5566d1a048a0 0x1 0xffffffffffffffff 0x0 0x0 0x0 0x7f 0x7f\n", 5));
    QVERIFY(!machineload::inShortPoll("230 0x1 0x0 0x7ffd2b1c 0x0 0x0 0x0 0x7ffd 0x7f\n", 5));
    QVERIFY(!machineload::inShortPoll("running\n", 5));
    QCOMPARE(machineload::usableCpus(8, -1, 100000), 8);
    QCOMPARE(machineload::usableCpus(8, 200000, 100000), 2);
    QCOMPARE(machineload::usableCpus(8, 50000, 100000), 1);
    QCOMPARE(machineload::usableCpus(8, 150000, 100000), 2);
    QCOMPARE(machineload::usableCpus(2, 400000, 100000), 2);
    QCOMPARE(machineload::usableCpus(0, -1, 100000), 1);
}

namespace {
bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}
} // namespace

// One look through files the test writes, as the kernel's would read.
void TestGapJudgement::samplesFromKernelFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    machineload::KernelFiles files;
    files.procStat = (root + QStringLiteral("/stat")).toLocal8Bit();
    files.mainTask = (root + QStringLiteral("/main")).toLocal8Bit();
    files.ownTask = (root + QStringLiteral("/own")).toLocal8Bit();
    files.quotaCpuStat = (root + QStringLiteral("/cpu.stat")).toLocal8Bit();
    files.tasks = root.toLocal8Bit();
    QVERIFY(writeFile(root + "/stat", "cpu  1 2 3\nprocs_running 3\nprocs_blocked 2\n"));
    QVERIFY(writeFile(root + "/main/stat", "4242 (tst (x) y) D 1 2 3\n"));
    QVERIFY(writeFile(root + "/main/schedstat", "1000 7000000 12\n"));
    QVERIFY(writeFile(root + "/own/schedstat", "2000 3000000 40\n"));
    QVERIFY(writeFile(root + "/cpu.stat", "nr_periods 10\nnr_throttled 3\nthrottled_time 4500\n"));
    // Two other threads: one waited 2 ms more since the look before, one is
    // new (nothing to compare with yet).
    QVERIFY(writeFile(root + "/77/schedstat", "5 9000000 1\n"));
    QVERIFY(writeFile(root + "/78/schedstat", "5 4000000 1\n"));
    QMap<QByteArray, qint64> others{{"77", 7 * kMs}};

    machineload::Sample s = machineload::sampleOf(files, 50 * kMs, 46 * kMs, &others);
    QCOMPARE(s.ns, 50 * kMs);
    QCOMPARE(s.lateNs, 4 * kMs);
    // The watcher itself is one of the runnable tasks; the main thread is
    // the one on the disk.
    QCOMPARE(s.running, 2);
    QCOMPARE(s.blocked, 1);
    QVERIFY(s.mainOnDisk);
    QCOMPARE(s.mainState, 'D');
    QCOMPARE(s.runDelayNs, 7 * kMs);
    QCOMPARE(s.ranNs, qint64(1000));
    QCOMPARE(s.ownRunDelayNs, 3 * kMs);
    QCOMPARE(s.throttledNs, qint64(4500));
    QCOMPARE(s.othersWaitedNs, 2 * kMs);
    QCOMPARE(others, (QMap<QByteArray, qint64>{{"77", 9 * kMs}, {"78", 4 * kMs}}));
    QVERIFY(!s.mainOnLock);

    // Early, asleep on a lock, no quota, a thread's schedstat unreadable.
    QVERIFY(writeFile(root + "/main/stat", "4242 (tst) S 1 2 3\n"));
    QVERIFY(writeFile(root + "/main/wchan", "futex_do_wait"));
    QVERIFY(writeFile(root + "/main/syscall", "202 0x7f 0x80 0x0 0x0 0x0 0x0 0x7ffd 0x7f\n"));
    QVERIFY(QFile::remove(root + "/own/schedstat"));
    QVERIFY(writeFile(root + "/78/schedstat", "5 10000000 1\n"));
    files.quotaCpuStat.clear();
    s = machineload::sampleOf(files, 50 * kMs, 60 * kMs, &others);
    QCOMPARE(s.lateNs, qint64(0));
    QCOMPARE(s.blocked, 2);
    QVERIFY(!s.mainOnDisk);
    QVERIFY(s.mainOnLock);
    QVERIFY(!s.mainInLoop);
    QCOMPARE(s.othersWaitedNs, 6 * kMs);

    // Asleep in the event loop's wait.
    QVERIFY(writeFile(root + "/main/wchan", "poll_schedule_timeout.constprop.0"));
    QVERIFY(writeFile(root + "/main/syscall", "7 0x5566d1a048a0 0x2 0x3 0x0 0x0 0x0 0x7fff 0x7f\n"));
    s = machineload::sampleOf(files, 50 * kMs, 60 * kMs, &others);
    QVERIFY(!s.mainOnLock);
    QVERIFY(s.mainInLoop);
    QCOMPARE(s.runDelayNs, 7 * kMs);
    QCOMPARE(s.ownRunDelayNs, qint64(-1));
    QCOMPARE(s.throttledNs, qint64(-1));
}

void TestGapJudgement::quotaFromCgroupFiles_data()
{
    QTest::addColumn<QByteArray>("procCgroup");  // the process's /proc/<pid>/cgroup
    QTest::addColumn<QStringList>("files");      // path under the cgroup root, then its text, ...
    QTest::addColumn<int>("cpus");
    QTest::addColumn<QString>("cpuStat");        // under the root; empty: none

    QTest::newRow("no quota anywhere")
        << QByteArray("0::/user.slice/session-1.scope\n")
        << QStringList{"user.slice/session-1.scope/cpu.max", "max 100000\n"} << 0 << QString();
    QTest::newRow("cgroup 2, a quota of 1.5 processors")
        << QByteArray("0::/ci/job\n") << QStringList{"ci/job/cpu.max", "150000 100000\n"} << 2
        << QStringLiteral("/ci/job/cpu.stat");
    // The tightest quota on the way to the root binds.
    QTest::newRow("cgroup 2, a tighter quota above")
        << QByteArray("0::/ci/job\n")
        << QStringList{"ci/job/cpu.max", "400000 100000\n", "ci/cpu.max", "100000 100000\n"} << 1
        << QStringLiteral("/ci/cpu.stat");
    QTest::newRow("cgroup 2 under unified/")
        << QByteArray("1:cpu:/\n0::/ci\n") << QStringList{"unified/ci/cpu.max", "200000 100000\n"} << 2
        << QStringLiteral("/unified/ci/cpu.stat");
    QTest::newRow("cgroup 1, under the controllers' joint name")
        << QByteArray("4:memory:/x\n2:cpu,cpuacct:/ci/job\n")
        << QStringList{"cpu,cpuacct/ci/job/cpu.cfs_quota_us", "200000\n", "cpu,cpuacct/ci/job/cpu.cfs_period_us",
                       "100000\n"}
        << 2 << QStringLiteral("/cpu,cpuacct/ci/job/cpu.stat");
    QTest::newRow("cgroup 1, no quota (-1)")
        << QByteArray("1:cpu:/\n")
        << QStringList{"cpu/cpu.cfs_quota_us", "-1\n", "cpu/cpu.cfs_period_us", "100000\n"} << 0 << QString();
}

void TestGapJudgement::quotaFromCgroupFiles()
{
    QFETCH(QByteArray, procCgroup);
    QFETCH(QStringList, files);
    QFETCH(int, cpus);
    QFETCH(QString, cpuStat);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (qsizetype i = 0; i + 1 < files.size(); i += 2)
        QVERIFY(writeFile(dir.path() + QLatin1Char('/') + files[i], files[i + 1].toUtf8()));
    const machineload::Quota quota = machineload::quotaOf(procCgroup, dir.path().toLocal8Bit());
    QCOMPARE(quota.cpus, cpus);
    QCOMPARE(QString::fromLocal8Bit(quota.cpuStatPath), cpuStat.isEmpty() ? QString() : dir.path() + cpuStat);
}

KESTROW_TEST_MAIN(TestGapJudgement)
#include "tst_gapjudgement.moc"
