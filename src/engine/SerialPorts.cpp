/*
 * Lists the system's serial ports through QSerialPortInfo, unless a replacement enumerator set by
 * SetSerialPortEnumerator is held in the function-local static.
 */
#include "engine/SerialPorts.h"

#include <QSerialPortInfo>

namespace engine {

namespace {
std::function<QList<SerialPortInfo>()> &enumerator()
{
    static std::function<QList<SerialPortInfo>()> e;
    return e;
}
} // namespace

QList<SerialPortInfo> SerialPorts()
{
    // A set enumerator replaces the system's list entirely; an empty function falls through to the
    // system.
    if (enumerator())
        return enumerator()();
    QList<SerialPortInfo> ports;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available)
        ports.append({info.portName(), info.systemLocation()});
    return ports;
}

void SetSerialPortEnumerator(std::function<QList<SerialPortInfo>()> e)
{
    enumerator() = std::move(e);
}

} // namespace engine
