#pragma once
#include <QtGlobal>
#include <functional>

// The program's clock: ticks of 1/60 second from a monotonic clock, and the
// waits that let the event loop run while they pass.
namespace framework {

// Nanoseconds in a tick.
inline constexpr double kNsPerTick = 1e9 / 60;

// Ticks since the program started (60 a second, monotonic).
qint32 Ticks();
// The same clock in nanoseconds, for measuring waits precisely.
qint64 MonotonicNanoseconds();

// One idle pass: runs the pending events, then sleeps about 1 ms in the event
// loop. Never spins the processor.
void IdlePass();

// Sleeps in the event loop until at least n ticks have passed; events run
// meanwhile. Yields at least once, also for n <= 0. When stop is given, it is
// asked after every event-loop pass and ends the wait early: the result is
// then false.
bool WaitTicks(qint32 n, const std::function<bool()> &stop = {});

} // namespace framework
