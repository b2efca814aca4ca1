/*
 * A thread started in the constructor sleeps one tick at a time and records how late each wake-up
 * came, in atomics the test reads from its own thread; the destructor sets m_stop under the mutex,
 * wakes the thread and joins it.
 */
#include "WakeLateness.h"

#include "framework/Ticks.h"

#include <algorithm>
#include <chrono>

namespace {
// 16666666 ns; integer division drops the fraction.
constexpr qint64 kNsPerTick = 1000000000LL / 60;
}

WakeLateness::WakeLateness()
    : m_thread([this] { run(); })
{
}

WakeLateness::~WakeLateness()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    m_thread.join();
}

double WakeLateness::worstTicks() const
{
    return double(m_worstNs.load()) / double(kNsPerTick);
}

int WakeLateness::wakeUps() const
{
    return m_wakeUps.load();
}

void WakeLateness::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Due is counted from now, not from the last due time, so one late wake-up does not make
        // the next ones late.
        const qint64 due = framework::MonotonicNanoseconds() + kNsPerTick;
        // Sleeps until the tick is over (or until stopped), as a wait of the
        // program does.
        while (!m_stop && framework::MonotonicNanoseconds() < due) {
            const qint64 left = due - framework::MonotonicNanoseconds();
            m_stopped.wait_for(lock, std::chrono::nanoseconds(std::max<qint64>(left, 0)));
        }
        if (m_stop)
            return;
        const qint64 late = framework::MonotonicNanoseconds() - due;
        qint64 worst = m_worstNs.load();
        while (late > worst && !m_worstNs.compare_exchange_weak(worst, late)) {
        }
        ++m_wakeUps;
    }
}
