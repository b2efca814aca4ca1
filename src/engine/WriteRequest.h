#pragma once
#include "engine/CentralUnitProfile.h"
#include "links/LineSettings.h"
#include "links/PortRef.h"

#include <QtGlobal>

namespace engine {

// One register write, as the Set command asks for it.
struct WriteRequest {
    CentralUnit unit = CentralUnit::Mrkl6021;
    PortRef port;
    LineSettings settings;
    qint32 regV = 0;
    qint32 value = 0;
    int language = 0;
    bool precheck = false;   // Intellibox: ask its special options first
    qint32 address = 0;      // addressed units: the loco address
    bool dcc = false;        // addressed units: the decoder is a DCC decoder
};

} // namespace engine
