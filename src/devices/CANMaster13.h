#pragma once

// Builds the CAN frames of the CC-Schnitte-2. The program keeps one for its
// whole run.
class CANMaster13
{
public:
    void Init();
};
