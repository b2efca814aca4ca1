#include "MainThreadLateness.h"

#include "framework/Ticks.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr double kNsPerTick = 1e9 / 60;
// A tick, in whole milliseconds (a timer's unit).
constexpr int kIntervalMs = 16;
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
    seqtables::Lateness out;
    out.ticks = worstTicksBetween(fromTick, toTick);
    const machineload::Busy busy =
        m_machine.busyBetween(qint64(fromTick * kNsPerTick), qint64(toTick * kNsPerTick));
    out.busyTicks = busy.ticks;
    out.busyKinds = busy.kinds;
    return out;
}

QString MainThreadLateness::ownStalls() const
{
    if (!seqtables::kUpperBoundsJudged)
        return {};
    QList<Firing> firings = m_firings;
    const qint64 due = overdueDueNs();
    if (due >= 0)
        firings.append({due, framework::MonotonicNanoseconds()});
    QStringList stalls;
    for (const Firing &f : firings) {
        const double late = double(f.firedNs - f.dueNs) / kNsPerTick;
        if (late <= seqtables::kJudgeableLateTicks)
            continue;
        const machineload::Busy busy = m_machine.busyBetween(f.dueNs, f.firedNs);
        if (late - busy.ticks <= seqtables::kJudgeableLateTicks)
            continue;
        stalls << QStringLiteral("for %1 ticks from %2 ticks into the measurement, the machine busy for %3 of them%4")
                      .arg(late, 0, 'f', 1)
                      .arg(double(f.dueNs - m_startNs) / kNsPerTick, 0, 'f', 1)
                      .arg(std::min(late, busy.ticks), 0, 'f', 1)
                      .arg(busy.kinds.isEmpty() ? QString() : QStringLiteral(" (") + busy.kinds + QLatin1Char(')'));
    }
    if (stalls.isEmpty())
        return {};
    return QStringLiteral("the program held its main thread (no events ran) ") + stalls.join(QStringLiteral("; "));
}
