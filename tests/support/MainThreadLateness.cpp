#include "MainThreadLateness.h"

#include "framework/Ticks.h"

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
    schedule(framework::MonotonicNanoseconds());
}

void MainThreadLateness::stop()
{
    // A firing that is overdue now counts: the thread was held up until now.
    if (m_timer.isActive()) {
        const qint64 now = framework::MonotonicNanoseconds();
        if (now > m_dueNs)
            m_firings.append({m_dueNs, now});
    }
    m_timer.stop();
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

double MainThreadLateness::worstTicks() const
{
    qint64 worst = m_timer.isActive() ? framework::MonotonicNanoseconds() - m_dueNs : 0;
    for (const Firing &f : m_firings)
        worst = std::max(worst, f.firedNs - f.dueNs);
    return double(worst) / kNsPerTick;
}

double MainThreadLateness::worstTicksBetween(double fromTick, double toTick) const
{
    const qint64 from = qint64(fromTick * kNsPerTick);
    const qint64 to = qint64(toTick * kNsPerTick);
    qint64 worst = 0;
    if (m_timer.isActive() && m_dueNs <= to)
        worst = std::min(framework::MonotonicNanoseconds(), to) - m_dueNs;
    for (const Firing &f : m_firings)
        if (f.firedNs >= from && f.dueNs <= to)
            worst = std::max(worst, f.firedNs - f.dueNs);
    return double(worst) / kNsPerTick;
}
