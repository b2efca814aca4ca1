#pragma once
#include "links/Link.h"

class FTDId2xx;
class QObject;

namespace engine {

class Serial1;
class UsbLink;

// The links the program works on: one for the system's serial ports (the
// object named "Serial1") and one for the USB adapters of the D2XX driver
// (none without a driver). Neither has a parent: whoever takes them owns them.
struct SystemLinks {
    Serial1 *serial = nullptr;
    UsbLink *usb = nullptr;

    // Each link with the kind of port row it serves.
    Links all() const;
    // Hands every link to an owner.
    void giveTo(QObject *owner) const;
};
SystemLinks MakeSystemLinks(FTDId2xx *driver);

} // namespace engine
