/*
 * Creates a serial link always and a USB link only when a driver is given, both owned by owner;
 * otherwise the Usb entry's link is null.
 */
#include "links/SystemLinks.h"

#include "links/Serial1.h"
#include "links/UsbLink.h"

namespace engine {

Links MakeSystemLinks(FTDId2xx *driver, QObject *owner)
{
    auto *serial = new Serial1(owner);
    serial->setObjectName(QStringLiteral("Serial1"));
    UsbLink *usb = nullptr;
    if (driver) {
        usb = new UsbLink(owner);
        usb->setDriver(driver);
    }
    return {{PortRef::Kind::Serial, serial}, {PortRef::Kind::Usb, usb}};
}

} // namespace engine
