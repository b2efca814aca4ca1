#include "engine/Waits.h"

#include "framework/Ticks.h"

namespace engine {

void Wait150miliseconds()
{
    framework::WaitTicks(kWait150milisecondsTicks);
}

void WaitSeconds(qint32 n)
{
    framework::WaitTicks(n * 60);
}

} // namespace engine
