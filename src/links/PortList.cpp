/*
 * Builds the rows of a port list (a prompt, a "-" separator, then the serial ports, then the USB
 * adapters) and maps between rows, listing indices and ports. UsbAdapters and PortRows make the
 * rows, and the row and index functions count on the same two-row header in kFirstPortRow.
 * CurrentPort looks a row's port up again in fresh listings, matching serial ports by path and
 * adapters by serial number.
 */
#include "links/PortList.h"

#include "devices/FTDId2xx.h"

namespace engine {

namespace {
// The prompt row and "-" stand above the ports.
constexpr int kFirstPortRow = 2;
} // namespace

QList<UsbAdapterInfo> UsbAdapters(FTDId2xx *driver)
{
    QList<UsbAdapterInfo> adapters;
    if (!driver)
        return adapters;
    // One listing, so that names and serial numbers belong together.
    const QList<D2xxDeviceInfo> devices = driver->GetDeviceList();
    for (const D2xxDeviceInfo &d : devices) {
        // A device the driver lists with an error still gets an empty entry, so each adapter keeps
        // its place in the driver's listing.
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
    // With no port at all, the list is only the no-port row, and the kFirstPortRow layout does not
    // hold for it.
    if (serialPorts.isEmpty() && adapters.isEmpty()) {
        rows.append({noPort, {}});
        return rows;
    }
    rows.append({prompt, {}});
    rows.append({QStringLiteral("-"), {}});
    Q_ASSERT(rows.size() == kFirstPortRow);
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
    // The port starts out marked gone. It is marked present, with its place, only when a port with
    // the same path or serial number is listed now.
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
        // An adapter row without a serial number gives no port at all (kind None), while a serial
        // row without a path keeps its kind and is only marked gone.
        if (row.serialNumber.isEmpty())
            return {};
        for (qsizetype i = 0; i < adaptersNow.size(); ++i) {
            if (adaptersNow[i].serialNumber == row.serialNumber) {
                port.present = true;
                port.index = qint32(i);
                // The adapter takes its name from the listing now.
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

int SerialPortRow(int n)
{
    return kFirstPortRow + n;
}

int UsbAdapterRow(int n, int serialPorts)
{
    // For example, with 3 serial ports the first adapter (n 0) sits at row 2 + 3 + 0 = 5.
    return kFirstPortRow + serialPorts + n;
}

bool RowEnablesPortButtons(int row)
{
    return row != 0;
}

bool MayNamePort(const QString &rowText, const QString &prompt, const QString &noPort)
{
    return !rowText.isEmpty() && rowText != QLatin1String("-") && rowText != prompt && rowText != noPort;
}

qint32 SerialIndexOfRow(int row, qint32 serialPortsNow)
{
    // For example, with 3 serial ports, row 4 gives 2, row 5 gives 3 and so -1, and row 0 gives
    // -2.
    const qint32 index = row - kFirstPortRow;
    if (serialPortsNow < 1 || index >= serialPortsNow)
        return -1;
    return index;
}

qint32 UsbIndexOfRow(int row, qint32 serialPortsNow, qint32 adaptersNow)
{
    // For example, with 3 serial ports, row 5 gives adapter 0, and any row above the adapters
    // gives a negative number.
    const qint32 index = row - kFirstPortRow - serialPortsNow;
    if (adaptersNow < 1 || index < 0)
        return -1;
    return index;
}

PortRef PortOfRow(const QList<PortRow> &rows, int row)
{
    return row >= 0 && row < rows.size() ? rows[row].port : PortRef();
}

PortRef UsbAdapterAt(qint32 index, const QList<UsbAdapterInfo> &adaptersNow)
{
    PortRef row;
    row.kind = PortRef::Kind::Usb;
    // An index outside the listing leaves the serial number empty, so CurrentPort returns no port.
    if (index >= 0 && index < adaptersNow.size())
        row.serialNumber = adaptersNow[index].serialNumber;
    return CurrentPort(row, {}, adaptersNow);
}

} // namespace engine
