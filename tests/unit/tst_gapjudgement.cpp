// How the real-time tests judge the gaps a link saw, stamped as the program
// made each write: lower bounds exact whatever the machine did; an upper
// bound met passes whatever the lateness; an overshoot, of a gap or of the
// whole write, is excused only by the main thread's lateness that was not
// the program's own, so the program's own stall fails at any load; and only
// a bound whose kernel account is missing is said not to be judged. A judge
// that passed a wrong wait, or failed a right one on a busy machine, would
// make every end-to-end write test worthless.
// Also the meters under it: which firings of the main thread's timer count
// for an interval, which of its stalls are the program's own, and what the
// watcher makes of the kernel's files, read from files the test writes.
#include "MachineLoad.h"
#include "MainThreadLateness.h"
#include "SequenceTables.h"

#include "framework/Ticks.h"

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
    void ownTime_data();
    void ownTime();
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
    // ran; whether other tasks waited for a processor. A stall is the
    // program's own when in it the thread slept so for more than 25 ms (1.5
    // ticks), or ran for more than 50 ms (3 ticks), 200 ms (12 ticks) while
    // other tasks waited for a processor.
    QTest::addColumn<QList<qint64>>("firings"); // due, fired, due, fired, ...
    QTest::addColumn<QList<qint64>>("slept");   // from, to, ...
    QTest::addColumn<QList<qint64>>("ran");     // from, to, ...
    QTest::addColumn<bool>("contended");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("problem");

    const QString held = QStringLiteral("the program held its main thread (no events ran) ");
    const QString looks = QStringLiteral("; the looks saw it nanosleep in hrtimer_nanosleep (its own) at 2 looks");
    QTest::newRow("on time") << QList<qint64>{4, 5, 9, 9, 13, 14} << QList<qint64>{} << QList<qint64>{} << false
                             << true << QString();
    QTest::newRow("25 ms asleep of its own") << QList<qint64>{4, 29} << QList<qint64>{4, 29} << QList<qint64>{}
                                             << false << true << QString();
    QTest::newRow("30 ms asleep of its own")
        << QList<qint64>{4, 34} << QList<qint64>{4, 34} << QList<qint64>{} << false << true
        << held + "for 1.8 ticks from 0.2 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
                  "allowed) and ran for 0.0 (3 allowed)" + looks;
    QTest::newRow("200 ms late, none of it its own") << QList<qint64>{100, 300} << QList<qint64>{} << QList<qint64>{}
                                                     << true << true << QString();
    QTest::newRow("200 ms late, 20 of them asleep of its own")
        << QList<qint64>{100, 300} << QList<qint64>{200, 220} << QList<qint64>{} << false << true << QString();
    QTest::newRow("200 ms late, 30 of them asleep of its own")
        << QList<qint64>{100, 300} << QList<qint64>{200, 230} << QList<qint64>{} << false << true
        << held + "for 12.0 ticks from 6.0 ticks into the measurement: it slept 1.8 ticks in calls of its own (1.5 "
                  "allowed) and ran for 0.0 (3 allowed)" + looks;
    // Its own sleeps before the stall, and after it: none of them in it.
    QTest::newRow("asleep of its own around a stall")
        << QList<qint64>{4, 5, 100, 300, 304, 305} << QList<qint64>{0, 100, 300, 600} << QList<qint64>{} << false
        << true << QString();
    QTest::newRow("two stalls, one of them its own")
        << QList<qint64>{100, 300, 400, 460} << QList<qint64>{400, 460} << QList<qint64>{} << false << true
        << held + "for 3.6 ticks from 24.0 ticks into the measurement: it slept 3.6 ticks in calls of its own (1.5 "
                  "allowed) and ran for 0.0 (3 allowed)" + looks;
    QTest::newRow("the account missing") << QList<qint64>{100, 300} << QList<qint64>{100, 300} << QList<qint64>{}
                                         << false << false << QString();
    // Its own work without events: 50 ms of it on a quiet machine, 200 ms
    // while other tasks wait for a processor.
    QTest::newRow("50 ms of work") << QList<qint64>{100, 150} << QList<qint64>{} << QList<qint64>{100, 150} << false
                                   << true << QString();
    QTest::newRow("60 ms of work on a quiet machine")
        << QList<qint64>{100, 160} << QList<qint64>{} << QList<qint64>{100, 160} << false << true
        << held + "for 3.6 ticks from 6.0 ticks into the measurement: it slept 0.0 ticks in calls of its own (1.5 "
                  "allowed) and ran for 3.6 (3 allowed)";
    QTest::newRow("60 ms of work, other tasks waiting")
        << QList<qint64>{100, 160} << QList<qint64>{} << QList<qint64>{100, 160} << true << true << QString();
    QTest::newRow("190 ms of work, other tasks waiting")
        << QList<qint64>{100, 290} << QList<qint64>{} << QList<qint64>{100, 290} << true << true << QString();
    QTest::newRow("210 ms of work, other tasks waiting")
        << QList<qint64>{100, 310} << QList<qint64>{} << QList<qint64>{100, 310} << true << true
        << held + "for 12.6 ticks from 6.0 ticks into the measurement: it slept 0.0 ticks in calls of its own (1.5 "
                  "allowed) and ran for 12.6 (12 allowed, other tasks waiting for a processor)";
}

void TestGapJudgement::ownStalls()
{
    QFETCH(QList<qint64>, firings);
    QFETCH(QList<qint64>, slept);
    QFETCH(QList<qint64>, ran);
    QFETCH(bool, contended);
    QFETCH(bool, known);
    QFETCH(QString, problem);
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
        if (!known)
            o.missing = QStringLiteral("missing");
        if (o.sleptTicks > 0)
            o.looks = QStringLiteral("nanosleep in hrtimer_nanosleep (its own) at 2 looks");
        return o;
    };
    const seqtables::Judgement j = MainThreadLateness::stallsIn(list, own, 0);
    QCOMPARE(j.problem, problem);
    QCOMPARE(j.notJudged.size(), known ? 0 : 1);
}

namespace {
bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// The system calls of the rows below as /proc/<pid>/task/<tid>/syscall
// shows them (x86-64 numbers).
const QByteArray kNanosleep = "35 0x7ffd2b1c 0x0 0x0 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
const QByteArray kNanosleepElsewhere = "35 0x7ffd2c40 0x0 0x0 0x0 0x0 0x0 0x7ffd2c00 0x7f92d6e";
const QByteArray kPoll5 = "7 0x0 0x0 0x5 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
const QByteArray kFutex = "202 0x5566d1a0 0x80 0x2 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
const QByteArray kNoCall = "-1 0x7ffd2b00 0x5566d1a0";
const QByteArray kReadFile = "0 0x8 0x5566d1a0 0x21 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
const QByteArray kReadTerminal = "0 0x6 0x5566d1a0 0x21 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
QByteArray writeTo(int fd)
{
    return "1 0x" + QByteArray::number(fd, 16) + " 0x5566d1a0 0x1 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
}
QByteArray fdatasyncOf(int fd)
{
    return "75 0x" + QByteArray::number(fd, 16) + " 0x0 0x0 0x0 0x0 0x0 0x7ffd2b00 0x7f92d6e";
}
} // namespace

void TestGapJudgement::ownTime_data()
{
    // Eleven looks, 10 ms apart (0 to 100 ms), each as the kernel's files
    // show it: "<state> <ran ms> <run delay ms> <slices> <in the event
    // loop's wait: 0/1> <another thread's run delay ms> [<runnable tasks, the
    // watcher among them; 2 if not given> [<the other thread's state; S if
    // not given> [<a port opening: 0/1> [<its time in the kernel ms> <how
    // long some task waited for memory ms>]]]] | <syscall>", the figures so
    // far; what of 0-100 ms was the program's own while the thread was
    // behind its timer (in the intervals given).
    QTest::addColumn<QStringList>("looks");
    QTest::addColumn<QList<qint64>>("behind"); // from, to, ... in ms
    QTest::addColumn<double>("sleptMs");
    QTest::addColumn<double>("ranMs");
    QTest::addColumn<bool>("contended");

    const auto same = [](const QByteArray &look) {
        QStringList out;
        for (int i = 0; i < 11; ++i)
            out << QString::fromLatin1(look);
        return out;
    };
    const QList<qint64> all = {0, 100};
    QTest::newRow("asleep in nanosleep throughout") << same("S 0 0 1 0 0 | " + kNanosleep) << all << 100.0 << 0.0
                                                    << false;
    QTest::newRow("asleep in nanosleep, the thread not behind")
        << same("S 0 0 1 0 0 | " + kNanosleep) << QList<qint64>{} << 0.0 << 0.0 << false;
    QTest::newRow("asleep in nanosleep, behind for part of it")
        << same("S 0 0 1 0 0 | " + kNanosleep) << QList<qint64>{25, 65} << 40.0 << 0.0 << false;
    // Two looks that did not see the same call: nothing between them is
    // known to be a sleep of its own.
    QStringList twoCalls = same("S 0 0 1 0 0 | " + kNanosleep);
    for (int i = 5; i < 11; ++i)
        twoCalls[i] = QString::fromLatin1("S 0 0 1 0 0 | " + kNanosleepElsewhere);
    QTest::newRow("another call at the next look") << twoCalls << all << 90.0 << 0.0 << false;
    // It ran between the looks at 40 and 50 ms, where its timer fired (it
    // was not behind throughout): nothing between them is its own sleep.
    QStringList ranBetween = same("S 0 0 1 0 0 | " + kNanosleep);
    for (int i = 5; i < 11; ++i)
        ranBetween[i] = QString::fromLatin1("S 0 0 2 0 0 | " + kNanosleep);
    QTest::newRow("a run between two looks at the same call")
        << ranBetween << QList<qint64>{0, 45, 46, 100} << 90.0 << 0.0 << false;
    // Waking every few ms and waiting again (0.1 ms of work each time)
    // while the timer stays overdue: its event loop would have run the
    // timer.
    QStringList shortWaits;
    for (int i = 0; i < 11; ++i)
        shortWaits << QStringLiteral("S %1 0 %2 0 0 | ").arg(i * 0.1).arg(i + 1) + QString::fromLatin1(kPoll5);
    QTest::newRow("short waits of its own while behind") << shortWaits << all << 99.0 << 1.0 << false;
    // The same while the timer fired every 10 ms: the thread was behind
    // 4 ms each time, and had run meanwhile.
    QTest::newRow("short waits of its own, not behind between looks")
        << shortWaits << QList<qint64>{0, 4, 10, 14, 20, 24, 30, 34, 40, 44, 50, 54, 60, 64, 70, 74, 80, 84, 90, 94}
        << 0.0 << 0.4 << false;
    // Runnable at one look (a quota's throttling shows no wait until the
    // thread runs), asleep in a call of its own at the next: nothing shows
    // that it kept waking from waits of its own.
    QStringList runnableThenAsleep;
    for (int i = 0; i < 11; ++i)
        runnableThenAsleep << (i % 2 ? QStringLiteral("S %1 0 %2 0 0 | ").arg(i * 0.1).arg(i + 1) + QString::fromLatin1(kNanosleep)
                                     : QStringLiteral("R %1 0 %2 0 0 | running").arg(i * 0.1).arg(i + 1));
    QTest::newRow("runnable, then asleep of its own, by turns") << runnableThenAsleep << all << 0.0 << 1.0 << false;
    QTest::newRow("its event loop's wait") << same("S 0 0 1 1 0 | " + kPoll5) << all << 0.0 << 0.0 << false;
    QStringList wokenLate;
    for (int i = 0; i < 11; ++i)
        wokenLate << QStringLiteral("S %1 0 %2 1 0 | ").arg(i * 0.1).arg(i + 1) + QString::fromLatin1(kPoll5);
    QTest::newRow("its event loop woken late, again and again") << wokenLate << all << 0.0 << 1.0 << false;
    QTest::newRow("a write to a non-blocking port") << same("S 0 0 1 0 0 | " + writeTo(5)) << all << 0.0 << 0.0
                                                    << false;
    QTest::newRow("a blocking write") << same("S 0 0 1 0 0 | " + writeTo(6)) << all << 100.0 << 0.0 << false;
    QTest::newRow("the port's lock file synced as it opens") << same("D 0 0 1 0 0 | " + fdatasyncOf(7)) << all
                                                             << 0.0 << 0.0 << false;
    QTest::newRow("a file of its own synced") << same("D 0 0 1 0 0 | " + fdatasyncOf(8)) << all << 100.0 << 0.0
                                              << false;
    QTest::newRow("a page read in") << same("D 0 0 1 0 0 | " + kNoCall) << all << 0.0 << 0.0 << false;
    // A file read waits only for a page read back in.
    QTest::newRow("a file read") << same("D 0 0 1 0 0 2 S 0 | " + kReadFile) << all << 0.0 << 0.0 << false;
    QTest::newRow("a blocking read of a terminal") << same("S 0 0 1 0 0 2 S 0 | " + kReadTerminal) << all << 100.0
                                                   << 0.0 << false;
    QTest::newRow("a blocking read of a terminal as the port opens")
        << same("S 0 0 1 0 0 2 S 1 | " + kReadTerminal) << all << 0.0 << 0.0 << false;
    QTest::newRow("a lock of its own, the other threads running")
        << same("S 0 0 1 0 0 | " + kFutex) << all << 100.0 << 0.0 << false;
    QStringList holderWaiting;
    for (int i = 0; i < 11; ++i)
        holderWaiting << QStringLiteral("S 0 0 1 0 %1 | ").arg(i * 4) + QString::fromLatin1(kFutex);
    QTest::newRow("a lock of its own, its holder waiting for a processor")
        << holderWaiting << all << 60.0 << 0.0 << false;
    // The holder's wait shows only once it runs again, to let the lock go:
    // 60 ms of it at the look after the main thread's wait ended.
    QStringList holderSeenAfter = same("S 0 0 1 0 0 | " + kFutex);
    holderSeenAfter[10] = QStringLiteral("R 0.1 0 2 0 60 | running");
    QTest::newRow("a lock of its own, its holder's wait seen after it")
        << holderSeenAfter << all << 30.0 << 0.1 << false;
    // Another thread runnable at every look, and never running (its time on
    // a processor stays 5 ns): kept from running though its counter shows no
    // wait (it ends before it shows one).
    QTest::newRow("a lock of its own, another thread runnable but not running")
        << same("S 0 0 1 0 0 2 R | " + kFutex) << all << 0.0 << 0.0 << false;
    QStringList runnable;
    for (int i = 0; i < 11; ++i)
        runnable << QStringLiteral("R %1 %2 %3 0 0 | running").arg(i * 2).arg(i * 8).arg(i + 1);
    QTest::newRow("runnable, waiting for a processor") << runnable << all << 0.0 << 20.0 << true;
    // Its own work: a quarter as long waiting for a processor, or the
    // machine crowded at half the looks, is work on a contended machine.
    const auto working = [](double ranPerLook, double waitedPerLook, int runnableFrom) {
        QStringList out;
        for (int i = 0; i < 11; ++i)
            out << QStringLiteral("R %1 %2 %3 0 0 %4 | running")
                       .arg(i * ranPerLook)
                       .arg(i * waitedPerLook)
                       .arg(i + 1)
                       .arg(i >= runnableFrom ? 4 : 2);
        return out;
    };
    QTest::newRow("work on a quiet machine") << working(9.9, 0.1, 11) << all << 0.0 << 99.0 << false;
    QTest::newRow("work, waiting a quarter as long") << working(8, 2, 11) << all << 0.0 << 80.0 << true;
    QTest::newRow("work, waiting less") << working(8.5, 1.5, 11) << all << 0.0 << 85.0 << false;
    QTest::newRow("work, the machine crowded at half the looks") << working(9.9, 0.1, 6) << all << 0.0 << 99.0
                                                                 << true;
    QTest::newRow("work, the machine crowded at fewer") << working(9.9, 0.1, 7) << all << 0.0 << 99.0 << false;
    // Time in the kernel while some task waited for memory: reclaiming
    // memory for the machine, no longer than that wait.
    const auto reclaiming = [](int kernelPerLook, int memoryStallPerLook) {
        QStringList out;
        for (int i = 0; i < 11; ++i)
            out << QStringLiteral("R %1 %2 %3 0 0 2 S 0 %4 %5 | running")
                       .arg(i * 9.9)
                       .arg(i * 0.1)
                       .arg(i + 1)
                       .arg(i * kernelPerLook)
                       .arg(i * memoryStallPerLook);
        return out;
    };
    QTest::newRow("in the kernel while the machine waits for memory") << reclaiming(8, 10) << all << 0.0 << 19.0
                                                                      << false;
    QTest::newRow("in the kernel, the machine waiting for memory less long")
        << reclaiming(8, 3) << all << 0.0 << 69.0 << false;
    QTest::newRow("in the kernel, no task waiting for memory") << reclaiming(8, 0) << all << 0.0 << 99.0 << false;
    QTest::newRow("its own work while the machine waits for memory") << reclaiming(0, 10) << all << 0.0 << 99.0
                                                                     << false;
}

// Looks read from files the test writes, as the kernel's would read, and
// what the account makes of them.
void TestGapJudgement::ownTime()
{
    QFETCH(QStringList, looks);
    QFETCH(QList<qint64>, behind);
    QFETCH(double, sleptMs);
    QFETCH(double, ranMs);
    QFETCH(bool, contended);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    machineload::KernelFiles files;
    files.loadavg = (root + QStringLiteral("/loadavg")).toLocal8Bit();
    files.memoryPressure = (root + QStringLiteral("/pressure")).toLocal8Bit();
    files.tasks = (root + QStringLiteral("/task")).toLocal8Bit();
    files.mainTask = files.tasks + "/100";
    files.ownTask = files.tasks + "/101";
    files.fds = (root + QStringLiteral("/fd")).toLocal8Bit();
    files.fdinfo = (root + QStringLiteral("/fdinfo")).toLocal8Bit();
    QVERIFY(writeFile(root + "/loadavg", "0.50 0.40 0.30 2/345 4242\n"));
    QVERIFY(writeFile(root + "/task/101/schedstat", "1000 0 5\n"));
    QVERIFY(QDir().mkpath(root + "/fd"));
    // 5: the port, non-blocking; 6: a terminal opened blocking; 7: the
    // port's lock file; 8: a file of the program's own.
    const QList<std::pair<int, QString>> fds = {
        {5, "/dev/pts/9"}, {6, "/dev/pts/9"}, {7, "/var/lock/LCK..pts_9"}, {8, "/tmp/kestrow.log"}};
    for (const auto &[fd, target] : fds) {
        QVERIFY(QFile::link(target, root + "/fd/" + QString::number(fd)));
        QVERIFY(writeFile(root + "/fdinfo/" + QString::number(fd),
                          fd == 5 ? "pos:\t0\nflags:\t0104002\nmnt_id:\t25\n" : "pos:\t0\nflags:\t0100002\n"));
    }
    std::atomic<unsigned> mark{0};
    std::atomic<unsigned> opening{0};
    QMap<QByteArray, machineload::Thread> others;
    QList<machineload::Sample> samples;
    for (qsizetype i = 0; i < looks.size(); ++i) {
        const QStringList parts = looks[i].split(QStringLiteral(" | "));
        const QStringList f = parts[0].split(QLatin1Char(' '));
        // Its time in the kernel in clock ticks, after ten other fields.
        const QByteArray system = f.size() > 9
            ? " 1 2 3 4 5 6 7 8 9 10 0 " + QByteArray::number(f[9].toLongLong() * ::sysconf(_SC_CLK_TCK) / 1000)
            : QByteArray(" 1 2 3");
        QVERIFY(writeFile(root + "/task/100/stat", "100 (tst (x) y) " + f[0].toLatin1() + system + '\n'));
        if (f.size() > 10)
            QVERIFY(writeFile(root + "/pressure", "some avg10=0.00 avg60=0.00 avg300=0.00 total="
                                                      + QByteArray::number(f[10].toLongLong() * 1000)
                                                      + "\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"));
        QVERIFY(writeFile(root + "/task/100/schedstat",
                          QByteArray::number(qint64(f[1].toDouble() * kMs)) + ' '
                              + QByteArray::number(qint64(f[2].toDouble() * kMs)) + ' ' + f[3].toLatin1() + '\n'));
        QVERIFY(writeFile(root + "/task/100/syscall", parts[1].toLatin1() + '\n'));
        QVERIFY(writeFile(root + "/task/100/wchan", f[0] == "R" ? "0" : "hrtimer_nanosleep"));
        QVERIFY(writeFile(root + "/task/77/schedstat", "5 " + QByteArray::number(qint64(f[5].toDouble() * kMs)) + " 1\n"));
        QVERIFY(writeFile(root + "/task/77/stat", "77 (worker) " + (f.size() > 7 ? f[7].toLatin1() : "S") + " 1 2 3\n"));
        // Runnable tasks on the machine, the watcher among them.
        QVERIFY(writeFile(root + "/loadavg", "0.50 0.40 0.30 " + (f.size() > 6 ? f[6].toLatin1() : "2") + "/345 4242\n"));
        mark = f[4] == "1" ? 1 : 0;
        opening = f.size() > 8 && f[8] == "1" ? 1 : 0;
        samples << machineload::sampleOf(files, i * 10 * kMs, i * 10 * kMs, &mark, &opening, &others);
    }
    QList<machineload::Behind> windows;
    for (qsizetype i = 0; i + 1 < behind.size(); i += 2)
        windows.append({behind[i] * kMs, behind[i + 1] * kMs});
    const machineload::Own own = machineload::ownIn(samples, windows, 0, 100 * kMs, 2);
    QVERIFY(own.known);
    const double toMs = framework::kNsPerTick / 1e6;
    QVERIFY2(std::abs(own.sleptTicks * toMs - sleptMs) < 1e-6,
             qPrintable(QStringLiteral("slept %1 ms: %2").arg(own.sleptTicks * toMs).arg(own.looks)));
    QVERIFY2(std::abs(own.ranTicks * toMs - ranMs) < 1e-6, qPrintable(QString::number(own.ranTicks * toMs)));
    QCOMPARE(own.contended, contended);
    // An interval the looks do not reach is not accounted for.
    QVERIFY(!machineload::ownIn(samples, windows, 0, 101 * kMs, 2).known);
}

void TestGapJudgement::calls_data()
{
    QTest::addColumn<QByteArray>("syscall");
    QTest::addColumn<bool>("loopWait");
    QTest::addColumn<int>("call"); // machineload::Call
    QTest::addColumn<QByteArray>("name");

    const int own = int(machineload::Call::Own);
    const int notOwn = int(machineload::Call::NotOwn);
    QTest::newRow("running") << QByteArray("running") << false << int(machineload::Call::None) << QByteArray();
    QTest::newRow("nanosleep") << kNanosleep << false << own << QByteArray("nanosleep");
    QTest::newRow("poll, marked as its event loop's wait")
        << kPoll5 << true << int(machineload::Call::Loop) << QByteArray("its event loop's wait");
    QTest::newRow("poll of its own") << kPoll5 << false << own << QByteArray("poll");
    QTest::newRow("ppoll of its own") << QByteArray("271 0x0 0x0 0x7ffd 0x0 0x8 0x0 0x7ffd 0x7f") << false << own
                                      << QByteArray("ppoll");
    QTest::newRow("a lock") << kFutex << false << int(machineload::Call::OwnLock) << QByteArray("futex");
    QTest::newRow("a write to the non-blocking port")
        << writeTo(5) << false << notOwn << QByteArray("write on /dev/pts/9 (non-blocking)");
    QTest::newRow("a blocking write") << writeTo(6) << false << own << QByteArray("write on /dev/pts/9");
    QTest::newRow("a write to a file") << writeTo(8) << false << own << QByteArray("write on /tmp/kestrow.log");
    QTest::newRow("a read of a file") << kReadFile << false << notOwn << QByteArray("read on /tmp/kestrow.log");
    QTest::newRow("a descriptor that is gone") << writeTo(9) << false << notOwn << QByteArray("write");
    QTest::newRow("tcdrain") << QByteArray("16 0x5 0x5409 0x1 0x0 0x0 0x0 0x7ffd 0x7f") << false << own
                             << QByteArray("ioctl 0x5409 on /dev/pts/9 (non-blocking)");
    QTest::newRow("the output queue asked for")
        << QByteArray("16 0x5 0x5411 0x7ffd 0x0 0x0 0x0 0x7ffd 0x7f") << false << notOwn
        << QByteArray("ioctl 0x5411 on /dev/pts/9 (non-blocking)");
    QTest::newRow("the port's lock file synced") << fdatasyncOf(7) << false << notOwn
                                                 << QByteArray("fdatasync on /var/lock/LCK..pts_9");
    QTest::newRow("a file synced") << fdatasyncOf(8) << false << own << QByteArray("fdatasync on /tmp/kestrow.log");
    QTest::newRow("opening a file") << QByteArray("257 0xffffff9c 0x5566 0x80000 0x0 0x0 0x0 0x7ffd 0x7f") << false
                                    << notOwn << QByteArray("openat");
    QTest::newRow("no call") << kNoCall << false << notOwn << QByteArray("no call (a page read in)");
    QTest::newRow("an unknown call") << QByteArray("999 0x0 0x0 0x0 0x0 0x0 0x0 0x7ffd 0x7f") << false << notOwn
                                     << QByteArray("system call 999");
}

void TestGapJudgement::calls()
{
    QFETCH(QByteArray, syscall);
    QFETCH(bool, loopWait);
    QFETCH(int, call);
    QFETCH(QByteArray, name);
    const auto descriptor = [](int fd) {
        machineload::Descriptor d;
        d.known = fd >= 5 && fd <= 8;
        d.target = fd == 7 ? "/var/lock/LCK..pts_9" : fd == 8 ? "/tmp/kestrow.log" : "/dev/pts/9";
        d.nonBlocking = fd == 5;
        return d;
    };
    const machineload::CallKind kind = machineload::callOf(syscall, loopWait, descriptor);
    QCOMPARE(int(kind.call), call);
    QCOMPARE(kind.name, name);
}

void TestGapJudgement::kernelFiles()
{
    QCOMPARE(machineload::runnableOf("0.50 0.40 0.30 3/345 4242\n"), qint64(3));
    QCOMPARE(machineload::runnableOf("0.50 0.40\n"), qint64(-1));
    QCOMPARE(machineload::ranOf("869701 51401 2\n"), qint64(869701));
    QCOMPARE(machineload::runDelayOf("869701 51401 2\n"), qint64(51401));
    QCOMPARE(machineload::slicesOf("869701 51401 2\n"), qint64(2));
    QCOMPARE(machineload::slicesOf("869701 51401\n"), qint64(-1));
    QCOMPARE(machineload::stateOf("1542 (a (b) c) D 1 2 3"), 'D');
    QCOMPARE(machineload::systemTimeOf("1542 (a (b) c) S 1 1542 1 0 -1 4194304 7 0 0 0 12 25 0 0 20 0"),
             qint64(25) * (1000000000 / ::sysconf(_SC_CLK_TCK)));
    QCOMPARE(machineload::systemTimeOf("1542 (a (b) c) S 1 2 3"), qint64(-1));
    QCOMPARE(machineload::memoryStallOf("some avg10=0.00 avg60=0.12 avg300=0.40 total=359741\n"
                                        "full avg10=0.00 avg60=0.00 avg300=0.00 total=142\n"),
             qint64(359741000));
    QCOMPARE(machineload::memoryStallOf(""), qint64(-1));
    QCOMPARE(machineload::nonBlockingOf("pos:\t0\nflags:\t0104002\nmnt_id:\t25\n"), 1);
    QCOMPARE(machineload::nonBlockingOf("pos:\t0\nflags:\t02\n"), 0);
    QCOMPARE(machineload::nonBlockingOf("pos:\t0\n"), -1);
}

KESTROW_TEST_MAIN(TestGapJudgement)
#include "tst_gapjudgement.moc"
