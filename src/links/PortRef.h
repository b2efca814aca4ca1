#pragma once
#include <QString>

namespace engine {

// A port as the port list names it: what one row of the list opens.
struct PortRef {
    enum class Kind { None, Serial, Usb };
    Kind kind = Kind::None;
    QString name;         // as the list shows it
    QString path;         // a serial port's device; empty for USB
    QString serialNumber; // a USB adapter's serial number
    bool present = false; // still offered by the system
    qint32 index = -1;    // its place in the system's listing now (-1 when gone)

    bool operator==(const PortRef &) const = default;
};

} // namespace engine
