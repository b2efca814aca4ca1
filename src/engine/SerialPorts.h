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

} // namespace engine
