/*
 * Runs the pauses as clock tick waits, sixty ticks a second.
 */
#include "engine/Waits.h"

#include "engine/Clock.h"

namespace engine {

void Wait150miliseconds()
{
    clock().waitTicks(kWait150milisecondsTicks, {});
}

void WaitSeconds(qint32 n)
{
    clock().waitTicks(n * 60, {});
}

} // namespace engine
