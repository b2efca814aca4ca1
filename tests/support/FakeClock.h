#pragma once
// A clock for the engine in which time passes only when the engine waits, so
// a whole sequence runs in milliseconds and its waits are counted exactly.
#include "engine/Clock.h"

#include <functional>

namespace fakes {

class FakeClock : public engine::Clock
{
public:
    qint32 now = 0;
    int idlePasses = 0;
    std::function<void()> onYield; // runs at every yield, as events would
    qint32 ticks() override { return now; }
    void idlePass() override
    {
        ++idlePasses;
        if (onYield)
            onYield();
    }
    bool waitTicks(qint32 n, const std::function<bool()> &stop) override
    {
        if (onYield)
            onYield();
        if (stop && stop())
            return false;
        now += qMax(n, 0);
        return true;
    }
};

// Installs a fake clock for its lifetime.
class ScopedFakeClock
{
public:
    ScopedFakeClock() { engine::SetClock(&clock); }
    ~ScopedFakeClock() { engine::SetClock(nullptr); }
    ScopedFakeClock(const ScopedFakeClock &) = delete;
    ScopedFakeClock &operator=(const ScopedFakeClock &) = delete;
    FakeClock clock;
};

} // namespace fakes
