/*
 * Supplies the engine's clock: by default a real one that forwards to the framework's ticks and
 * waits; SetClock swaps it.
 */
#include "engine/Clock.h"

#include "framework/Ticks.h"

namespace engine {

namespace {
class RealClock : public Clock
{
public:
    qint32 ticks() override { return framework::Ticks(); }
    void idlePass() override { framework::IdlePass(); }
    bool waitTicks(qint32 n, const std::function<bool()> &stop) override { return framework::WaitTicks(n, stop); }
};

RealClock g_real;
Clock *g_clock = &g_real;
} // namespace

Clock &clock()
{
    return *g_clock;
}

void SetClock(Clock *c)
{
    // A null pointer restores the real clock.
    g_clock = c ? c : &g_real;
}

} // namespace engine
