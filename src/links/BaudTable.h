#pragma once
#include "links/LineSettings.h"

#include <QStringList>
#include <QtGlobal>

// The serial speeds by row of the baud list: 300 to 1843200 baud. The last
// four rows are offered only where the system takes them.
extern const qint32 BaudrateTable[20];

namespace engine {

// The rows of the baud list that every system offers (300 to 230400 baud);
// the four higher speeds follow them.
constexpr int kStandardBaudRows = 16;

// The speed of a baud-list row: the table's speed for rows 0 to 19, a speed
// given in place of a row (150 and above) as it stands, -1 otherwise.
qint32 TranslateBaudrate(qint32 index);

// What the baud list's chosen row stands for, in the form the serial port's
// speed setting takes: the row itself for a standard speed, the speed in baud
// for a higher speed the system offers, and the row of the default speed
// (2400 baud) for no row or any other row.
qint32 BaudCodeOfRow(int row, bool higherSpeedsOffered);

// The texts of the baud list's standard rows, and of the rows it gains where
// the higher speeds are offered.
QStringList StandardSpeedRows();
QStringList HigherSpeedRows();

// A setting as the row of its list, or -1 when the list has no such row:
// the speed (in baud) in the baud table, data bits 5-8 as rows 0-3, parity
// none/odd/even and stop bits 1/1.5/2 as rows 0-2.
int BaudRowOf(qint32 baud);
int DataBitsRowOf(int dataBits);
int ParityRowOf(LineSettings::Parity parity);
int StopBitsRowOf(LineSettings::StopBits stopBits);

// The line settings the rows of the line-setting lists stand for (rows as
// above; a parity or stop-bits row outside its list is read as the nearest).
LineSettings LineSettingsOfRows(qint32 baud, int dataBitsRow, int parityRow, int stopBitsRow, bool ctsFlowControl,
                                bool doBreak);

} // namespace engine
