#pragma once
#include <QList>
#include <QString>
#include <functional>

namespace engine {

// A serial port of the system: its name as shown, and the path that opens it.
struct SerialPortInfo {
    QString name;
    QString path;
};

// The system's serial ports, in the system's order.
QList<SerialPortInfo> SerialPorts();

// Tests give the program their own ports; an empty function restores the
// system's list.
void SetSerialPortEnumerator(std::function<QList<SerialPortInfo>()> enumerator);

// Listing the system's ports walks every tty through udev (about 9 ms), so
// the program starts it on a worker thread before it builds the main window:
// the first SerialPorts() call then takes that result (the same rows in the
// same order) instead of listing again; later calls list afresh. A test's
// enumerator still wins, and the early result is then dropped.
void StartSerialPortEnumeration();

} // namespace engine
