#pragma once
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

// The port list's layout, known here only: the prompt row, "-", then the
// serial ports, then the adapters. The row of the n-th serial port, and of
// the n-th adapter after that many serial ports.
int SerialPortRow(int n);
int UsbAdapterRow(int n, int serialPorts);

// Whether a chosen row makes Set and the port check usable: every row but
// the first (which of the rows is a port is decided when a button is pressed).
bool RowEnablesPortButtons(int row);

// Whether a row's text may name a port: not empty, not "-", and neither the
// prompt nor the no-port text as they read now.
bool MayNamePort(const QString &rowText, const QString &prompt, const QString &noPort);

// The serial-port index and the adapter index a row stands for, by its place
// in the list and the numbers of serial ports and adapters listed now; a
// negative number when the row is no such port (a row above the ports gives
// its distance from the first port row, the prompt row -2).
qint32 SerialIndexOfRow(int row, qint32 serialPortsNow);
qint32 UsbIndexOfRow(int row, qint32 serialPortsNow, qint32 adaptersNow);

// The port a row names; none for a row the list does not have.
PortRef PortOfRow(const QList<PortRow> &rows, int row);

// The adapter at that place in the listing now, as CurrentPort gives it; none
// when the listing has no such place.
PortRef UsbAdapterAt(qint32 index, const QList<UsbAdapterInfo> &adaptersNow);

} // namespace engine
