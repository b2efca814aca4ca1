#pragma once
#include "links/LineSettings.h"
#include "links/PortRef.h"
#include "links/SerialPorts.h"

#include <QList>
#include <QString>

class FTDId2xx;

namespace engine {

// A USB adapter as the D2XX driver lists it: the row text and the serial
// number that opens it.
struct UsbAdapterInfo {
    QString name;
    QString serialNumber;
};

// The adapters the driver lists now (none without a driver).
QList<UsbAdapterInfo> UsbAdapters(FTDId2xx *driver);

// One row of the port list: its text and the port it opens (none for the
// prompt, the separator and the no-port row).
struct PortRow {
    QString text;
    PortRef port;
};

// The rows of the port list: the prompt, "-", the serial ports, then the USB
// adapters; or only the no-port row when there is no port at all. Each port
// row carries what it names (a device path, an adapter's serial number).
QList<PortRow> PortRows(const QList<SerialPortInfo> &serialPorts, const QList<UsbAdapterInfo> &adapters,
                        const QString &prompt, const QString &noPort);

// A row's port as the system offers it now: whether it is still there and,
// for an adapter, where it stands in the driver's listing now. A row opens
// the port it was built for or none, never another that took its place.
PortRef CurrentPort(const PortRef &row, const QList<SerialPortInfo> &serialPortsNow,
                    const QList<UsbAdapterInfo> &adaptersNow);

// The line settings the rows of the line-setting lists stand for: data bits
// 5-8 as rows 0-3, parity none/odd/even and stop bits 1/1.5/2 as rows 0-2.
LineSettings LineSettingsOfRows(qint32 baud, int dataBitsRow, int parityRow, int stopBitsRow, bool ctsFlowControl,
                                bool doBreak);

} // namespace engine
