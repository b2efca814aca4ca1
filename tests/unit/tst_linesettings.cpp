// The port list's row layout and the rows of the line-setting lists, as pure
// functions: which index a row stands for, and which row a setting takes.
#include "links/BaudTable.h"
#include "links/PortList.h"

#include <QTest>
#include "TestMain.h"

using engine::LineSettings;

// QtTest data columns and QFETCH work only with types known to the meta-type system, so these two
// enums are declared for the columns of rowsOfSettings_data.
Q_DECLARE_METATYPE(engine::LineSettings::Parity)
Q_DECLARE_METATYPE(engine::LineSettings::StopBits)

class TestLineSettings : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs each _data function first, then runs the test of the same name once for each row
    // that function added, with QFETCH reading that row's columns.
    void portRowIndices_data();
    void portRowIndices();
    void rowsOfPorts();
    void baudCodes_data();
    void baudCodes();
    void rowsOfSettings_data();
    void rowsOfSettings();
};

void TestLineSettings::portRowIndices_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("serialPorts");
    QTest::addColumn<int>("adapters");
    QTest::addColumn<int>("serialIndex");
    QTest::addColumn<int>("usbIndex");
    // Two serial ports and one adapter: prompt, "-", port 0, port 1, adapter 0.
    QTest::newRow("prompt row") << 0 << 2 << 1 << -2 << -1;
    // Only the prompt row maps to serial index -2. The dash row maps to -1, as does every other
    // row that names no serial port.
    QTest::newRow("dash row") << 1 << 2 << 1 << -1 << -1;
    QTest::newRow("serial 0") << 2 << 2 << 1 << 0 << -1;
    QTest::newRow("serial 1") << 3 << 2 << 1 << 1 << -1;
    QTest::newRow("adapter 0") << 4 << 2 << 1 << -1 << 0;
    // No upper bound on the adapter index: the opener refuses it.
    QTest::newRow("beyond the adapters") << 6 << 2 << 1 << -1 << 2;
    // With no serial ports the adapters start right after the dash row, so row 3 is adapter 3 − 2
    // − 0 = 1.
    QTest::newRow("adapters only") << 3 << 0 << 2 << -1 << 1;
    // An adapter count of zero turns every row into -1 on the adapter side, while a count of one
    // sets no upper bound (row 6 above gives 2).
    QTest::newRow("no adapter listed now") << 4 << 2 << 0 << -1 << -1;
    // Row 2 is where serial port 0 would sit; with no ports and no adapters it names nothing on
    // either side.
    QTest::newRow("no serial port listed now") << 2 << 0 << 0 << -1 << -1;
}

void TestLineSettings::portRowIndices()
{
    QFETCH(int, row);
    QFETCH(int, serialPorts);
    QFETCH(int, adapters);
    QFETCH(int, serialIndex);
    QFETCH(int, usbIndex);
    QCOMPARE(engine::SerialIndexOfRow(row, serialPorts), serialIndex);
    QCOMPARE(engine::UsbIndexOfRow(row, serialPorts, adapters), usbIndex);
}

// The rows run prompt, dash, two serial ports, two adapters, numbered 0 to 5. So SerialPortRow(1)
// is 2 + 1 = 3, and UsbAdapterRow(1, 2) is 2 + 2 + 1 = 5.
void TestLineSettings::rowsOfPorts()
{
    // The rows PortRows builds are the rows the layout names.
    const QList<engine::SerialPortInfo> serial = {{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
                                                  {QStringLiteral("ttyACM1"), QStringLiteral("/dev/ttyACM1")}};
    const QList<engine::UsbAdapterInfo> usb = {{QStringLiteral("D2XX: FT1  Cable"), QStringLiteral("FT1")},
                                               {QStringLiteral("D2XX: FT2  Cable"), QStringLiteral("FT2")}};
    // The last two texts are the same ones that the MayNamePort checks below refuse as port names.
    const auto rows = engine::PortRows(serial, usb, QStringLiteral("select"), QStringLiteral("none"));
    QCOMPARE(engine::SerialPortRow(1), 3);
    QCOMPARE(engine::PortOfRow(rows, engine::SerialPortRow(1)).path, QStringLiteral("/dev/ttyACM1"));
    QCOMPARE(engine::UsbAdapterRow(1, 2), 5);
    QCOMPARE(engine::PortOfRow(rows, engine::UsbAdapterRow(1, 2)).serialNumber, QStringLiteral("FT2"));
    // Row 6 is one past the last adapter and -1 lies before the prompt; both give a reference of
    // kind None.
    QCOMPARE(engine::PortOfRow(rows, 6).kind, engine::PortRef::Kind::None);
    QCOMPARE(engine::PortOfRow(rows, -1).kind, engine::PortRef::Kind::None);
    // Which row texts may name a port.
    QVERIFY(engine::MayNamePort(QStringLiteral("ttyUSB0"), QStringLiteral("select"), QStringLiteral("none")));
    // The empty text, a lone dash and the two texts given to PortRows are all refused as port
    // names.
    for (const char *text : {"", "-", "select", "none"})
        QVERIFY2(!engine::MayNamePort(QString::fromLatin1(text), QStringLiteral("select"), QStringLiteral("none")),
                 text);
    // An adapter by its place in the listing now.
    const engine::PortRef second = engine::UsbAdapterAt(1, usb);
    QCOMPARE(second.serialNumber, QStringLiteral("FT2"));
    QCOMPARE(second.name, QStringLiteral("D2XX: FT2  Cable"));
    QVERIFY(second.present);
    QCOMPARE(second.index, 1);
    // Index 2 with two adapters and index -1 both lie outside the listing.
    QCOMPARE(engine::UsbAdapterAt(2, usb).kind, engine::PortRef::Kind::None);
    QCOMPARE(engine::UsbAdapterAt(-1, usb).kind, engine::PortRef::Kind::None);
}

// Rows 0 to 15 use their own number as the code, and TranslateBaudrate maps that code to a rate.
// From row 16 on, which exists only when higher speeds are offered, the code is the rate itself.
// Anything else falls back to code 4, which translates to 2400.
void TestLineSettings::baudCodes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("higherSpeeds");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("baud");
    QTest::newRow("no row") << -1 << true << 4 << 2400;
    QTest::newRow("row 0") << 0 << false << 0 << 300;
    QTest::newRow("row 13") << 13 << true << 13 << 57600;
    QTest::newRow("row 15") << 15 << false << 15 << 230400;
    QTest::newRow("row 16 offered") << 16 << true << 460800 << 460800;
    QTest::newRow("row 17 offered") << 17 << true << 500000 << 500000;
    // Row 17 exists only while higher speeds are offered; without them it takes the fallback code.
    QTest::newRow("row 17 not offered") << 17 << false << 4 << 2400;
    QTest::newRow("row 19 offered") << 19 << true << 1843200 << 1843200;
    // Row 20 lies past the last higher speed (row 19), so it falls back even with higher speeds
    // offered.
    QTest::newRow("row 20 offered") << 20 << true << 4 << 2400;
}

void TestLineSettings::baudCodes()
{
    QFETCH(int, row);
    QFETCH(bool, higherSpeeds);
    QFETCH(int, code);
    QFETCH(int, baud);
    // The code from the first call feeds the second, so each row checks both steps: row to code,
    // and code to rate.
    QCOMPARE(engine::BaudCodeOfRow(row, higherSpeeds), code);
    QCOMPARE(engine::TranslateBaudrate(code), baud);
}

// The baud rows agree with baudCodes_data (2400 is row 4, 500000 is row 17). Data bits 5 to 8 take
// rows 0 to 3, so a row is the bit count minus 5. Parity None, Odd, Even and stop bits One,
// OneAndHalf, Two take rows 0, 1 and 2.
void TestLineSettings::rowsOfSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<LineSettings::Parity>("parity");
    QTest::addColumn<LineSettings::StopBits>("stopBits");
    QTest::addColumn<int>("baudRow");
    QTest::addColumn<int>("dataRow");
    QTest::addColumn<int>("parityRow");
    QTest::addColumn<int>("stopRow");
    using P = LineSettings::Parity;
    using S = LineSettings::StopBits;
    QTest::newRow("2400 8N2") << 2400 << 8 << P::None << S::Two << 4 << 3 << 0 << 2;
    QTest::newRow("300 5O1") << 300 << 5 << P::Odd << S::One << 0 << 0 << 1 << 0;
    QTest::newRow("500000 7E1.5") << 500000 << 7 << P::Even << S::OneAndHalf << 17 << 2 << 2 << 1;
    QTest::newRow("1843200 6N1") << 1843200 << 6 << P::None << S::One << 19 << 1 << 0 << 0;
    // 250000 has no row in the baud list and 9 has none in the data-bits list, so both give -1,
    // while parity and stop bits still find their rows.
    QTest::newRow("no such rows") << 250000 << 9 << P::None << S::One << -1 << -1 << 0 << 0;
    QTest::newRow("4 data bits") << 150 << 4 << P::None << S::One << -1 << -1 << 0 << 0;
}

void TestLineSettings::rowsOfSettings()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(LineSettings::Parity, parity);
    QFETCH(LineSettings::StopBits, stopBits);
    QFETCH(int, baudRow);
    QFETCH(int, dataRow);
    QFETCH(int, parityRow);
    QFETCH(int, stopRow);
    QCOMPARE(engine::BaudRowOf(baud), baudRow);
    QCOMPARE(engine::DataBitsRowOf(dataBits), dataRow);
    QCOMPARE(engine::ParityRowOf(parity), parityRow);
    QCOMPARE(engine::StopBitsRowOf(stopBits), stopRow);
    // Back from rows to values, where the rows exist.
    if (dataRow >= 0) {
        // Only data bits, parity and stop bits are compared on the way back; the baud goes in as a
        // value, not a row. Rows without a data-bits row are skipped, since nothing maps back from
        // -1.
        const LineSettings s = engine::LineSettingsOfRows(baud, dataRow, parityRow, stopRow, true, false);
        QCOMPARE(s.dataBits, dataBits);
        QCOMPARE(s.parity, parity);
        QCOMPARE(s.stopBits, stopBits);
    }
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file, so its meta-object code has to be compiled here.
KESTROW_TEST_GUILESS_MAIN(TestLineSettings)
#include "tst_linesettings.moc"
