#include "links/SystemLinks.h"

#include "links/Serial1.h"
#include "links/UsbLink.h"

namespace engine {

SystemLinks MakeSystemLinks(FTDId2xx *driver)
{
    SystemLinks links;
    links.serial = new Serial1;
    links.serial->setObjectName(QStringLiteral("Serial1"));
    if (driver) {
        links.usb = new UsbLink;
        links.usb->setDriver(driver);
    }
    return links;
}

Links SystemLinks::all() const
{
    return {{PortRef::Kind::Serial, serial}, {PortRef::Kind::Usb, usb}};
}

void SystemLinks::giveTo(QObject *owner) const
{
    serial->setParent(owner);
    if (usb)
        usb->setParent(owner);
}

} // namespace engine
