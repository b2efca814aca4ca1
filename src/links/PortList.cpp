#include "links/PortList.h"

#include "devices/FTDId2xx.h"

namespace engine {

QList<UsbAdapterInfo> UsbAdapters(FTDId2xx *driver)
{
    QList<UsbAdapterInfo> adapters;
    if (!driver)
        return adapters;
    // One listing, so that names and serial numbers belong together.
    const QList<D2xxDeviceInfo> devices = driver->GetDeviceList();
    for (const D2xxDeviceInfo &d : devices) {
        if (d.hasError)
            adapters.append(UsbAdapterInfo());
        else
            adapters.append({QStringLiteral("D2XX: ") + d.serial + QStringLiteral("  ") + d.description, d.serial});
    }
    return adapters;
}

QList<PortRow> PortRows(const QList<SerialPortInfo> &serialPorts, const QList<UsbAdapterInfo> &adapters,
                        const QString &prompt, const QString &noPort)
{
    QList<PortRow> rows;
    if (serialPorts.isEmpty() && adapters.isEmpty()) {
        rows.append({noPort, {}});
        return rows;
    }
    rows.append({prompt, {}});
    rows.append({QStringLiteral("-"), {}});
    for (const SerialPortInfo &p : serialPorts) {
        PortRef port;
        port.kind = PortRef::Kind::Serial;
        port.name = p.name;
        port.path = p.path;
        rows.append({p.name, port});
    }
    for (const UsbAdapterInfo &a : adapters) {
        PortRef port;
        port.kind = PortRef::Kind::Usb;
        port.name = a.name;
        port.serialNumber = a.serialNumber;
        rows.append({a.name, port});
    }
    return rows;
}

PortRef CurrentPort(const PortRef &row, const QList<SerialPortInfo> &serialPortsNow,
                    const QList<UsbAdapterInfo> &adaptersNow)
{
    PortRef port = row;
    port.present = false;
    port.index = -1;
    switch (row.kind) {
    case PortRef::Kind::Serial:
        if (row.path.isEmpty())
            return port;
        for (qsizetype i = 0; i < serialPortsNow.size(); ++i) {
            if (serialPortsNow[i].path == row.path) {
                port.present = true;
                port.index = qint32(i);
                break;
            }
        }
        break;
    case PortRef::Kind::Usb:
        if (row.serialNumber.isEmpty())
            return {};
        for (qsizetype i = 0; i < adaptersNow.size(); ++i) {
            if (adaptersNow[i].serialNumber == row.serialNumber) {
                port.present = true;
                port.index = qint32(i);
                port.name = adaptersNow[i].name;
                break;
            }
        }
        break;
    case PortRef::Kind::None:
        break;
    }
    return port;
}

LineSettings LineSettingsOfRows(qint32 baud, int dataBitsRow, int parityRow, int stopBitsRow, bool ctsFlowControl,
                                bool doBreak)
{
    static constexpr LineSettings::Parity kParities[] = {LineSettings::Parity::None, LineSettings::Parity::Odd,
                                                         LineSettings::Parity::Even};
    static constexpr LineSettings::StopBits kStopBits[] = {LineSettings::StopBits::One,
                                                           LineSettings::StopBits::OneAndHalf,
                                                           LineSettings::StopBits::Two};
    LineSettings s;
    s.baud = baud;
    s.dataBits = dataBitsRow + 5;
    s.parity = kParities[qBound(0, parityRow, 2)];
    s.stopBits = kStopBits[qBound(0, stopBitsRow, 2)];
    s.ctsFlowControl = ctsFlowControl;
    s.doBreak = doBreak;
    return s;
}

} // namespace engine
