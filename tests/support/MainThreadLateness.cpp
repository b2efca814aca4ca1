#include "MainThreadLateness.h"

#include "framework/Ticks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>

using framework::kNsPerTick;

namespace {
// How often the timer is due, in whole milliseconds (a timer's unit): a
// stall of the thread longer than this always shows in full but for at most
// this much.
constexpr int kIntervalMs = 4;

// What of its time in the kernel was reclaiming memory for the machine, for
// a reason: " (and 3.2 in the kernel while the machine was short of memory,
// the machine's)".
QString reclaimed(const machineload::Own &own)
{
    if (own.reclaimTicks < 0.05)
        return {};
    return QStringLiteral(" (and %1 in the kernel while the machine was short of memory, the machine's)")
        .arg(own.reclaimTicks, 0, 'f', 1);
}

// One look at the main thread, a line of the stall log: when (ms after
// `originNs`), how late the look came and how long it took, the thread's
// state, counters and call, the machine's wait for memory, the tasks
// runnable outside the process, the other threads' states.
QByteArray lookLine(const machineload::Sample &look, qint64 originNs)
{
    const auto optional = [](const std::optional<qint64> &v, double scale, int decimals) {
        return v ? QByteArray::number(double(*v) / scale, 'f', decimals) : QByteArray("?");
    };
    return "    +" + QByteArray::number(double(look.ns - originNs) / 1e6, 'f', 1) + " ms (late "
           + QByteArray::number(double(look.lateNs) / 1e6, 'f', 1) + ", took "
           + QByteArray::number(double(look.tookNs) / 1e6, 'f', 1) + ") " + look.state + " slices "
           + optional(look.slices, 1, 0) + " ran " + optional(look.ranNs, 1e6, 2) + " delay "
           + optional(look.runDelayNs, 1e6, 2) + " sys " + optional(look.systemNs, 1e6, 0) + " majflt "
           + optional(look.majorFaults, 1, 0) + " memstall " + optional(look.memoryStallNs, 1e6, 1) + " outside "
           + QByteArray::number(look.runningOutside) + (look.threadsCameOrWent ? " threads changed" : "")
           + (look.raced ? " raced" : "") + ' ' + look.what + " | " + look.callLine.left(60) + " | others "
           + look.others + '\n';
}

// The looks around one time the thread was behind its timer (from when the
// timer was due to when it fired): from a look before to two after.
void writeLooks(QFile &file, const QList<machineload::Sample> &samples, qint64 dueNs, qint64 firedNs)
{
    for (const machineload::Sample &look : samples)
        if (look.ns >= dueNs - 2000000 && look.ns <= firedNs + 4000000)
            file.write(lookLine(look, dueNs));
}
} // namespace

MainThreadLateness::MainThreadLateness()
{
    // The event loop's wait, as the dispatcher announces it; any event it
    // delivers ends it (Qt's timers and socket notifiers arrive as events
    // too, and "awake" is not announced after every wait).
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { markLoopWait(true); },
                Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { markLoopWait(false); },
                Qt::DirectConnection);
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { fired(); });
    m_startNs = framework::MonotonicNanoseconds();
    schedule();
}

MainThreadLateness::~MainThreadLateness()
{
    // A test that ended before it judged the stalls (a gap over its bound
    // fails first) still leaves them in the stall log.
    if (!m_stallsLogged && !qgetenv("KESTROW_STALL_LOG").isEmpty())
        ownStalls();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void MainThreadLateness::markLoopWait(bool waiting)
{
    // Only the main thread writes it.
    const unsigned mark = m_loopMark.load(std::memory_order_relaxed);
    if (bool(mark & 1) != waiting)
        m_loopMark.store(mark + 1);
}

bool MainThreadLateness::eventFilter(QObject *, QEvent *)
{
    markLoopWait(false);
    return false;
}

void MainThreadLateness::stop()
{
    // A firing that is overdue now counts: the thread was held up until now.
    m_firings = firingsNow();
    m_timer.stop();
}

QList<MainThreadLateness::Firing> MainThreadLateness::firingsNow() const
{
    const qint64 now = framework::MonotonicNanoseconds();
    return withOverdue(m_firings, m_timer.isActive() && now > m_dueNs ? m_dueNs : -1, now);
}

void MainThreadLateness::schedule()
{
    m_timer.start(kIntervalMs);
    // Taken after the timer is started: when this is past, so is the
    // timer's own due time, and an event loop that wakes runs it.
    m_dueNs = framework::MonotonicNanoseconds() + qint64(kIntervalMs) * 1000000;
}

void MainThreadLateness::fired()
{
    m_firings.append({m_dueNs, framework::MonotonicNanoseconds()});
    schedule();
}

QList<MainThreadLateness::Firing> MainThreadLateness::withOverdue(QList<Firing> firings, qint64 overdueDueNs,
                                                                   qint64 nowNs)
{
    if (overdueDueNs >= 0 && nowNs > overdueDueNs)
        firings.append({overdueDueNs, nowNs});
    return firings;
}

qint64 MainThreadLateness::worstBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs)
{
    qint64 worst = 0;
    for (const Firing &f : firings)
        if (f.firedNs >= fromNs && f.dueNs <= toNs)
            worst = std::max(worst, std::min(f.firedNs, toNs) - f.dueNs);
    return std::max<qint64>(0, worst);
}

qint64 MainThreadLateness::behindBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs)
{
    qint64 behind = 0;
    for (const Firing &f : firings)
        behind += std::max<qint64>(0, std::min(f.firedNs, toNs) - std::max(f.dueNs, fromNs));
    return behind;
}

QList<machineload::Behind> MainThreadLateness::behindOf(const QList<Firing> &firings)
{
    QList<machineload::Behind> out;
    for (const Firing &f : firings)
        if (f.firedNs > f.dueNs)
            out.append({f.dueNs, f.firedNs});
    return out;
}

double MainThreadLateness::worstTicks() const
{
    return double(worstBetween(firingsNow(), 0, framework::MonotonicNanoseconds())) / kNsPerTick;
}

seqtables::Lateness MainThreadLateness::latenessBetween(double fromTick, double toTick) const
{
    const qint64 fromNs = qint64(fromTick * kNsPerTick);
    const qint64 toNs = qint64(toTick * kNsPerTick);
    const QList<Firing> firings = firingsNow();
    const machineload::Own own = m_machine.ownIn(m_machine.samplesThrough(toNs), behindOf(firings), fromNs, toNs);
    const seqtables::Lateness out = latenessOf(own, toTick - fromTick, double(behindBetween(firings, fromNs, toNs)) / kNsPerTick,
                                               double(worstBetween(firings, fromNs, toNs)) / kNsPerTick);
    // The stall log also gets every time judged over its bound, with what
    // the looks saw in it.
    const QByteArray log = qgetenv("KESTROW_STALL_LOG");
    if (!log.isEmpty())
        writeOverLog(QString::fromLocal8Bit(log), fromNs, toNs, firings, out, own);
    return out;
}

void MainThreadLateness::writeOverLog(const QString &path, qint64 fromNs, qint64 toNs, const QList<Firing> &firings,
                                      const seqtables::Lateness &lateness, const machineload::Own &own) const
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write(QStringLiteral("%1 %2: over its bound, %3 ticks long from %4: behind %5, ran %6 (reclaim %7, memory "
                              "waited %8)%9%10, slept %11 of its own, unseen %12; %13\n")
                   .arg(QCoreApplication::applicationName(), QString::fromLatin1(QTest::currentTestFunction()))
                   .arg(double(toNs - fromNs) / kNsPerTick, 0, 'f', 2)
                   .arg(double(fromNs - m_startNs) / kNsPerTick, 0, 'f', 1)
                   .arg(lateness.ticks, 0, 'f', 2)
                   .arg(own.ranTicks, 0, 'f', 2)
                   .arg(own.reclaimTicks, 0, 'f', 2)
                   .arg(own.memoryWaitTicks, 0, 'f', 2)
                   .arg(own.contended ? QStringLiteral(", contended") : QString())
                   .arg(own.workKnown ? QString() : QStringLiteral(", work not known"))
                   .arg(own.sleptTicks, 0, 'f', 2)
                   .arg(own.unseenTicks, 0, 'f', 2)
                   .arg(machineload::looksText(own))
                   .toUtf8());
    // Each time in it the thread was behind its timer for longer than the
    // watcher's period (a shorter one may hold no look), look by look (ms
    // after the timer was due).
    const QList<machineload::Sample> samples = m_machine.samplesThrough(toNs);
    for (const Firing &f : firings) {
        const qint64 dueNs = std::max(f.dueNs, fromNs);
        const qint64 firedNs = std::min(f.firedNs, toNs);
        if (firedNs - dueNs <= 2000000)
            continue;
        file.write(QStringLiteral("  behind %1 ticks from %2\n")
                       .arg(double(f.firedNs - f.dueNs) / kNsPerTick, 0, 'f', 1)
                       .arg(double(f.dueNs - m_startNs) / kNsPerTick, 0, 'f', 1)
                       .toUtf8());
        writeLooks(file, samples, f.dueNs, f.firedNs);
    }
}

seqtables::Lateness MainThreadLateness::latenessOf(const machineload::Own &own, double lengthTicks,
                                                   double behindTicks, double worstTicks)
{
    seqtables::Lateness out;
    out.worstTicks = worstTicks;
    out.ticks = behindTicks;
    // Its work beyond what a correct program works there counts, however
    // busy the machine.
    const double work = std::max(0.0, own.ranTicks - kWorkTicks);
    out.ownTicks = std::min(out.ticks, own.sleptTicks + (own.workKnown ? work : 0.0));
    QStringList unsure;
    if (!own.workKnown) {
        out.unsureTicks = std::min(out.ticks - out.ownTicks, work);
        out.unplacedTicks = std::max(0.0, lengthTicks - behindTicks);
        unsure << machineload::workUnknownText(own);
    }
    // Time behind that no look saw may have been a sleep of its own.
    if (own.unseenTicks > 0) {
        out.unsureTicks = std::min(out.ticks - out.ownTicks, out.unsureTicks + own.unseenTicks);
        unsure << machineload::unseenText(own);
    }
    out.unsure = unsure.join(QStringLiteral("; "));
    out.known = own.known;
    out.missing = own.missing;
    out.account = accountText(own);
    return out;
}

QString MainThreadLateness::accountText(const machineload::Own &own)
{
    const QString looks = machineload::looksText(own);
    return QStringLiteral("it ran for %1 ticks%2%3 and slept %4 in calls of its own")
               .arg(own.ranTicks, 0, 'f', 1)
               .arg(reclaimed(own))
               .arg(own.contended ? QStringLiteral(" while other tasks waited for a processor") : QString())
               .arg(own.sleptTicks, 0, 'f', 1)
        + (looks.isEmpty() ? QString() : QStringLiteral("; the looks saw it ") + looks);
}

seqtables::Judgement MainThreadLateness::stallsIn(const QList<Firing> &firings,
                                                  const std::function<machineload::Own(qint64, qint64)> &own,
                                                  qint64 startNs)
{
    seqtables::Judgement out;
    QStringList stalls;
    for (const Firing &f : firings) {
        const double late = double(f.firedNs - f.dueNs) / kNsPerTick;
        if (late <= kOwnSleepTicks)
            continue;
        const machineload::Own mine = own(f.dueNs, f.firedNs);
        const QString when = QStringLiteral("for %1 ticks from %2 ticks into the measurement")
                                 .arg(late, 0, 'f', 1)
                                 .arg(double(f.dueNs - startNs) / kNsPerTick, 0, 'f', 1);
        if (!mine.known) {
            out.notJudged << QStringLiteral("whether the main thread was held ") + when;
            out.excuses << mine.missing;
            continue;
        }
        const double workBound = mine.contended ? kOwnWorkContendedTicks : kOwnWorkTicks;
        const bool sleptTooLong = mine.sleptTicks > kOwnSleepTicks;
        const bool workedTooLong = mine.ranTicks > workBound;
        if (!sleptTooLong && workedTooLong && !mine.workKnown) {
            out.notJudged << QStringLiteral("whether the main thread was held ") + when;
            out.excuses << machineload::workUnknownText(mine);
            continue;
        }
        // Time no look saw may have been a sleep of its own: never passed
        // in silence.
        if (!sleptTooLong && !workedTooLong && mine.sleptTicks + mine.unseenTicks > kOwnSleepTicks) {
            out.notJudged << QStringLiteral("whether the main thread was held ") + when;
            out.excuses << machineload::unseenText(mine);
            continue;
        }
        if (!sleptTooLong && !workedTooLong)
            continue;
        const QString looks = machineload::looksText(mine);
        stalls << when
                + QStringLiteral(": it slept %1 ticks in calls of its own (%2 allowed) and ran for %3%4 (%5 allowed%6)")
                      .arg(mine.sleptTicks, 0, 'f', 1)
                      .arg(kOwnSleepTicks)
                      .arg(mine.ranTicks, 0, 'f', 1)
                      .arg(reclaimed(mine))
                      .arg(workBound)
                      .arg(mine.contended ? QStringLiteral(", other tasks waiting for a processor") : QString())
                + (looks.isEmpty() ? QString() : QStringLiteral("; the looks saw it ") + looks);
    }
    if (!stalls.isEmpty())
        out.problem = QStringLiteral("the program held its main thread (no events ran) ")
            + stalls.join(QStringLiteral("; "));
    return out;
}

seqtables::Judgement MainThreadLateness::ownStalls() const
{
    if (!seqtables::kUpperBoundsJudged)
        return {};
    const QList<Firing> firings = firingsNow();
    const QList<machineload::Sample> samples =
        m_machine.samplesThrough(firings.isEmpty() ? 0 : firings.constLast().firedNs);
    const QList<machineload::Behind> behind = behindOf(firings);
    const auto own = [&](qint64 from, qint64 to) { return m_machine.ownIn(samples, behind, from, to); };
    // KESTROW_STALL_LOG names a file that gets every stall, judged a fault
    // or not, with what the looks saw: for finding out what holds the
    // program on a given machine.
    const QByteArray log = qgetenv("KESTROW_STALL_LOG");
    if (!log.isEmpty()) {
        writeStallLog(QString::fromLocal8Bit(log), firings, samples, own);
        m_stallsLogged = true;
    }
    return stallsIn(firings, own, m_startNs);
}

void MainThreadLateness::writeStallLog(const QString &path, const QList<Firing> &firings,
                                       const QList<machineload::Sample> &samples,
                                       const std::function<machineload::Own(qint64, qint64)> &own) const
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    for (const Firing &f : firings) {
        if (double(f.firedNs - f.dueNs) / kNsPerTick <= kOwnSleepTicks)
            continue;
        const machineload::Own mine = own(f.dueNs, f.firedNs);
        file.write(QStringLiteral("%1 %2: late %3 ticks from %4, slept %5 of its own, ran %6 (reclaim %7, memory "
                                  "waited %8, %9 pages read in)%10%11%12, unseen %13; %14\n")
                       .arg(QCoreApplication::applicationName(), QString::fromLatin1(QTest::currentTestFunction()))
                       .arg(double(f.firedNs - f.dueNs) / kNsPerTick, 0, 'f', 1)
                       .arg(double(f.dueNs - m_startNs) / kNsPerTick, 0, 'f', 1)
                       .arg(mine.sleptTicks, 0, 'f', 2)
                       .arg(mine.ranTicks, 0, 'f', 2)
                       .arg(mine.reclaimTicks, 0, 'f', 2)
                       .arg(mine.memoryWaitTicks, 0, 'f', 2)
                       .arg(mine.majorFaults)
                       .arg(mine.contended ? QStringLiteral(", contended") : QString())
                       .arg(mine.workKnown ? QString() : QStringLiteral(", work not known"))
                       .arg(mine.known ? QString() : QStringLiteral(", not known"))
                       .arg(mine.unseenTicks, 0, 'f', 2)
                       .arg(machineload::looksText(mine))
                       .toUtf8());
        // Look by look (ms after the due time).
        writeLooks(file, samples, f.dueNs, f.firedNs);
    }
}

seqtables::Judgement judgeEndedSoon(const QString &what, qint64 fromNs, qint64 endedNs, double boundTicks,
                                    const MainThreadLateness &lateness)
{
    seqtables::Judgement out;
    const double took = double(endedNs - fromNs) / kNsPerTick;
    seqtables::judgeBound(out, what, took, boundTicks, [&] {
        return lateness.latenessBetween(double(fromNs) / kNsPerTick, double(endedNs) / kNsPerTick);
    });
    return out;
}
