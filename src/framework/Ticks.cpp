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
    return static_cast<qint32>(MonotonicNanoseconds() * 60 / kNsPerSecond);
}

void IdlePass()
{
    sleepInEventLoop(1);
}

void WaitTicks(qint32 n)
{
    const qint64 start = MonotonicNanoseconds();
    const qint64 deadline = start + (n > 0 ? qint64(n) * kNsPerSecond / 60 : 0);
    bool yielded = false;
    for (;;) {
        const qint64 now = MonotonicNanoseconds();
        if (now >= deadline && yielded)
            return;
        const qint64 remaining = deadline - now;
        const int ms = remaining > 0 ? int((remaining + 999999) / 1000000) : 1;
        sleepInEventLoop(ms);
        yielded = true;
    }
}

} // namespace framework
