#include "MainThreadLateness.h"

#include "framework/Ticks.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr double kNsPerTick = 1e9 / 60;
// How often the timer is due, in whole milliseconds (a timer's unit): a
// stall of the thread longer than this always shows in full but for at most
// this much.
constexpr int kIntervalMs = 4;
} // namespace

MainThreadLateness::MainThreadLateness()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { fired(); });
    m_startNs = framework::MonotonicNanoseconds();
    schedule(m_startNs);
}

void MainThreadLateness::stop()
{
    // A firing that is overdue now counts: the thread was held up until now.
    const qint64 due = overdueDueNs();
    if (due >= 0)
        m_firings.append({due, framework::MonotonicNanoseconds()});
    m_timer.stop();
}

qint64 MainThreadLateness::overdueDueNs() const
{
    return m_timer.isActive() && framework::MonotonicNanoseconds() > m_dueNs ? m_dueNs : -1;
}

void MainThreadLateness::schedule(qint64 fromNs)
{
    m_dueNs = fromNs + qint64(kIntervalMs) * 1000000;
    m_timer.start(kIntervalMs);
}

void MainThreadLateness::fired()
{
    const qint64 now = framework::MonotonicNanoseconds();
    m_firings.append({m_dueNs, now});
    schedule(now);
}

qint64 MainThreadLateness::worstBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs,
                                        qint64 overdueDueNs, qint64 nowNs)
{
    qint64 worst = 0;
    if (overdueDueNs >= 0 && overdueDueNs <= toNs && nowNs >= fromNs)
        worst = std::min(nowNs, toNs) - overdueDueNs;
    for (const Firing &f : firings)
        if (f.firedNs >= fromNs && f.dueNs <= toNs)
            worst = std::max(worst, f.firedNs - f.dueNs);
    return std::max<qint64>(0, worst);
}

qint64 MainThreadLateness::behindBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs,
                                         qint64 overdueDueNs, qint64 nowNs)
{
    const auto inside = [&](qint64 begin, qint64 end) {
        return std::max<qint64>(0, std::min(end, toNs) - std::max(begin, fromNs));
    };
    qint64 behind = overdueDueNs >= 0 ? inside(overdueDueNs, nowNs) : 0;
    for (const Firing &f : firings)
        behind += inside(f.dueNs, f.firedNs);
    return behind;
}

double MainThreadLateness::worstTicks() const
{
    return double(worstBetween(m_firings, 0, framework::MonotonicNanoseconds(), overdueDueNs(),
                               framework::MonotonicNanoseconds()))
        / kNsPerTick;
}

double MainThreadLateness::worstTicksBetween(double fromTick, double toTick) const
{
    return double(worstBetween(m_firings, qint64(fromTick * kNsPerTick), qint64(toTick * kNsPerTick),
                               overdueDueNs(), framework::MonotonicNanoseconds()))
        / kNsPerTick;
}

seqtables::Lateness MainThreadLateness::latenessBetween(double fromTick, double toTick) const
{
    const qint64 fromNs = qint64(fromTick * kNsPerTick);
    const qint64 toNs = qint64(toTick * kNsPerTick);
    const qint64 now = framework::MonotonicNanoseconds();
    seqtables::Lateness out;
    out.worstTicks = double(worstBetween(m_firings, fromNs, toNs, overdueDueNs(), now)) / kNsPerTick;
    out.ticks = double(behindBetween(m_firings, fromNs, toNs, overdueDueNs(), now)) / kNsPerTick;
    const QList<machineload::Sample> samples = m_machine.samplesThrough(toNs);
    const machineload::Busy busy = m_machine.busyIn(samples, fromNs, toNs);
    // Asleep in the event loop's wait while the timer was overdue: woken
    // late.
    double wokenLate = 0;
    QList<Firing> firings = m_firings;
    if (overdueDueNs() >= 0)
        firings.append({overdueDueNs(), now});
    for (const Firing &f : firings) {
        const qint64 from = std::max(f.dueNs, fromNs);
        const qint64 to = std::min(f.firedNs, toNs);
        if (to - from >= machineload::kWatcherLateNs)
            wokenLate += m_machine.busyIn(samples, from, to).inLoopTicks;
    }
    out.tookTicks = busy.tookTicks + wokenLate;
    out.known = busy.known;
    out.missing = busy.missing;
    out.busyKinds = busy.kinds;
    if (wokenLate >= 0.05)
        out.busyKinds = QStringLiteral("the main thread's event loop woken late for %1 ticks").arg(wokenLate, 0, 'f', 1)
            + (out.busyKinds.isEmpty() ? QString() : QStringLiteral(", ") + out.busyKinds);
    return out;
}

seqtables::Judgement MainThreadLateness::stallsIn(const QList<Firing> &firings,
                                                  const std::function<machineload::Busy(qint64, qint64)> &took,
                                                  qint64 startNs, double blockTicks, double stallTicks)
{
    seqtables::Judgement out;
    QStringList stalls;
    for (const Firing &f : firings) {
        const double late = double(f.firedNs - f.dueNs) / kNsPerTick;
        if (late <= std::min(blockTicks, stallTicks))
            continue;
        const machineload::Busy busy = took(f.dueNs, f.firedNs);
        const QString when = QStringLiteral("for %1 ticks from %2 ticks into the measurement")
                                 .arg(late, 0, 'f', 1)
                                 .arg(double(f.dueNs - startNs) / kNsPerTick, 0, 'f', 1);
        if (!busy.known) {
            out.notJudged << QStringLiteral("whether the main thread was held ") + when;
            out.excuses << busy.missing;
            continue;
        }
        // The whole window is overdue: its sleep in the event loop's wait
        // was a late wake-up.
        const double taken = std::min(late, busy.tookTicks + busy.inLoopTicks);
        const double asleep = late - taken - std::min(late - taken, busy.ranTicks);
        if (late - taken <= stallTicks && asleep <= blockTicks)
            continue;
        stalls << when
                + QStringLiteral(", the machine took %1 of them (%2 of them woken late in the event loop), the thread "
                                 "ran for %3%4")
                      .arg(taken, 0, 'f', 1)
                      .arg(busy.inLoopTicks, 0, 'f', 1)
                      .arg(busy.ranTicks, 0, 'f', 1)
                      .arg(busy.kinds.isEmpty() ? QString() : QStringLiteral(" (") + busy.kinds + QLatin1Char(')'));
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
    QList<Firing> firings = m_firings;
    const qint64 due = overdueDueNs();
    if (due >= 0)
        firings.append({due, framework::MonotonicNanoseconds()});
    const QList<machineload::Sample> samples = m_machine.samplesThrough(firings.isEmpty() ? 0 : firings.constLast().firedNs);
    return stallsIn(firings, [&](qint64 from, qint64 to) { return m_machine.busyIn(samples, from, to); }, m_startNs,
                    kOwnBlockTicks, kOwnStallTicks);
}
