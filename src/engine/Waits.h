#pragma once
#include <QtGlobal>
#include <functional>

namespace engine {

// The central units' pauses; both let events run while they pass.
constexpr qint32 kWait150milisecondsTicks = 10; // 1/6 second, not quite 150 ms
void Wait150miliseconds();
void WaitSeconds(qint32 n);

// Idle passes a writer waits for CTS before it gives a byte up.
constexpr int kCtsPassLimit = 10000;

} // namespace engine
