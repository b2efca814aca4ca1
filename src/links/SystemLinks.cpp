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

} // namespace engine
