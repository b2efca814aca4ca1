#pragma once
#include <QtGlobal>

namespace engine {

// The line settings the window shows, read once from its controls and handed
// to whichever link opens the port.
struct LineSettings
{
    enum class Parity { None, Odd, Even };
    enum class StopBits { One, OneAndHalf, Two };

    qint32 baud = 2400;
    int dataBits = 8; // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::Two;
    bool ctsFlowControl = true;
    // Initialise the interface with a break pulse after opening.
    bool doBreak = true;
};

} // namespace engine
