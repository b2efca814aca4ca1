/*
 * Measures time on a steady clock whose zero is taken as the program's statics start, and waits by
 * running nested event loops so events keep being handled.
 */
#include "framework/Ticks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace framework {

namespace {
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
const qint64 kEpoch = nowNs();
constexpr qint64 kNsPerSecond = 1000000000LL;

// Runs a nested event loop for about ms milliseconds.
void sleepInEventLoop(int ms)
{
    // Without an application object there is no loop to run, so the thread just sleeps.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec(QEventLoop::AllEvents);
}
} // namespace

qint64 MonotonicNanoseconds()
{
    return nowNs() - kEpoch;
}

qint32 Ticks()
{
    // Truncates: 2.5 s elapsed is 2.5e9 * 60 / 1e9 = 150 ticks, and 16 ms reads 0.
    return static_cast<qint32>(MonotonicNanoseconds() * 60 / kNsPerSecond);
}

void IdlePass()
{
    sleepInEventLoop(1);
}

bool WaitTicks(qint32 n, const std::function<bool()> &stop)
{
    // With a stop condition the wait sleeps in short slices, so that it ends
    // soon after the condition comes true.
    constexpr int kSliceMs = 16;
    const qint64 start = MonotonicNanoseconds();
    // n = 3 puts the deadline 50 ms after start; n <= 0 puts it at the start itself.
    const qint64 deadline = start + (n > 0 ? qint64(n) * kNsPerSecond / 60 : 0);
    bool yielded = false;
    for (;;) {
        // stop is first asked after a sleep, and the deadline ends nothing before one, so at least
        // one pass runs.
        if (yielded && stop && stop())
            return false;
        const qint64 now = MonotonicNanoseconds();
        if (now >= deadline && yielded)
            return true;
        const qint64 remaining = deadline - now;
        // Rounded up to whole milliseconds so the wait never ends early; a deadline already past
        // on the first pass still sleeps 1 ms.
        int ms = remaining > 0 ? int((remaining + 999999) / 1000000) : 1;
        if (stop && ms > kSliceMs)
            ms = kSliceMs;
        sleepInEventLoop(ms);
        yielded = true;
    }
}

} // namespace framework
