#pragma once
#include <QtGlobal>
#include <functional>

namespace engine {

// The engine's sense of time: the tick counter, the idle pass and the waits.
// The real clock sleeps in the event loop; unit tests install a recording
// fake so that a whole sequence runs in milliseconds.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint32 ticks() = 0;
    // One pass of the event loop.
    virtual void idlePass() = 0;
    // At least n ticks, letting events run; returns early (false) as soon as
    // stop() holds. Yields at least once, also for n <= 0.
    virtual bool waitTicks(qint32 n, const std::function<bool()> &stop) = 0;
};

Clock &clock();
// Installs a clock; nullptr puts the real one back.
void SetClock(Clock *clock);

} // namespace engine
