// How the real-time tests judge the gaps a link saw, stamped as the program
// made each write: lower bounds exact whatever the machine did; an upper
// bound met passes whatever the lateness; an overshoot, of a gap or of the
// whole write, is excused only by the main thread's lateness that was not
// the program's own, so the program's own stall fails at any load; and only
// a bound the kernel's account cannot decide is said not to be judged. A
// judge that passed a wrong wait, or failed a right one on a busy machine,
// would make every end-to-end write test worthless.
// Also the meters under it: which firings of the main thread's timer count
// for an interval, which of its stalls are the program's own, and what the
// watcher makes of the kernel's files, given as texts in memory (no disk).
#include "MachineLoad.h"
#include "MainThreadLateness.h"
#include "SequenceTables.h"

#include "framework/Ticks.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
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
    void workNotKnown_data();
    void workNotKnown();
    void firingsOfAnInterval_data();
    void firingsOfAnInterval();
    void ownStalls_data();
    void ownStalls();
    void latenessOfAGap_data();
    void latenessOfAGap();
    void ownTime_data();
    void ownTime();
    void timeNoLookSaw_data();
    void timeNoLookSaw();
    void calls_data();
    void calls();
    void kernelFiles();
};

namespace {
// The quiet lateness text of a gap: behind 0.1 ticks, all of it its own.
const QString kQuiet = QStringLiteral("the main thread behind its timers for 0.1 ticks, up to 0.1 at once, 0.1 of them "
                                      "its own");
const QString kNotOwn = QStringLiteral(" of its lateness that were not the program's own (");
} // namespace

void TestGapJudgement::judgement_data()
{
    QTest::addColumn<bool>("asked");                // a question came before the ten-tick gap
    QTest::addColumn<QList<double>>("ticks");      // when each write was made
    QTest::addColumn<QList<double>>("lateDuring"); // how long the main thread was behind its timers in the gap before each write
    QTest::addColumn<QList<double>>("ownDuring");  // how much of that was its own (-1: the account is missing)
    QTest::addColumn<QString>("problem");          // empty: the gaps are accepted
    QTest::addColumn<QStringList>("notJudged");

    // The USB adapter's rule: a gap may be 1.5 ticks longer than the
    // table's, the whole write 1.5 ticks (0.5 a gap) longer than the table's
    // 12 (10 + 1 + 1), and 6 more after a question.
    const QList<double> none = {0, 0, 0, 0};
    const QList<double> quiet = {0, 0.1, 0.1, 0.1};
    QTest::newRow("every gap as wanted") << false << QList<double>{0, 10, 11, 12} << quiet << quiet << QString()
                                         << QStringList();
    QTest::newRow("a gap short by a hair")
        << false << QList<double>{0, 10, 10.99, 12} << quiet << quiet
        << "write 2 (63): 0.99 ticks after the write before, expected 1 at least" << QStringList();
    QTest::newRow("a wait missing")
        << false << QList<double>{0, 10, 10, 11} << quiet << quiet
        << "write 2 (63): 0 ticks after the write before, expected 1 at least" << QStringList();
    // A late write makes the gap after it look short; the program's own
    // stamps cannot be late that way, so it is a fault.
    QTest::newRow("a byte late then one on time")
        << false << QList<double>{0, 11, 11.5, 12.5} << quiet << quiet
        << "write 2 (63): 0.5 ticks after the write before, expected 1 at least" << QStringList();
    // However busy the machine, a short gap is the program's fault.
    QTest::newRow("a short gap on a busy machine")
        << false << QList<double>{0, 9, 10, 11} << QList<double>{0, 30, 30, 30} << none
        << "write 1 (62): 9 ticks after the write before, expected 10 at least" << QStringList();
    // The link's own 1.5 ticks, and not a hair more, on a quiet machine.
    QTest::newRow("a gap at its bound") << false << QList<double>{0, 11.5, 12.5, 13.5} << quiet << quiet << QString()
                                        << QStringList();
    QTest::newRow("a gap too long on a quiet machine")
        << false << QList<double>{0, 12, 13, 14} << quiet << quiet
        << "the gap before write 1 (62): 12 ticks, expected at most 11.5 and the 0" + kNotOwn + kQuiet + ")"
        << QStringList();
    // After a question the window's dialogs add up to 6 ticks.
    QTest::newRow("a gap after a question at its bound")
        << true << QList<double>{0, 17.5, 18.5, 19.5} << quiet << quiet << QString() << QStringList();
    QTest::newRow("a gap after a question too long")
        << true << QList<double>{0, 18, 19, 20} << quiet << quiet
        << "the gap before write 1 (62): 18 ticks, expected at most 17.5 and the 0" + kNotOwn + kQuiet + ")"
        << QStringList();
    // The thread behind for 2 ticks, none of them its own.
    QTest::newRow("a gap over its bound, the lateness the machine's")
        << false << QList<double>{0, 13.5, 14.5, 15.5} << QList<double>{0, 2, 0, 0} << none << QString()
        << QStringList();
    // The same lateness, its own: the program's own stall.
    QTest::newRow("a gap over its bound, the lateness its own")
        << false << QList<double>{0, 13.5, 14.5, 15.5} << QList<double>{0, 2, 0, 0} << QList<double>{0, 2, 0, 0}
        << "the gap before write 1 (62): 13.5 ticks, expected at most 11.5 and the 0" + kNotOwn
               + "the main thread behind its timers for 2.0 ticks, up to 2.0 at once, 2.0 of them its own)"
        << QStringList();
    // Only lateness excuses: a thread on time has none to give.
    QTest::newRow("a gap over its bound, the thread on time")
        << false << QList<double>{0, 13.5, 14.5, 15.5} << QList<double>{0, 0.1, 0, 0} << none
        << "the gap before write 1 (62): 13.5 ticks, expected at most 11.5 and the 0.1" + kNotOwn
               + "the main thread behind its timers for 0.1 ticks, up to 0.1 at once, 0.0 of them its own)"
        << QStringList();
    QTest::newRow("a gap too long for what was not its own")
        << false << QList<double>{0, 17, 18, 19} << QList<double>{0, 5, 0.1, 0.1} << QList<double>{0, 2, 0, 0}
        << "the gap before write 1 (62): 17 ticks, expected at most 11.5 and the 3" + kNotOwn
               + "the main thread behind its timers for 5.0 ticks, up to 5.0 at once, 2.0 of them its own)"
        << QStringList();
    // A gap within its bound passes however late the thread was.
    QTest::newRow("a gap within its bound, the thread very late")
        << false << QList<double>{0, 11.5, 12.5, 13.5} << QList<double>{0, 40, 40, 40} << QList<double>{0, 40, 40, 40}
        << QString() << QStringList();
    // However much was the machine's, what is left is judged.
    QTest::newRow("a long gap, more than 100 ms of it the machine's")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, 1.5, 0, 0}
        << QString() << QStringList();
    QTest::newRow("a long gap, much but not all of it the machine's")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, 10, 0, 0}
        << "the gap before write 1 (62): 80 ticks, expected at most 11.5 and the 60" + kNotOwn
               + "the main thread behind its timers for 70.0 ticks, up to 70.0 at once, 10.0 of them its own)"
        << QStringList();
    QTest::newRow("a long gap, all of the lateness its own")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, 70, 0, 0}
        << "the gap before write 1 (62): 80 ticks, expected at most 11.5 and the 0" + kNotOwn
               + "the main thread behind its timers for 70.0 ticks, up to 70.0 at once, 70.0 of them its own)"
        << QStringList();
    // Only a missing account leaves a bound unjudged; the whole write's
    // account is missing with it.
    QTest::newRow("the kernel's account missing")
        << false << QList<double>{0, 80, 81, 82} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, -1, 0, 0}
        << QString()
        << QStringList{QStringLiteral("the gap before write 1 (62)"),
                       QStringLiteral("the whole write, from its first write to its last")};
    QTest::newRow("the account missing, then a gap too long")
        << false << QList<double>{0, 80, 81, 90} << QList<double>{0, 70, 0.1, 0.1} << QList<double>{0, -1, 0.1, 0.1}
        << "the gap before write 3 (64): 9 ticks, expected at most 2.5 and the 0" + kNotOwn + kQuiet + ")"
        << QStringList{QStringLiteral("the gap before write 1 (62)")};
    // Every gap within its own bound, but their small delays add up.
    QTest::newRow("the whole write too long")
        << false << QList<double>{0, 11.5, 14, 16.5} << quiet << quiet
        << "the whole write, from its first write to its last: 16.5 ticks, expected at most 13.5 and the 0" + kNotOwn
               + "the main thread behind its timers for 0.3 ticks, up to 0.1 at once, 0.3 of them its own)"
        << QStringList();
    QTest::newRow("the whole write long by what was the machine's")
        << false << QList<double>{0, 11.5, 14, 16.5} << QList<double>{0, 1, 1, 1} << none << QString()
        << QStringList();
    // The machine's share counts once, not once per gap.
    QTest::newRow("the whole write longer than what was the machine's")
        << false << QList<double>{0, 11.5, 14, 16.5} << QList<double>{0, 1, 1, 1} << QList<double>{0, 0, 0.5, 0.5}
        << "the whole write, from its first write to its last: 16.5 ticks, expected at most 13.5 and the 2" + kNotOwn
               + "the main thread behind its timers for 3.0 ticks, up to 1.0 at once, 1.0 of them its own)"
        << QStringList();
    QTest::newRow("a whole write after a question at its bound")
        << true << QList<double>{0, 15.5, 17.5, 19.5} << quiet << quiet << QString() << QStringList();
}

void TestGapJudgement::judgement()
{
    QFETCH(bool, asked);
    QFETCH(QList<double>, ticks);
    QFETCH(QList<double>, lateDuring);
    QFETCH(QList<double>, ownDuring);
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
                if (ownDuring[i] < 0) {
                    l.known = false;
                    l.missing = QStringLiteral("missing");
                }
                l.ownTicks += std::max(0.0, ownDuring[i]);
            }
        }
        if (!found)
            l.known = false;
        return l;
    };
    // Judged in every build (the sanitizer build's real-time tests leave
    // their upper bounds out; the judge itself is the same).
    const seqtables::Judgement j = seqtables::judge(seen, want, seqtables::kUsb, lateness, true);
    QCOMPARE(j.problem, problem);
    QCOMPARE(j.notJudged, notJudged);
    QCOMPARE(j.excuses.size(), notJudged.size());
}

void TestGapJudgement::workNotKnown_data()
{
    // A gap of `took` ticks against a bound of 11.5, the main thread behind
    // its timer for 10 ticks, `own` of them its own for certain and up to
    // `unsure` more not known to be its own or the machine's.
    QTest::addColumn<double>("took");
    QTest::addColumn<double>("own");
    QTest::addColumn<double>("unsure");
    QTest::addColumn<int>("verdict"); // seqtables::Upper::Verdict

    const int met = int(seqtables::Upper::Verdict::Met);
    const int notJudged = int(seqtables::Upper::Verdict::NotJudged);
    const int exceeded = int(seqtables::Upper::Verdict::Exceeded);
    // Within the bound and what was the machine's for certain (10 - 1 - 5).
    QTest::newRow("within, the unknown counted as its own") << 15.5 << 1.0 << 5.0 << met;
    // Over that, but within what may have been the machine's (10 - 1, and
    // the 2 ticks not behind).
    QTest::newRow("between: not judged") << 16.0 << 1.0 << 5.0 << notJudged;
    QTest::newRow("at the most that may have been the machine's") << 20.5 << 1.0 << 5.0 << notJudged;
    // Nothing unknown: the bound and all it was behind, less its own.
    QTest::newRow("nothing unknown, at its bound") << 20.5 << 1.0 << 0.0 << met;
    // 2 ticks the timer was not behind may have been the machine's too.
    QTest::newRow("within what was not behind") << 22.5 << 1.0 << 5.0 << notJudged;
    // Over even when all of the unknown, and the time not behind, is the
    // machine's.
    QTest::newRow("over what was not behind") << 23.0 << 1.0 << 5.0 << exceeded;
}

void TestGapJudgement::workNotKnown()
{
    QFETCH(double, took);
    QFETCH(double, own);
    QFETCH(double, unsure);
    QFETCH(int, verdict);
    seqtables::Lateness l;
    l.ticks = 10;
    l.worstTicks = 10;
    l.ownTicks = own;
    l.unsureTicks = unsure;
    l.unplacedTicks = unsure > 0 ? 2 : 0;
    l.unsure = QStringLiteral("the machine was short of memory");
    const seqtables::Upper u = seqtables::judgeUpper(took, 11.5, [&] { return l; }, true);
    QCOMPARE(int(u.verdict), verdict);
    seqtables::Judgement j;
    seqtables::judgeBound(j, QStringLiteral("the gap"), took, 11.5, [&] { return l; }, true);
    if (verdict == int(seqtables::Upper::Verdict::NotJudged))
        QVERIFY2(j.excuses.value(0).contains(QStringLiteral("and 2.0 while not behind, not known to be the machine's or "
                                                            "its own (the machine was short of memory)")),
                 qPrintable(j.excuses.value(0)));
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
                                                               << qint64(60) << qint64(10);
    QTest::newRow("one that was due during and fired after") << qint64(50) << qint64(120) << qint64(-1)
                                                              << qint64(20) << qint64(20);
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
    const QList<MainThreadLateness::Firing> now =
        MainThreadLateness::withOverdue(firings, overdueDueMs < 0 ? -1 : overdueDueMs * kMs, 800 * kMs);
    QCOMPARE(MainThreadLateness::worstBetween(now, fromMs * kMs, toMs * kMs), worstMs * kMs);
    QCOMPARE(MainThreadLateness::behindBetween(now, fromMs * kMs, toMs * kMs), behindMs * kMs);
}

void TestGapJudgement::ownStalls_data()
{
    // Firings (due, fired) in ms from the start; the spans (from, to) in ms
    // in which the thread slept in calls of its own, and those in which it
    // ran; whether other tasks waited for a processor, whether its account
    // was there, whether its work was known to be its own. A stall is the
    // program's own when in it the thread slept so for more than 25 ms (1.5
    // ticks), or ran for more than 50 ms (3 ticks), 200 ms (12 ticks) while
    // other tasks waited for a processor.
    QTest::addColumn<QList<qint64>>("firings"); // due, fired, due, fired, ...
    QTest::addColumn<QList<qint64>>("slept");   // from, to, ...
    QTest::addColumn<QList<qint64>>("ran");     // from, to, ...
    QTest::addColumn<bool>("contended");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("workKnown");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("notJudged");
    QTest::addColumn<QList<qint64>>("unseen"); // from, to, ...: time behind no look saw

    const QString held = QStringLiteral("the program held its main thread (no events ran) ");
    const QString looks = QStringLiteral("; the looks saw it nanosleep in hrtimer_nanosleep (its own) at 2 looks");
    const auto row = [](const char *name, const QList<qint64> &firings, const QList<qint64> &slept,
                        const QList<qint64> &ran, bool contended, const QString &problem, bool known = true,
                        bool workKnown = true, int notJudged = 0, const QList<qint64> &unseen = {}) {
        QTest::newRow(name) << firings << slept << ran << contended << known << workKnown << problem << notJudged
                            << unseen;
    };
    row("on time", {4, 5, 9, 9, 13, 14}, {}, {}, false, {});
    row("25 ms asleep of its own", {4, 29}, {4, 29}, {}, false, {});
    row("30 ms asleep of its own", {4, 34}, {4, 34}, {}, false,
        held + "for 1.8 ticks from 0.2 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
               "allowed) and ran for 0.0 (3 allowed)" + looks);
    row("200 ms late, none of it its own", {100, 300}, {}, {}, true, {});
    row("200 ms late, 20 of them asleep of its own", {100, 300}, {200, 220}, {}, false, {});
    row("200 ms late, 30 of them asleep of its own", {100, 300}, {200, 230}, {}, false,
        held + "for 12.0 ticks from 6.0 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
               "allowed) and ran for 0.0 (3 allowed)" + looks);
    // Its own sleeps before the stall, and after it: none of them in it.
    row("asleep of its own around a stall", {4, 5, 100, 300, 304, 305}, {0, 100, 300, 600}, {}, false, {});
    row("two stalls, one of them its own", {100, 300, 400, 460}, {400, 460}, {}, false,
        held + "for 3.6 ticks from 24.0 ticks into the measurement: it slept 3.6 ticks in calls of its own (1.5 "
               "allowed) and ran for 0.0 (3 allowed)" + looks);
    row("the account missing", {100, 300}, {100, 300}, {}, false, {}, false, true, 1);
    // Its own work without events: 50 ms of it on a quiet machine, 200 ms
    // while other tasks wait for a processor.
    row("50 ms of work", {100, 150}, {}, {100, 150}, false, {});
    row("60 ms of work on a quiet machine", {100, 160}, {}, {100, 160}, false,
        held + "for 3.6 ticks from 6.0 ticks into the measurement: it slept 0.0 ticks in calls of its own (1.5 "
               "allowed) and ran for 3.6 (3 allowed)");
    row("60 ms of work, other tasks waiting", {100, 160}, {}, {100, 160}, true, {});
    row("190 ms of work, other tasks waiting", {100, 290}, {}, {100, 290}, true, {});
    row("210 ms of work, other tasks waiting", {100, 310}, {}, {100, 310}, true,
        held + "for 12.6 ticks from 6.0 ticks into the measurement: it slept 0.0 ticks in calls of its own (1.5 "
               "allowed) and ran for 12.6 (12 allowed, other tasks waiting for a processor)");
    // While the machine is short of memory, work over its bound is not
    // judged; its own sleeps still are.
    row("60 ms of work, the machine short of memory", {100, 160}, {}, {100, 160}, false, {}, true, false, 1);
    row("40 ms of work, the machine short of memory", {100, 140}, {}, {100, 140}, false, {}, true, false, 0);
    row("30 ms asleep of its own, the machine short of memory", {4, 34}, {4, 34}, {}, false,
        held + "for 1.8 ticks from 0.2 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
               "allowed) and ran for 0.0 (3 allowed)" + looks,
        true, false);
    // Its sleeps over their bound fail the stall whatever its work was:
    // work over its bound and not known to be its own changes nothing.
    row("30 ms asleep of its own and 60 ms of work, the machine short of memory", {100, 190}, {100, 130}, {130, 190},
        false,
        held + "for 5.4 ticks from 6.0 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
               "allowed) and ran for 3.6 (3 allowed)" + looks,
        true, false);
    // Time no look saw (the watcher kept from a processor) may have been a
    // sleep of its own: not judged when it could make the stall its own,
    // never passed in silence; what the looks did see still fails.
    row("a freeze no look saw", {100, 500}, {}, {}, false, {}, true, true, 1, {100, 500});
    row("a freeze no look saw, with 20 ms of sleep seen", {100, 500}, {200, 220}, {}, false, {}, true, true, 1,
        {300, 310});
    row("a little time no look saw", {100, 300}, {200, 210}, {}, false, {}, true, true, 0, {250, 260});
    row("asleep of its own beyond its bound, and time no look saw", {100, 300}, {100, 130}, {}, false,
        held + "for 12.0 ticks from 6.0 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
               "allowed) and ran for 0.0 (3 allowed)" + looks,
        true, true, 0, {130, 300});
}

void TestGapJudgement::ownStalls()
{
    QFETCH(QList<qint64>, firings);
    QFETCH(QList<qint64>, slept);
    QFETCH(QList<qint64>, ran);
    QFETCH(bool, contended);
    QFETCH(bool, known);
    QFETCH(bool, workKnown);
    QFETCH(QString, problem);
    QFETCH(int, notJudged);
    QFETCH(QList<qint64>, unseen);
    QList<MainThreadLateness::Firing> list;
    for (qsizetype i = 0; i + 1 < firings.size(); i += 2)
        list.append({firings[i] * kMs, firings[i + 1] * kMs});
    const auto within = [](const QList<qint64> &spans, qint64 from, qint64 to) {
        qint64 ns = 0;
        for (qsizetype i = 0; i + 1 < spans.size(); i += 2)
            ns += std::max<qint64>(0, std::min(to, spans[i + 1] * kMs) - std::max(from, spans[i] * kMs));
        return double(ns) / framework::kNsPerTick;
    };
    const auto own = [&](qint64 from, qint64 to) {
        machineload::Own o;
        o.sleptTicks = within(slept, from, to);
        o.ranTicks = within(ran, from, to);
        o.contended = contended;
        o.known = known;
        o.workKnown = workKnown;
        o.unseenTicks = within(unseen, from, to);
        o.unseenLooksNs = o.unseenTicks > 0 ? 40 * kMs : 0;
        if (!known)
            o.missing = QStringLiteral("missing");
        if (o.sleptTicks > 0)
            o.seen = {{"nanosleep in hrtimer_nanosleep", "its own", 2}};
        return o;
    };
    const seqtables::Judgement j = MainThreadLateness::stallsIn(list, own, 0);
    QCOMPARE(j.problem, problem);
    QCOMPARE(j.notJudged.size(), notJudged);
    if (notJudged > 0 && !unseen.isEmpty())
        QVERIFY2(j.excuses.value(0).startsWith(QStringLiteral("the watcher's looks were up to 40.0 ms apart")),
                 qPrintable(j.excuses.value(0)));
}

void TestGapJudgement::latenessOfAGap_data()
{
    // What the kernel showed of the main thread while it was behind its
    // timer for 10 ticks in a gap of 14, and what of that the gap is
    // charged with: its sleeps and its work beyond 6 ticks (100 ms).
    QTest::addColumn<double>("ran");
    QTest::addColumn<double>("slept");
    QTest::addColumn<bool>("contended");
    QTest::addColumn<bool>("workKnown");
    QTest::addColumn<double>("own");
    QTest::addColumn<double>("unsure");
    QTest::addColumn<double>("unplaced");
    QTest::addColumn<double>("unseen"); // time behind no look saw

    QTest::newRow("work within its allowance, and sleep") << 6.0 << 3.0 << false << true << 3.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("work beyond its allowance, and sleep") << 8.0 << 3.0 << false << true << 5.0 << 0.0 << 0.0 << 0.0;
    // The larger allowance for work on a contended machine is a stall's,
    // never a gap's.
    QTest::newRow("work, other tasks waiting") << 11.0 << 0.0 << true << true << 5.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("more than it was behind") << 15.0 << 3.0 << false << true << 10.0 << 0.0 << 0.0 << 0.0;
    // Its work not known to be its own: only its sleeps are, for certain;
    // the 4 ticks its timer was not behind may have been the machine's.
    QTest::newRow("work not known") << 11.0 << 1.0 << false << false << 1.0 << 5.0 << 4.0 << 0.0;
    QTest::newRow("work not known, more than it was behind") << 18.0 << 1.0 << false << false << 1.0 << 9.0 << 4.0 << 0.0;
    // Time behind no look saw may have been a sleep of its own: not its own
    // for certain, not the machine's for certain either.
    QTest::newRow("time no look saw") << 2.0 << 1.0 << false << true << 1.0 << 5.0 << 0.0 << 5.0;
    QTest::newRow("time no look saw, more than is left") << 2.0 << 1.0 << false << true << 1.0 << 9.0 << 0.0 << 12.0;
}

void TestGapJudgement::latenessOfAGap()
{
    QFETCH(double, ran);
    QFETCH(double, slept);
    QFETCH(bool, contended);
    QFETCH(bool, workKnown);
    QFETCH(double, own);
    QFETCH(double, unsure);
    QFETCH(double, unplaced);
    QFETCH(double, unseen);
    machineload::Own o;
    o.ranTicks = ran;
    o.sleptTicks = slept;
    o.contended = contended;
    o.workKnown = workKnown;
    o.unseenTicks = unseen;
    o.unseenLooksNs = unseen > 0 ? 30 * kMs : 0;
    const seqtables::Lateness l = MainThreadLateness::latenessOf(o, 14, 10, 4);
    QCOMPARE(l.ownTicks, own);
    QCOMPARE(l.unsureTicks, unsure);
    QCOMPARE(l.unplacedTicks, unplaced);
    QCOMPARE(l.unsure.isEmpty(), workKnown && unseen == 0);
    if (unseen > 0)
        QVERIFY2(l.unsure.startsWith(QStringLiteral("the watcher's looks were up to 30.0 ms apart")), qPrintable(l.unsure));
}

namespace {
// The kernel's files of the rows below, as texts in memory: a unit test
// touches no disk.
class MemoryFiles final : public machineload::FileSource
{
public:
    QMap<QByteArray, QByteArray> files;
    QMap<QByteArray, QByteArray> links; // path: what it points to
    QSet<QByteArray> regular;           // the targets that are regular files
    // Called at each read of a file, before it is read (a thread that runs
    // while the look reads).
    std::function<void(const QByteArray &path)> reading;

    QByteArray read(const QByteArray &path) const override
    {
        if (reading)
            reading(path);
        return files.value(path);
    }
    QByteArray linkTarget(const QByteArray &path) const override { return links.value(path); }
    bool isRegularFile(const QByteArray &path) const override { return regular.contains(links.value(path, path)); }
    QList<QByteArray> entries(const QByteArray &folder) const override
    {
        QList<QByteArray> out;
        const QByteArray prefix = folder + '/';
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it.key().startsWith(prefix))
                continue;
            const QByteArray name = it.key().mid(prefix.size()).split('/').constFirst();
            if (!out.contains(name))
                out << name;
        }
        return out;
    }
};

// The system calls of the rows below as /proc/<pid>/task/<tid>/syscall
// shows them: the call's number on this machine (from its own headers, so
// the rows mean the same calls on every architecture), then its arguments.
QByteArray callLine(long nr, const QByteArray &args)
{
    return QByteArray::number(qlonglong(nr)) + ' ' + args;
}
#ifdef SYS_poll
constexpr long kPollNr = SYS_poll;
constexpr char kPollName[] = "poll";
#else
constexpr long kPollNr = SYS_ppoll; // poll is ppoll where the kernel has no poll (arm64)
constexpr char kPollName[] = "ppoll";
#endif
const QByteArray kNanosleep = callLine(SYS_nanosleep, "0x7ffd2b1c 0x0 0x0 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kNanosleepElsewhere = callLine(SYS_nanosleep, "0x7ffd2c40 0x0 0x0 0x0 0x0 0x0 0x7ffd2c00 0x7f92d6e");
const QByteArray kPoll5 = callLine(kPollNr, "0x0 0x0 0x5 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kFutex = callLine(SYS_futex, "0x5566d1a0 0x80 0x2 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kNoCall = "-1 0x7ffd2b00 0x5566d1a0";
const QByteArray kReadFile = callLine(SYS_read, "0x8 0x5566d1a0 0x21 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kReadTerminal = callLine(SYS_read, "0x6 0x5566d1a0 0x21 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kReadPipe = callLine(SYS_read, "0xa 0x5566d1a0 0x21 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kReadLockNamedFifo = callLine(SYS_read, "0xc 0x5566d1a0 0x21 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
const QByteArray kOpenat = callLine(SYS_openat, "0xffffff9c 0x5566 0x80000 0x0 0x0 0x0 0x7ffd 0x7f");
const QByteArray kUnknown = "999 0x0 0x0 0x0 0x0 0x0 0x0 0x7ffd 0x7f"; // no call has this number
const QByteArray kEpollPwait2 = callLine(SYS_epoll_pwait2, "0x9 0x7ffd2b00 0x1 0x7ffd2c00 0x0 0x8 0x7ffd 0x7f");
const QByteArray kFtruncateLog = callLine(SYS_ftruncate, "0x8 0x1000 0x0 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
QByteArray writeTo(int fd)
{
    return callLine(SYS_write, "0x" + QByteArray::number(fd, 16) + " 0x5566d1a0 0x1 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
}
QByteArray pwriteTo(int fd)
{
    return callLine(SYS_pwrite64, "0x" + QByteArray::number(fd, 16) + " 0x5566d1a0 0x100000 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
}
QByteArray fdatasyncOf(int fd)
{
    return callLine(SYS_fdatasync, "0x" + QByteArray::number(fd, 16) + " 0x0 0x0 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e");
}

// One look at the main thread as the kernel's files show it, the figures
// so far.
struct Look
{
    char state = 'S';
    double ranMs = 0;   // its time on a processor
    double delayMs = 0; // its wait for a processor
    int slices = 1;     // how often it got a processor
    QByteArray syscall = kNanosleep;
    bool loopWait = false; // marked as in its event loop's wait
    bool opening = false;  // a serial port is opening
    // The counters behind the two marks where a row sets them itself
    // (each entry and exit counts: odd while in it).
    unsigned loopMark = 0;
    unsigned openMark = 0;
    // It ran between each two reads of its schedstat as the look read its
    // files (waking every few µs).
    bool racing = false;
    // Another thread of the process: its state, wait for a processor, time
    // on one, the call it sleeps in (in state D), or gone.
    char otherState = 'S';
    double otherDelayMs = 0;
    double otherRanMs = 0;
    QByteArray otherSyscall = kFutex;
    bool otherGone = false;
    int runnable = 2; // runnable tasks on the machine, the watcher and the process's own among them
    int childRunnable = 0; // runnable threads of a process the main thread started (among `runnable`)
    int groupThrottles = -1; // how often its CPU cgroup's quota throttled it so far (-1: no quota)
    // Its time in the kernel, its page faults that read a page in, and how
    // long some task on the machine, and every task at once, waited for
    // memory (-1: the file does not give it).
    double kernelMs = -1;
    int majorFaults = 0;
    int minorFaults = 7;
    double memoryStallMs = -1;
    double memoryFullMs = 0;
    // Direct reclaim on the machine so far (allocstall_*, pgscan_direct;
    // -1: not read).
    int directReclaim = -1;
    double lateMs = 0;         // the watcher took the look this late
    double tookMs = 0;         // the look itself took this long
    double lookRanMs = 0;      // the watcher ran this long while it read it
    double watcherDelayMs = 0; // the watcher's own wait for a processor
};

// Eleven looks `everyMs` apart, each made by `look(i)`.
QList<Look> looks(const std::function<Look(int i)> &look)
{
    QList<Look> out;
    for (int i = 0; i < 11; ++i)
        out << look(i);
    return out;
}
QList<Look> same(const Look &look)
{
    return looks([&](int) { return look; });
}
} // namespace

Q_DECLARE_METATYPE(QList<Look>)

void TestGapJudgement::ownTime_data()
{
    // Eleven looks, `everyMs` apart; what of that time was the program's
    // own while the thread was behind its timer (in the intervals given).
    QTest::addColumn<QList<Look>>("looks");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<QList<qint64>>("behind"); // from, to, ... in ms
    QTest::addColumn<double>("sleptMs");
    QTest::addColumn<double>("ranMs");
    QTest::addColumn<bool>("contended");
    QTest::addColumn<bool>("workKnown");

    const QList<qint64> all = {0, 100};
    const auto row = [&](const char *name, const QList<Look> &l, double sleptMs, double ranMs = 0,
                         bool contended = false, bool workKnown = true) {
        QTest::newRow(name) << l << 10 << all << sleptMs << ranMs << contended << workKnown;
    };
    row("asleep in nanosleep throughout", same({}), 100);
    QTest::newRow("asleep in nanosleep, the thread not behind")
        << same({}) << 10 << QList<qint64>{} << 0.0 << 0.0 << false << true;
    QTest::newRow("asleep in nanosleep, behind for part of it")
        << same({}) << 10 << QList<qint64>{25, 65} << 40.0 << 0.0 << false << true;
    // Two looks that did not see the same call: nothing between them is
    // known to be a sleep of its own.
    row("another call at the next look", looks([](int i) { return Look{.syscall = i < 5 ? kNanosleep : kNanosleepElsewhere}; }), 90);
    // It ran between the looks at 40 and 50 ms, where its timer fired (it
    // was not behind throughout): nothing between them is its own sleep.
    QTest::newRow("a run between two looks at the same call")
        << looks([](int i) { return Look{.slices = i < 5 ? 1 : 2}; }) << 10 << QList<qint64>{0, 45, 46, 100} << 90.0
        << 0.0 << false << true;
    // Waking every few ms and waiting again (0.1 ms of work each time)
    // while the timer stays overdue: its event loop would have run the
    // timer. With looks 2 ms apart all of it is seen; 10 ms apart, no more
    // than 4 ms between two looks, and what the watcher waited for a
    // processor.
    // Two wake-ups between two looks 10 ms apart, as 5 ms waits give.
    const auto shortWaits = [](int i) { return Look{.ranMs = i * 0.1, .slices = 2 * i + 1, .syscall = kPoll5}; };
    QTest::newRow("short waits of its own while behind, looks 2 ms apart")
        << looks(shortWaits) << 2 << QList<qint64>{0, 20} << 19.0 << 1.0 << false << true;
    row("short waits of its own while behind, looks 10 ms apart", looks(shortWaits), 40, 1);
    // One wake-up between two looks: it slept in the first look's call
    // until it ran, and in the second's after, and nowhere else.
    row("short waits of its own, one wake-up between looks 10 ms apart",
        looks([](int i) { return Look{.ranMs = i * 0.1, .slices = i + 1, .syscall = kPoll5}; }), 99, 1);
    row("a page read in at two looks, one wake-up between", looks([](int i) {
            return Look{.state = 'D', .ranMs = i * 0.1, .slices = i + 1, .syscall = kNoCall};
        }), 0, 1);
    // The looks 10 ms apart because the watcher waited 6 ms for a
    // processor before each: all of it seen.
    row("short waits of its own while behind, the watcher waiting between looks", looks([&](int i) {
            Look l = shortWaits(i);
            l.watcherDelayMs = i * 6.0;
            return l;
        }), 99, 1);
    // Each look as late as the watcher waited for a processor before it:
    // no stop.
    row("short waits of its own, the watcher as late as it waited", looks([&](int i) {
            Look l = shortWaits(i);
            l.watcherDelayMs = i * 6.0;
            l.lateMs = i > 0 ? 6 : 0;
            return l;
        }), 99, 1);
    // The same while the timer fired every 10 ms: the thread was behind
    // 4 ms each time, and had run meanwhile.
    QTest::newRow("short waits of its own, not behind between looks")
        << looks(shortWaits) << 10
        << QList<qint64>{0, 4, 10, 14, 20, 24, 30, 34, 40, 44, 50, 54, 60, 64, 70, 74, 80, 84, 90, 94} << 0.0 << 0.4
        << false << true;
    // The watcher's look at 50 ms came 8 ms late while its own wait for a
    // processor did not grow: the whole process was stopped.
    row("short waits of its own, a stop before a look", looks([&](int i) {
            Look l = shortWaits(i);
            l.lateMs = i == 5 ? 8 : 0;
            return l;
        }), 37.9, 1);
    // Each look took 5 ms to read (a process of many threads), and the next
    // one came at once, 5 ms after it was due: the watcher's own slowness,
    // no stop.
    QTest::newRow("a look's own length")
        << looks([](int i) { return Look{.lateMs = i > 0 ? 5.0 : 0.0, .tookMs = 5, .lookRanMs = 5}; }) << 5
        << QList<qint64>{0, 50} << 50.0 << 0.0 << false << true;
    // Short waits of its own between looks that lie 6 ms apart because
    // each took 6 ms to read: the reading counts as the watcher's wait
    // does, and the 5.9 ms between two looks that it did not run are its
    // own.
    QTest::newRow("short waits of its own, each look 6 ms long to read")
        << looks([&](int i) {
               Look l = shortWaits(i);
               l.lateMs = i > 0 ? 4 : 0;
               l.tookMs = 6;
               l.lookRanMs = 6;
               return l;
           })
        << 6 << QList<qint64>{0, 60} << 59.0 << 1.0 << false << true;
    // The same 5 ms, of which the watcher ran 0.2: stopped in the middle of
    // each look.
    QTest::newRow("a stop during each look")
        << looks([](int i) { return Look{.lateMs = i > 0 ? 5.0 : 0.0, .tookMs = 5, .lookRanMs = 0.2}; }) << 5
        << QList<qint64>{0, 50} << 2.0 << 0.0 << false << true;
    // Woken every few µs, it ran between the reads of every look: each
    // look keeps the call the thread was back in, and the looks 2 ms apart
    // see all of the time.
    QTest::newRow("short waits of its own, every look losing its race")
        << looks([&](int i) {
               Look l = shortWaits(i);
               l.racing = true;
               return l;
           })
        << 2 << QList<qint64>{0, 20} << 19.0 << 1.0 << false << true;
    // Runnable at one look (a quota's throttling shows no wait until the
    // thread runs), asleep in a call of its own at the next: nothing shows
    // that it kept waking from waits of its own.
    row("runnable, then asleep of its own, by turns", looks([](int i) {
            return i % 2 ? Look{.ranMs = i * 0.1, .slices = i + 1}
                         : Look{.state = 'R', .ranMs = i * 0.1, .slices = i + 1, .syscall = "running"};
        }), 0, 1);
    row("its event loop's wait", same({.syscall = kPoll5, .loopWait = true}), 0);
    // The mark counts every entry and exit: out of the wait again after
    // its first one (2), a poll is its own; in its second (3), the loop's.
    row("a poll of its own after its event loop's first wait", same({.syscall = kPoll5, .loopMark = 2}), 100);
    row("its event loop's second wait", same({.syscall = kPoll5, .loopMark = 3}), 0);
    row("its event loop woken late, again and again",
        looks([](int i) { return Look{.ranMs = i * 0.1, .slices = i + 1, .syscall = kPoll5, .loopWait = true}; }), 0, 1);
    // Calls not known not to wait are its own.
    row("a call the account does not know", same({.syscall = kUnknown}), 100);
    row("epoll_pwait2", same({.syscall = kEpollPwait2}), 100);
    row("a write to a non-blocking port", same({.syscall = writeTo(5)}), 0);
    row("a blocking write", same({.syscall = writeTo(6)}), 100);
    // The lock file's disk work is the port's only while the port opens,
    // whatever a file is called.
    row("the port's lock file synced as it opens", same({.state = 'D', .syscall = fdatasyncOf(7), .opening = true}), 0);
    row("the port's lock file synced, no port opening", same({.state = 'D', .syscall = fdatasyncOf(7)}), 100);
    row("the port's lock file synced after a port opened", same({.state = 'D', .syscall = fdatasyncOf(7), .openMark = 2}),
        100);
    row("the port's lock file synced as a second port opens",
        same({.state = 'D', .syscall = fdatasyncOf(7), .openMark = 3}), 0);
    row("a FIFO named like a lock file, read", same({.syscall = kReadLockNamedFifo}), 100);
    row("a file of its own synced", same({.state = 'D', .syscall = fdatasyncOf(8)}), 100);
    // Waiting for a page: the machine's in state D; in state S (a FUSE
    // file, a userfaultfd handler) it waits by design.
    row("a page read in", same({.state = 'D', .syscall = kNoCall}), 0);
    row("a fault asleep in state S", same({.syscall = kNoCall}), 100);
    row("a file read", same({.state = 'D', .syscall = kReadFile}), 0);
    row("a file read asleep in state S", same({.syscall = kReadFile}), 100);
    row("a blocking read of a terminal", same({.syscall = kReadTerminal}), 100);
    row("a blocking read of a pipe", same({.syscall = kReadPipe}), 100);
    // As a port opens, only the disk work on its lock file is the port's.
    row("a blocking read of a terminal as the port opens", same({.syscall = kReadTerminal, .opening = true}), 100);
    row("a poll as the port opens", same({.syscall = kPoll5, .opening = true}), 100);
    row("a file opened on the disk as the port opens", same({.state = 'D', .syscall = kOpenat, .opening = true}), 0);
    row("a FIFO opened, waiting for its other end", same({.syscall = kOpenat}), 100);
    // A file call in state D waits on a kernel lock: the machine's, unless
    // a thread of its own is in a call on the same file.
    row("a file cut short on the disk", same({.state = 'D', .syscall = kFtruncateLog, .otherState = 'S'}), 0);
    row("a file cut short while a thread of its own writes it",
        same({.state = 'D', .syscall = kFtruncateLog, .otherState = 'D', .otherSyscall = pwriteTo(8)}), 100);
    row("a file cut short while a thread of its own writes another",
        same({.state = 'D', .syscall = kFtruncateLog, .otherState = 'D', .otherSyscall = pwriteTo(11)}), 0);
    // A thread of its own running (its call then unseen) may hold the
    // file's lock; one kept from running holds nothing new. (At the first
    // look nothing shows it ran yet.)
    row("a file cut short while a thread of its own runs", looks([](int i) {
            return Look{.state = 'D', .syscall = kFtruncateLog, .otherState = 'R', .otherRanMs = i * 9.0, .runnable = 3};
        }), 90);
    row("a file cut short, a thread of its own runnable but not running",
        same({.state = 'D', .syscall = kFtruncateLog, .otherState = 'R', .runnable = 3}), 0);
    // A terminal's lock is not a file a thread of its own writes: the
    // simulator's reader, say, running beside a write to the port.
    row("a write to the port on its lock while a thread of its own runs", looks([](int i) {
            return Look{.state = 'D', .syscall = writeTo(5), .otherState = 'R', .otherRanMs = i * 9.0, .runnable = 3};
        }), 0);
    row("a lock of its own, the other threads running", same({.syscall = kFutex}), 100);
    row("a lock of its own, its holder waiting for a processor",
        looks([](int i) { return Look{.syscall = kFutex, .otherDelayMs = i * 4.0}; }), 60);
    // Kept from running by its own busy threads, not by tasks outside the
    // process: its own (a pool of its own threads excuses nothing). The
    // quota's throttling holds every thread of the group: the machine's.
    row("a lock of its own, its holder waiting for a processor, nothing outside running",
        looks([](int i) { return Look{.syscall = kFutex, .otherDelayMs = i * 4.0, .runnable = 1}; }), 100);
    // Its child processes are its own too: two of their threads runnable
    // leave nothing outside.
    row("a lock of its own, its holder waiting for a processor, only its own child process running", looks([](int i) {
            return Look{.syscall = kFutex, .otherDelayMs = i * 4.0, .runnable = 3, .childRunnable = 2};
        }), 100);
    row("a lock of its own, its holder waiting for a processor, the quota throttling the group", looks([](int i) {
            return Look{.syscall = kFutex, .otherDelayMs = i * 4.0, .runnable = 1, .groupThrottles = i};
        }), 60);
    // The watcher, a thread of the process too, may hold a lock (the
    // allocator's as the main thread forks).
    row("a lock of its own, the watcher waiting for a processor",
        looks([](int i) { return Look{.syscall = kFutex, .watcherDelayMs = i * 4.0}; }), 60);
    // The holder's wait shows only once it runs again, to let the lock go:
    // 60 ms of it at the look after the main thread's wait ended.
    row("a lock of its own, its holder's wait seen after it", looks([](int i) {
            return i < 10 ? Look{.syscall = kFutex}
                          : Look{.state = 'R', .ranMs = 0.1, .slices = 2, .syscall = "running", .otherDelayMs = 60};
        }), 30, 0.1);
    // The same wait ended with no thread held: all of it its own.
    row("a lock of its own ended, no thread held", looks([](int i) {
            return i < 10 ? Look{.syscall = kFutex} : Look{.state = 'R', .ranMs = 0.1, .slices = 2, .syscall = "running"};
        }), 90, 0.1);
    // Another thread runnable at every look, and never running (its time
    // on a processor stays the same): kept from running though its counter
    // shows no wait (it ends before it shows one).
    row("a lock of its own, another thread runnable but not running",
        same({.syscall = kFutex, .otherState = 'R', .runnable = 3}), 0);
    row("a lock of its own, its holder reading a page in",
        same({.syscall = kFutex, .otherState = 'D', .otherSyscall = kNoCall}), 0);
    row("a lock of its own, its holder syncing a file of the program's",
        same({.syscall = kFutex, .otherState = 'D', .otherSyscall = fdatasyncOf(8)}), 100);
    // The other thread ended between the looks at 40 and 50 ms: on a
    // crowded machine it may have held the lock and been kept from running,
    // unseen; on an idle one nothing kept it.
    row("a lock of its own, a thread gone between two looks, the machine crowded",
        looks([](int i) { return Look{.syscall = kFutex, .otherGone = i >= 5, .runnable = 4}; }), 90, 0, true);
    row("a lock of its own, a thread gone between two looks, the machine idle",
        looks([](int i) { return Look{.syscall = kFutex, .otherGone = i >= 5}; }), 100);
    // Short waits on a lock of its own, running between them while its
    // timer stays overdue, no other thread kept from running: charged as
    // its short waits in calls are (no more than 4 ms between two looks).
    const auto shortLockWaits = [](int i) { return Look{.ranMs = i * 0.1, .slices = 2 * i + 1, .syscall = kFutex}; };
    row("short waits on a lock of its own", looks(shortLockWaits), 40, 1);
    // A thread that came or went excuses nothing on an idle machine.
    row("short waits on a lock of its own, a thread gone, the machine idle", looks([&](int i) {
            Look l = shortLockWaits(i);
            l.otherGone = i >= 5;
            return l;
        }), 40, 1);
    // Another thread of its own waiting 8 ms for a processor between each
    // two looks: kept waiting by its own threads when nothing outside the
    // process runs (charged as before), by the task outside beside it
    // otherwise (8 ms of the 9.9 between two looks are not its own).
    row("short waits on a lock of its own, another thread waiting for a processor, nothing outside running",
        looks([&](int i) {
            Look l = shortLockWaits(i);
            l.otherDelayMs = i * 8.0;
            l.runnable = 1;
            return l;
        }), 40, 1);
    row("short waits on a lock of its own, another thread waiting for a processor beside a task outside",
        looks([&](int i) {
            Look l = shortLockWaits(i);
            l.otherDelayMs = i * 8.0;
            return l;
        }), 19, 1);
    row("runnable, waiting for a processor", looks([](int i) {
            return Look{.state = 'R', .ranMs = i * 2.0, .delayMs = i * 8.0, .slices = i + 1, .syscall = "running",
                        .runnable = 3};
        }), 0, 20, true);
    // Its own work: waiting for a processor a quarter as long while tasks
    // outside the process are runnable, or those crowding the machine at
    // half the looks, is work on a contended machine.
    const auto working = [](double ranPerLook, double waitedPerLook, int runnable, int runnableFrom,
                            char otherState = 'S') {
        return looks([=](int i) {
            return Look{.state = 'R', .ranMs = i * ranPerLook, .delayMs = i * waitedPerLook, .slices = i + 1,
                        .syscall = "running", .otherState = otherState, .runnable = i >= runnableFrom ? runnable : 2};
        });
    };
    row("work on a quiet machine", working(9.9, 0.1, 2, 11), 0, 99);
    row("work, waiting a quarter as long", working(8, 2, 3, 0), 0, 80, true);
    row("work, waiting a quarter as long, only its own threads runnable", working(8, 2, 3, 0, 'R'), 0, 80);
    row("work, waiting less", working(8.5, 1.5, 3, 0), 0, 85);
    row("work, the machine crowded at half the looks", working(9.9, 0.1, 4, 6), 0, 99, true);
    row("work, the machine crowded at fewer", working(9.9, 0.1, 4, 7), 0, 99);
    row("work, the machine crowded by its own threads", working(9.9, 0.1, 4, 0, 'R'), 0, 99);
    // The processes it started are its own, not tasks outside it.
    row("work, the machine crowded by its own child process", looks([](int i) {
            return Look{.state = 'R', .ranMs = i * 9.9, .delayMs = i * 0.1, .slices = i + 1, .syscall = "running",
                        .runnable = 4, .childRunnable = 2};
        }), 0, 99);
    // Time in the kernel while some task waited for memory: reclaiming
    // memory for the machine, no longer than that wait. What of the rest
    // was its own work is not known only while the main thread itself was
    // short of memory: it read pages in while some task waited for memory
    // a tenth of the time or more, or every task waited at once.
    const auto reclaiming = [](double kernelPerLook, double memoryStallPerLook, int faultsPerLook = 0,
                               double fullPerLook = 0) {
        return looks([=](int i) {
            return Look{.state = 'R', .ranMs = i * 9.9, .delayMs = i * 0.1, .slices = i + 1, .syscall = "running",
                        .kernelMs = i * kernelPerLook, .majorFaults = i * faultsPerLook,
                        .memoryStallMs = i * memoryStallPerLook, .memoryFullMs = i * fullPerLook};
        });
    };
    row("in the kernel while the machine waits for memory", reclaiming(8, 10), 0, 19);
    row("in the kernel while the machine waits for memory, reading pages in", reclaiming(8, 10, 1), 0, 19, false, false);
    row("in the kernel, the machine waiting for memory less long, reading pages in", reclaiming(8, 3, 1), 0, 69, false,
        false);
    row("in the kernel, the machine waiting for memory now and then, reading pages in", reclaiming(8, 0.5, 1), 0, 94);
    row("in the kernel, no task waiting for memory", reclaiming(8, 0), 0, 99);
    row("its own work while the machine waits for memory", reclaiming(0, 10), 0, 99);
    row("its own work while every task waits for memory", reclaiming(0, 10, 0, 2), 0, 99, false, false);
    // Faults of its own while tasks on the machine reclaim memory in their
    // own names: any of them may have reclaimed in its name (its work is
    // not known). The machine's reclaim alone, or its faults alone, leave
    // it known.
    const auto faulting = [](int faultsPerLook, int reclaimPerLook) {
        return looks([=](int i) {
            return Look{.state = 'R', .ranMs = i * 9.9, .delayMs = i * 0.1, .slices = i + 1, .syscall = "running",
                        .kernelMs = 0, .minorFaults = i * faultsPerLook, .directReclaim = i * reclaimPerLook};
        });
    };
    row("its own work, faulting while tasks reclaim memory themselves", faulting(5, 3), 0, 99, false, false);
    row("its own work, faulting, no task reclaiming memory itself", faulting(5, 0), 0, 99);
    row("its own work while tasks reclaim memory themselves, no fault of its own", faulting(0, 3), 0, 99);
    row("its own work, waiting for a page while the machine waits for memory", looks([](int i) {
            return Look{.state = i % 2 ? 'D' : 'R', .ranMs = i * 9.0, .delayMs = i * 0.1, .slices = i + 1,
                        .syscall = i % 2 ? kNoCall : QByteArray("running"), .kernelMs = 0, .memoryStallMs = i * 2.0};
        }), 0, 90, false, false);
}

// Looks as the kernel's files show them, read by the watcher's reader, and
// what the account makes of them.
void TestGapJudgement::ownTime()
{
    QFETCH(QList<Look>, looks);
    QFETCH(int, everyMs);
    QFETCH(QList<qint64>, behind);
    QFETCH(double, sleptMs);
    QFETCH(double, ranMs);
    QFETCH(bool, contended);
    QFETCH(bool, workKnown);
    MemoryFiles kernel;
    machineload::KernelFiles files;
    files.source = &kernel;
    files.loadavg = "/k/loadavg";
    files.memoryPressure = "/k/pressure";
    files.vmstat = "/k/vmstat";
    files.tasks = "/k/task";
    files.mainTask = files.tasks + "/100";
    files.ownTask = files.tasks + "/101";
    files.fds = "/k/fd";
    files.fdinfo = "/k/fdinfo";
    files.processes = "/k/proc";
    files.cpuStat = "/k/cpu.stat";
    // 5: the port, non-blocking; 6: a terminal opened blocking; 7: the
    // port's lock file; 8: a file of the program's own; 10: a pipe; 11:
    // another file of its own; 12: a FIFO named like a lock file.
    const QList<std::pair<int, QByteArray>> fds = {{5, "/dev/pts/9"},          {6, "/dev/pts/9"},
                                                   {7, "/var/lock/LCK..pts_9"}, {8, "/k/kestrow.log"},
                                                   {10, "pipe:[4711]"},         {11, "/k/other.dat"},
                                                   {12, "/tmp/LCK..probe"}};
    kernel.regular = {"/var/lock/LCK..pts_9", "/k/kestrow.log", "/k/other.dat"};
    for (const auto &[fd, target] : fds) {
        kernel.links.insert(files.fds + '/' + QByteArray::number(fd), target);
        kernel.files.insert(files.fdinfo + '/' + QByteArray::number(fd),
                            fd == 5 ? "pos:\t0\nflags:\t0104002\nmnt_id:\t25\n" : "pos:\t0\nflags:\t0100002\n");
    }
    std::atomic<unsigned> mark{0};
    std::atomic<unsigned> opening{0};
    machineload::Others others;
    QList<machineload::Sample> samples;
    for (qsizetype i = 0; i < looks.size(); ++i) {
        const Look &l = looks[i];
        // Its page faults and time in the kernel (in clock ticks) among
        // the fields after its state.
        const QByteArray stat = l.kernelMs < 0
            ? QByteArray(" 1 2 3")
            : " 1 2 3 4 5 6 " + QByteArray::number(l.minorFaults) + " 8 " + QByteArray::number(l.majorFaults) + " 10 0 "
                + QByteArray::number(qint64(l.kernelMs) * ::sysconf(_SC_CLK_TCK) / 1000);
        kernel.files.insert(files.mainTask + "/stat", "100 (tst (x) y) " + QByteArray(1, l.state) + stat + '\n');
        if (l.memoryStallMs >= 0)
            kernel.files.insert(files.memoryPressure, "some avg10=0.00 avg60=0.00 avg300=0.00 total="
                                                          + QByteArray::number(qint64(l.memoryStallMs * 1000))
                                                          + "\nfull avg10=0.00 avg60=0.00 avg300=0.00 total="
                                                          + QByteArray::number(qint64(l.memoryFullMs * 1000)) + '\n');
        const auto schedstat = [&](int slices) {
            return QByteArray::number(qint64(l.ranMs * kMs)) + ' ' + QByteArray::number(qint64(l.delayMs * kMs)) + ' '
                + QByteArray::number(slices) + '\n';
        };
        kernel.files.insert(files.mainTask + "/schedstat", schedstat(l.slices));
        // Racing: each read of its schedstat finds it has run once more.
        // The watcher's own schedstat, read as the look begins and ends,
        // shows it ran lookRanMs in between.
        int reads = 0;
        const QByteArray watcher = "1000 " + QByteArray::number(qint64(l.watcherDelayMs * kMs)) + " 5\n";
        const QByteArray watcherAfter = QByteArray::number(1000 + qint64(l.lookRanMs * kMs)) + ' '
            + QByteArray::number(qint64(l.watcherDelayMs * kMs)) + " 6\n";
        bool watcherRead = false;
        kernel.reading = [&](const QByteArray &path) {
            if (l.racing && path == files.mainTask + "/schedstat")
                kernel.files.insert(path, schedstat(l.slices * 100 + ++reads));
            if (path == files.ownTask + "/schedstat") {
                kernel.files.insert(path, watcherRead ? watcherAfter : watcher);
                watcherRead = true;
            }
        };
        kernel.files.insert(files.mainTask + "/syscall", l.syscall + '\n');
        kernel.files.insert(files.mainTask + "/wchan", l.state == 'R' ? "0" : "hrtimer_nanosleep");
        if (l.otherGone) {
            for (const char *name : {"schedstat", "stat", "syscall"})
                kernel.files.remove(files.tasks + "/77/" + name);
        } else {
            kernel.files.insert(files.tasks + "/77/schedstat", QByteArray::number(qint64(l.otherRanMs * kMs) + 5) + ' '
                                                                   + QByteArray::number(qint64(l.otherDelayMs * kMs))
                                                                   + " 1\n");
            kernel.files.insert(files.tasks + "/77/stat", "77 (worker) " + QByteArray(1, l.otherState) + " 1 2 3\n");
            kernel.files.insert(files.tasks + "/77/syscall", l.otherSyscall + '\n');
        }
        kernel.files.insert(files.loadavg, "0.50 0.40 0.30 " + QByteArray::number(l.runnable) + "/345 4242\n");
        // A child process of two threads, started by the main thread.
        kernel.files.insert(files.mainTask + "/children", l.childRunnable > 0 ? "300 \n" : "\n");
        for (int t = 0; t < 2; ++t)
            kernel.files.insert("/k/proc/300/task/" + QByteArray::number(300 + t) + "/stat",
                                QByteArray::number(300 + t) + " (helper) " + (t < l.childRunnable ? "R" : "S")
                                    + " 1 2 3\n");
        if (l.directReclaim >= 0)
            kernel.files.insert(files.vmstat, "pgfault 100\nallocstall_dma32 0\nallocstall_normal "
                                                  + QByteArray::number(l.directReclaim) + "\npgscan_direct 0\n");
        if (l.groupThrottles >= 0)
            kernel.files.insert(files.cpuStat, "nr_periods 120\nnr_throttled " + QByteArray::number(l.groupThrottles)
                                                   + "\nthrottled_usec 0\n");
        mark = l.loopWait ? 1 : l.loopMark;
        opening = l.opening ? 1 : l.openMark;
        const qint64 now = i * everyMs * kMs;
        machineload::Sample s = machineload::sampleOf(files, now, now - qint64(l.lateMs * kMs), &mark, &opening, &others);
        s.tookNs = qint64(l.tookMs * kMs);
        samples << s;
        kernel.reading = {};
    }
    QList<machineload::Behind> windows;
    for (qsizetype i = 0; i + 1 < behind.size(); i += 2)
        windows.append({behind[i] * kMs, behind[i + 1] * kMs});
    const qint64 endNs = (looks.size() - 1) * everyMs * kMs;
    const machineload::Own own = machineload::ownIn(samples, windows, 0, endNs, 2);
    QVERIFY(own.known);
    const double toMs = framework::kNsPerTick / 1e6;
    QVERIFY2(std::abs(own.sleptTicks * toMs - sleptMs) < 1e-6,
             qPrintable(QStringLiteral("slept %1 ms: %2").arg(own.sleptTicks * toMs).arg(machineload::looksText(own))));
    QVERIFY2(std::abs(own.ranTicks * toMs - ranMs) < 1e-6, qPrintable(QString::number(own.ranTicks * toMs)));
    QCOMPARE(own.contended, contended);
    QCOMPARE(own.workKnown, workKnown);
    // An interval the looks do not reach is not accounted for.
    QVERIFY(!machineload::ownIn(samples, windows, 0, endNs + kMs, 2).known);
}

void TestGapJudgement::timeNoLookSaw_data()
{
    // Two looks `apartMs` apart, the main thread behind its timer between
    // them; at the second it had run `ranMs`, waited `delayMs` for a
    // processor, and the watcher came `lateMs` late without waiting for one
    // itself (a stop). What no look saw may have been a sleep of its own.
    QTest::addColumn<int>("apartMs");
    QTest::addColumn<bool>("ranBetween");
    QTest::addColumn<double>("ranMs");
    QTest::addColumn<double>("delayMs");
    QTest::addColumn<double>("lateMs");
    QTest::addColumn<double>("unseenMs");
    QTest::addColumn<double>("sleptMs");
    QTest::addColumn<int>("behindFromMs"); // the thread behind from then to the second look
    // Runnable at the first look, its CPU cgroup's quota throttling the
    // group this long between the looks; -1: asleep at the first look, no
    // quota.
    QTest::addColumn<double>("throttledMs");
    QTest::addColumn<double>("watcherMs"); // the watcher's wait for a processor between the looks
    // What the looks saw: "sleep" (in nanosleep, its own), "page" (a page
    // read in, the machine's), "runnable", "running".
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    const auto row = [](const char *name, int apartMs, bool ranBetween, double ranMs, double delayMs, double lateMs,
                        double unseenMs, double sleptMs, int behindFromMs = 0, double throttledMs = -1,
                        double watcherMs = -1, QByteArray first = {}, QByteArray second = {}) {
        if (first.isEmpty())
            first = throttledMs >= 0 ? "runnable" : "sleep";
        if (second.isEmpty())
            second = ranBetween ? "running" : "sleep";
        QTest::newRow(name) << apartMs << ranBetween << ranMs << delayMs << lateMs << unseenMs << sleptMs
                            << behindFromMs << throttledMs << (watcherMs < 0 ? std::max(0.0, throttledMs) : watcherMs)
                            << first << second;
    };
    row("40 ms apart, it ran between", 40, true, 1, 0, 0, 39, 0);
    // Behind only for the last 15 ms: of the 39 ms it slept, 25 may have
    // been before that, 14 were in it for certain.
    row("40 ms apart, behind for the last 15", 40, true, 1, 0, 0, 14, 0, 25);
    row("40 ms apart, behind for the last 15, it ran 30", 40, true, 30, 0, 0, 0, 0, 25);
    row("40 ms apart, it waited for a processor", 40, true, 1, 39, 0, 0, 0);
    row("40 ms apart, the process stopped", 40, true, 1, 0, 36, 3, 0);
    row("4 ms apart", 4, true, 1, 0, 0, 0, 0);
    // Runnable at the second look, its wait shown at a third look 1 ms
    // later (the counter shows a wait once it ends): 39 ms of it began
    // before the second look.
    row("40 ms apart, runnable, its wait shown after", 40, true, 1, -39, 0, 0, 0);
    // No run between: one sleep throughout, seen at both looks.
    row("40 ms apart, one sleep of its own", 40, false, 0, 0, 0, 0, 40);
    // A task the quota throttles as it runs shows that time neither as its
    // run nor as its wait: the group's throttling, as far as the watcher
    // (throttled with it) waited meanwhile, is the quota's.
    row("40 ms apart, runnable, the quota throttling the group 30", 40, true, 1, 0, 0, 9, 0, 0, 30);
    row("40 ms apart, runnable, the quota throttling the group 30, the watcher waiting 10", 40, true, 1, 0, 0, 29, 0, 0,
        30, 10);
    row("40 ms apart, runnable, the quota throttling the group 10, the watcher waiting 30", 40, true, 1, 0, 0, 29, 0, 0,
        10, 30);
    row("40 ms apart, runnable, the quota not throttling the group", 40, true, 1, 0, 0, 39, 0, 0, 0);
    // One run between a look that saw it wait on the machine and one that
    // saw it asleep of its own: after the run it slept of its own for as
    // long as no look saw.
    row("40 ms apart, a page read in, then asleep of its own", 40, true, 1, 0, 0, 39, 0, 0, -1, -1, "page", "sleep");
    row("40 ms apart, asleep of its own, then a page read in", 40, true, 1, 0, 0, 39, 0, 0, -1, -1, "sleep", "page");
    // Both the machine's: it waited in the first until it ran, in the
    // second after.
    row("40 ms apart, a page read in at both", 40, true, 1, 0, 0, 0, 0, 0, -1, -1, "page", "page");
}

void TestGapJudgement::timeNoLookSaw()
{
    QFETCH(int, apartMs);
    QFETCH(bool, ranBetween);
    QFETCH(double, ranMs);
    QFETCH(double, delayMs);
    QFETCH(double, lateMs);
    QFETCH(double, unseenMs);
    QFETCH(double, sleptMs);
    QFETCH(int, behindFromMs);
    QFETCH(double, throttledMs);
    QFETCH(double, watcherMs);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    const auto seeing = [](machineload::Sample &s, const QByteArray &what) {
        s.state = what == "sleep" ? 'S' : what == "page" ? 'D' : 'R';
        s.call = what == "sleep"  ? machineload::Call::Own
            : what == "page"      ? machineload::Call::NotOwn
                                  : machineload::Call::None;
        s.callLine = what == "sleep" ? kNanosleep : what == "page" ? kNoCall : QByteArray();
    };
    machineload::Sample a;
    a.ranNs = 0;
    a.runDelayNs = 0;
    a.slices = 1;
    a.ownRunDelayNs = 0;
    a.ownRunDelayEndNs = 0;
    seeing(a, first);
    if (throttledMs >= 0) {
        a.groupThrottles = 4;
        a.groupThrottledNs = 500 * kMs;
    }
    machineload::Sample b = a;
    b.ns = apartMs * kMs;
    if (throttledMs > 0) {
        b.groupThrottles = 5;
        b.groupThrottledNs = *a.groupThrottledNs + qint64(throttledMs * kMs);
    }
    b.ownRunDelayNs = qint64(watcherMs * kMs);
    b.lateNs = qint64(lateMs * kMs);
    b.ranNs = qint64(ranMs * kMs);
    b.runDelayNs = qint64(delayMs * kMs);
    b.slices = ranBetween ? 2 : 1;
    seeing(b, second);
    QList<machineload::Sample> samples{a, b};
    if (delayMs < 0) {
        // The wait of -delayMs shows at a look 1 ms after the second.
        samples[1].runDelayNs = 0;
        machineload::Sample c = samples[1];
        c.ns += kMs;
        c.runDelayNs = qint64(-delayMs * kMs) + kMs;
        c.slices = *c.slices + 1;
        samples << c;
    }
    const machineload::Own own = machineload::ownIn(samples, {{behindFromMs * kMs, b.ns}}, 0, b.ns, 2);
    const double toMs = framework::kNsPerTick / 1e6;
    QVERIFY2(std::abs(own.unseenTicks * toMs - unseenMs) < 1e-6, qPrintable(QString::number(own.unseenTicks * toMs)));
    QVERIFY2(std::abs(own.sleptTicks * toMs - sleptMs) < 1e-6, qPrintable(QString::number(own.sleptTicks * toMs)));
    QCOMPARE(own.unseenLooksNs, unseenMs > 0 ? b.ns : 0);
}

void TestGapJudgement::calls_data()
{
    QTest::addColumn<QByteArray>("syscall");
    QTest::addColumn<char>("state");
    QTest::addColumn<bool>("loopWait");
    QTest::addColumn<int>("call"); // machineload::Call
    QTest::addColumn<QByteArray>("name");

    const int own = int(machineload::Call::Own);
    const int notOwn = int(machineload::Call::NotOwn);
    QTest::newRow("running") << QByteArray("running") << 'R' << false << int(machineload::Call::None) << QByteArray();
    QTest::newRow("nanosleep") << kNanosleep << 'S' << false << own << QByteArray("nanosleep");
    QTest::newRow("poll, marked as its event loop's wait")
        << kPoll5 << 'S' << true << int(machineload::Call::Loop) << QByteArray("its event loop's wait");
    QTest::newRow("poll of its own") << kPoll5 << 'S' << false << own << QByteArray(kPollName);
    QTest::newRow("ppoll of its own") << callLine(SYS_ppoll, "0x0 0x0 0x7ffd 0x0 0x8 0x0 0x7ffd 0x7f") << 'S' << false
                                      << own << QByteArray("ppoll");
    QTest::newRow("epoll_pwait2") << kEpollPwait2 << 'S' << false << own << QByteArray("epoll_pwait2");
    QTest::newRow("a lock") << kFutex << 'S' << false << int(machineload::Call::OwnLock) << QByteArray("futex");
    QTest::newRow("a write to the non-blocking port")
        << writeTo(5) << 'S' << false << notOwn << QByteArray("write on /dev/pts/9 (non-blocking)");
    QTest::newRow("a blocking write") << writeTo(6) << 'S' << false << own << QByteArray("write on /dev/pts/9");
    QTest::newRow("a write to a file") << writeTo(8) << 'D' << false << own << QByteArray("write on /tmp/kestrow.log");
    QTest::newRow("a read of a file") << kReadFile << 'D' << false << notOwn << QByteArray("read on /tmp/kestrow.log");
    QTest::newRow("a read of a file asleep in state S") << kReadFile << 'S' << false << own
                                                       << QByteArray("read on /tmp/kestrow.log");
    QTest::newRow("a read of a pipe") << kReadPipe << 'S' << false << own << QByteArray("read on pipe:[4711]");
    QTest::newRow("a descriptor that is gone") << writeTo(9) << 'S' << false << own << QByteArray("write");
    QTest::newRow("tcdrain") << callLine(SYS_ioctl, "0x5 0x5409 0x1 0x0 0x0 0x0 0x7ffd 0x7f") << 'S' << false << own
                             << QByteArray("ioctl 0x5409 on /dev/pts/9 (non-blocking)");
    QTest::newRow("a wait for CTS to change") << callLine(SYS_ioctl, "0x6 0x545c 0x20 0x0 0x0 0x0 0x7ffd 0x7f") << 'S'
                                              << false << own << QByteArray("ioctl 0x545c on /dev/pts/9");
    QTest::newRow("the output queue asked for")
        << callLine(SYS_ioctl, "0x5 0x5411 0x7ffd 0x0 0x0 0x0 0x7ffd 0x7f") << 'S' << false << notOwn
        << QByteArray("ioctl 0x5411 on /dev/pts/9 (non-blocking)");
    QTest::newRow("the terminal's settings read") << callLine(SYS_ioctl, "0x5 0x5401 0x7ffd 0x0 0x0 0x0 0x7ffd 0x7f") << 'D'
                                                  << false << notOwn
                                                  << QByteArray("ioctl 0x5401 on /dev/pts/9 (non-blocking)");
    QTest::newRow("an ioctl the account does not know")
        << callLine(SYS_ioctl, "0x6 0x1234 0x7ffd 0x0 0x0 0x0 0x7ffd 0x7f") << 'S' << false << own
        << QByteArray("ioctl 0x1234 on /dev/pts/9");
    // A sync is its own whatever the file is called (the port's opening
    // excuses its lock file's, see ownTime).
    QTest::newRow("the port's lock file synced") << fdatasyncOf(7) << 'D' << false << own
                                                 << QByteArray("fdatasync on /var/lock/LCK..pts_9");
    QTest::newRow("a file synced") << fdatasyncOf(8) << 'D' << false << own << QByteArray("fdatasync on /tmp/kestrow.log");
    QTest::newRow("opening a file, on the disk") << kOpenat << 'D' << false << notOwn << QByteArray("openat");
    QTest::newRow("opening a FIFO, waiting for its other end") << kOpenat << 'S' << false << own
                                                               << QByteArray("openat");
    QTest::newRow("memory mapped, on a kernel lock")
        << callLine(SYS_mmap, "0x0 0x1000 0x3 0x22 0xffffffff 0x0 0x7ffd 0x7f") << 'D' << false << notOwn
        << QByteArray("mmap");
    QTest::newRow("a file lock waited for") << callLine(SYS_flock, "0x8 0x2 0x0 0x0 0x0 0x0 0x7ffd 0x7f") << 'S' << false
                                            << own << QByteArray("flock on /tmp/kestrow.log");
    QTest::newRow("a file lock tried") << callLine(SYS_flock, "0x7 0x6 0x0 0x0 0x0 0x0 0x7ffd 0x7f") << 'D' << false
                                       << notOwn << QByteArray("flock on /var/lock/LCK..pts_9 (LOCK_NB)");
    QTest::newRow("a record lock waited for") << callLine(SYS_fcntl, "0x8 0x7 0x7ffd 0x0 0x0 0x0 0x7ffd 0x7f") << 'S'
                                              << false << own << QByteArray("fcntl F_SETLKW");
    QTest::newRow("a descriptor's flags read") << callLine(SYS_fcntl, "0x8 0x3 0x0 0x0 0x0 0x0 0x7ffd 0x7f") << 'D' << false
                                               << notOwn << QByteArray("fcntl");
    QTest::newRow("no call") << kNoCall << 'D' << false << notOwn << QByteArray("no call (a page read in)");
    QTest::newRow("no call, asleep in state S") << kNoCall << 'S' << false << own
                                                << QByteArray("no call (a fault that waits by design)");
    QTest::newRow("a file cut short") << kFtruncateLog << 'D' << false << notOwn
                                      << QByteArray("ftruncate on /tmp/kestrow.log");
    QTest::newRow("a call the headers know, the account does not")
        << callLine(SYS_getrandom, "0x7ffd 0x10 0x0 0x0 0x0 0x0 0x7ffd 0x7f") << 'S' << false << own
        << "system call " + QByteArray::number(SYS_getrandom) + " (getrandom)";
    QTest::newRow("an unknown call") << kUnknown << 'S' << false << own << QByteArray("system call 999");
}

void TestGapJudgement::calls()
{
    QFETCH(QByteArray, syscall);
    QFETCH(char, state);
    QFETCH(bool, loopWait);
    QFETCH(int, call);
    QFETCH(QByteArray, name);
    const auto descriptor = [](int fd) {
        machineload::Descriptor d;
        d.known = (fd >= 5 && fd <= 8) || fd == 10;
        d.target = fd == 7 ? "/var/lock/LCK..pts_9" : fd == 8 ? "/tmp/kestrow.log" : fd == 10 ? "pipe:[4711]" : "/dev/pts/9";
        d.nonBlocking = fd == 5;
        d.regularFile = fd == 7 || fd == 8;
        return d;
    };
    const machineload::CallKind kind = machineload::callOf(syscall, state, loopWait, descriptor);
    QCOMPARE(int(kind.call), call);
    QCOMPARE(kind.name, name);
}

void TestGapJudgement::kernelFiles()
{
    using O = std::optional<qint64>;
    QCOMPARE(machineload::runnableOf("0.50 0.40 0.30 3/345 4242\n"), O(3));
    QCOMPARE(machineload::runnableOf("0.50 0.40\n"), O());
    QCOMPARE(machineload::ranOf("869701 51401 2\n"), O(869701));
    QCOMPARE(machineload::runDelayOf("869701 51401 2\n"), O(51401));
    QCOMPARE(machineload::slicesOf("869701 51401 2\n"), O(2));
    QCOMPARE(machineload::slicesOf("869701 51401\n"), O());
    QCOMPARE(machineload::stateOf("1542 (a (b) c) D 1 2 3"), 'D');
    const QByteArray stat = "1542 (a (b) c) S 1 1542 1 0 -1 4194304 7 0 3 0 12 25 0 0 20 0";
    QCOMPARE(machineload::systemTimeOf(stat), O(qint64(25) * (1000000000 / ::sysconf(_SC_CLK_TCK))));
    QCOMPARE(machineload::majorFaultsOf(stat), O(3));
    QCOMPARE(machineload::minorFaultsOf(stat), O(7));
    QCOMPARE(machineload::directReclaimOf("pgfault 9\nallocstall_dma32 1\nallocstall_normal 3\npgscan_direct 40\n"
                                          "pgscan_direct_throttle 5\n"),
             O(44));
    QCOMPARE(machineload::directReclaimOf("pgfault 9\n"), O());
    QCOMPARE(machineload::systemTimeOf("1542 (a (b) c) S 1 2 3"), O());
    QCOMPARE(machineload::majorFaultsOf("1542 (a (b) c) S 1 2 3"), O());
    QCOMPARE(machineload::memoryStallOf("some avg10=0.00 avg60=0.12 avg300=0.40 total=359741\n"
                                        "full avg10=0.00 avg60=0.00 avg300=0.00 total=142\n"),
             O(359741000));
    QCOMPARE(machineload::memoryStallOf(""), O());
    QCOMPARE(machineload::nonBlockingOf("pos:\t0\nflags:\t0104002\nmnt_id:\t25\n"), std::optional<bool>(true));
    QCOMPARE(machineload::nonBlockingOf("pos:\t0\nflags:\t02\n"), std::optional<bool>(false));
    QCOMPARE(machineload::nonBlockingOf("pos:\t0\n"), std::optional<bool>());
    QCOMPARE(machineload::systemCallName(SYS_epoll_pwait2), QByteArray("epoll_pwait2"));
    const QByteArray v1 = "nr_periods 120\nnr_throttled 3\nthrottled_time 90000000\nnr_bursts 0\n";
    QCOMPARE(machineload::throttlesOf(v1), O(3));
    QCOMPARE(machineload::throttledOf(v1), O(90000000));
    QCOMPARE(machineload::throttledOf("usage_usec 5\nnr_throttled 2\nthrottled_usec 90000\n"), O(90000000));
    QCOMPARE(machineload::throttledOf("usage_usec 5\n"), O());
    QCOMPARE(machineload::cpuStatPathOf("2:cpuacct:/\n1:cpu:/kquota42\n0::/\n"),
             QByteArray("/sys/fs/cgroup/cpu/kquota42/cpu.stat"));
    QCOMPARE(machineload::cpuStatPathOf("4:cpu,cpuacct:/user.slice\n"),
             QByteArray("/sys/fs/cgroup/cpu,cpuacct/user.slice/cpu.stat"));
    QCOMPARE(machineload::cpuStatPathOf("0::/user.slice/a.scope\n"), QByteArray("/sys/fs/cgroup/user.slice/a.scope/cpu.stat"));
    QCOMPARE(machineload::cpuStatPathOf("1:cpu:/\n"), QByteArray("/sys/fs/cgroup/cpu/cpu.stat"));
    QCOMPARE(machineload::cpuStatPathOf("1:cpu:/../etc\n"), QByteArray());
    QCOMPARE(machineload::systemCallName(999), QByteArray());
    // A thread's own syscall file read inside read(), 63 on arm64: under
    // qemu-user on a PC the kernel shows qemu's own read, x86-64's 0.
    QCOMPARE(machineload::foreignCallsOf("63 0x3 0xffffe2a0 0xff 0x0 0x0 0x0 0xffffe250 0xffff8a1c\n", 63), QString());
    QCOMPARE(machineload::foreignCallsOf("0 0x3 0x7f1c2a0 0xff 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e\n", 63),
             QStringLiteral("the kernel's account of system calls does not speak this program's: a thread reading "
                            "its own /proc/self/task/<tid>/syscall in read (system call 63 here) was shown in system "
                            "call 0, an emulator's own call by its machine's numbers (qemu-user), so the call the "
                            "main thread sleeps in cannot be told"));
    QCOMPARE(machineload::foreignCallsOf("running\n", 63), QString());
    QCOMPARE(machineload::foreignCallsOf("", 0), QString());
}

KESTROW_TEST_MAIN(TestGapJudgement)
#include "tst_gapjudgement.moc"
