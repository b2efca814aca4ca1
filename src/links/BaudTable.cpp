/*
 * Maps between the rows of the serial setting lists and line settings. Baud rows index
 * BaudrateTable; data bits, parity and stop bits index their own lists. TranslateBaudrate and
 * BaudCodeOfRow turn a row into the form the port's speed setting takes.
 */
#include "links/BaudTable.h"

#include <iterator>

const qint32 BaudrateTable[20] = {300,   600,   1200,   1800,   2400,   3600,   4800,
                                  7200,  9600,  14400,  19200,  28800,  38400,  57600,
                                  115200, 230400, 460800, 500000, 921600, 1843200};

namespace engine {

namespace {
constexpr LineSettings::Parity kParities[] = {LineSettings::Parity::None, LineSettings::Parity::Odd,
                                              LineSettings::Parity::Even};
constexpr LineSettings::StopBits kStopBits[] = {LineSettings::StopBits::One, LineSettings::StopBits::OneAndHalf,
                                                LineSettings::StopBits::Two};
constexpr int kFewestDataBits = 5;
constexpr int kMostDataBits = 8;
} // namespace

qint32 TranslateBaudrate(qint32 index)
{
    // Index 8 gives 9600; 9600 lies past the table and is at least 150, so it is returned as a
    // speed; 100 gives -1.
    if (index >= 0 && index < qint32(std::size(BaudrateTable)))
        return BaudrateTable[index];
    if (index >= 150)
        return index;
    return -1;
}

qint32 BaudCodeOfRow(int row, bool higherSpeedsOffered)
{
    if (row >= 0 && row < kStandardBaudRows)
        return row;
    // Row 16 with the higher speeds offered gives 460800 baud rather than 16; without them it
    // falls back to the row of LineSettings' default speed, -1 when that speed is not in the
    // table.
    if (row >= kStandardBaudRows && higherSpeedsOffered && TranslateBaudrate(row) > 0)
        return TranslateBaudrate(row);
    return BaudRowOf(LineSettings().baud);
}

namespace {
QStringList speedRows(int from, int to)
{
    QStringList rows;
    for (int i = from; i < to; ++i)
        rows << QString::number(BaudrateTable[i]);
    return rows;
}
} // namespace

QStringList StandardSpeedRows()
{
    return speedRows(0, kStandardBaudRows);
}

QStringList HigherSpeedRows()
{
    return speedRows(kStandardBaudRows, int(std::size(BaudrateTable)));
}

int BaudRowOf(qint32 baud)
{
    for (int i = 0; i < int(std::size(BaudrateTable)); ++i) {
        if (BaudrateTable[i] == baud)
            return i;
    }
    return -1;
}

int DataBitsRowOf(int dataBits)
{
    return dataBits >= kFewestDataBits && dataBits <= kMostDataBits ? dataBits - kFewestDataBits : -1;
}

int ParityRowOf(LineSettings::Parity parity)
{
    for (int i = 0; i < int(std::size(kParities)); ++i) {
        if (kParities[i] == parity)
            return i;
    }
    return -1;
}

int StopBitsRowOf(LineSettings::StopBits stopBits)
{
    for (int i = 0; i < int(std::size(kStopBits)); ++i) {
        if (kStopBits[i] == stopBits)
            return i;
    }
    return -1;
}

LineSettings LineSettingsOfRows(qint32 baud, int dataBitsRow, int parityRow, int stopBitsRow, bool ctsFlowControl,
                                bool doBreak)
{
    LineSettings s;
    s.baud = baud;
    // The data-bits row is added to 5 as it stands, unlike parity and stop bits: row 3 gives 8
    // bits.
    s.dataBits = dataBitsRow + kFewestDataBits;
    // A row outside its list is clamped: parity row 5 reads as Even, and -1 as None.
    s.parity = kParities[qBound(0, parityRow, int(std::size(kParities)) - 1)];
    s.stopBits = kStopBits[qBound(0, stopBitsRow, int(std::size(kStopBits)) - 1)];
    s.ctsFlowControl = ctsFlowControl;
    s.doBreak = doBreak;
    return s;
}

} // namespace engine
