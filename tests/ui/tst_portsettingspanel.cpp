// The port-settings panel on the form's kind of controls: which port a row of
// the port list names, what the line-setting rows stand for, and the rows a
// central unit's proposed settings become.
#include "devices/FTDId2xx.h"
#include "links/SerialPorts.h"
#include "mainwindow/PortSettingsPanel.h"
#include "units/CentralUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <memory>
#include "TestMain.h"

using engine::LineSettings;
using engine::PortRef;

// Registering these types lets them serve as data-table columns for QTest::addColumn and QFETCH
// below; without it those columns would not compile.
Q_DECLARE_METATYPE(engine::LineSettings::Parity)
Q_DECLARE_METATYPE(engine::LineSettings::StopBits)
Q_DECLARE_METATYPE(engine::PortRef::Kind)
Q_DECLARE_METATYPE(engine::DefaultLineSettings)

namespace {

// A D2XX driver whose listing the test sets; it never loads a library.
class ListedAdapters : public FTDId2xx
{
public:
    ListedAdapters()
        : FTDId2xx(QStringLiteral("/nonexistent/libftd2xx.so"))
    {
    }
    // The adapters both overrides report, in this order. listNow replaces the list, and the next
    // listing call sees the change.
    QStringList serials;
    // Builds one device entry per serial number, in the order of serials and with a fixed
    // description. The cases where an adapter has moved rely on that order.
    QList<D2xxDeviceInfo> GetDeviceList() override
    {
        QList<D2xxDeviceInfo> list;
        for (const QString &s : serials) {
            D2xxDeviceInfo d;
            d.serial = s;
            d.description = QStringLiteral("Cable");
            list.append(d);
        }
        return list;
    }
    // The count is taken from the same list, so the count and the listing always agree.
    qint32 D2xxPortCount() override { return qint32(serials.size()); }
};

// Each path becomes a port entry whose first field is the path's last segment. For example,
// "/dev/ttyUSB0" gives {"ttyUSB0", "/dev/ttyUSB0"}.
QList<engine::SerialPortInfo> serialPortsAt(const QStringList &paths)
{
    QList<engine::SerialPortInfo> ports;
    for (const QString &p : paths)
        ports.append({p.section(QLatin1Char('/'), -1), p});
    return ports;
}

// The two captions go to fillPortList and to serialIndex/usbIndex. The tests always pass the same
// pair to both.
const QString kPrompt = QStringLiteral("select a serial port");
const QString kNoPort = QStringLiteral("no serial port found");

} // namespace

// Each test function gets a new form and panel from init() and loses them in cleanup(). The
// listings the panel sees come from listNow, never from the machine.
class TestPortSettingsPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsNamePorts_data();
    void rowsNamePorts();
    void portsByIndex_data();
    void portsByIndex();
    void pickingRows();
    void lineSettingsOfRows_data();
    void lineSettingsOfRows();
    void higherSpeeds_data();
    void higherSpeeds();
    void proposedSettings_data();
    void proposedSettings();

private:
    // A panel over fresh controls in the form's start state (16 speeds,
    // 2400 baud, 8 data bits, no parity, 2 stop bits, CTS and break on).
    void build();
    // Lists these serial ports (paths) and adapters (serial numbers) from now on.
    void listNow(const QStringList &serialPaths, const QStringList &adapters);

    // Owns every control as a child, so resetting it frees them all.
    std::unique_ptr<QWidget> m_form;
    // Raw pointers into m_form's children, handed to the panel. They are valid only while m_form
    // lives.
    PortSettingsPanel::Controls m_c;
    // Outlives each panel. The panel reaches it only through the System callback that returns its
    // address.
    ListedAdapters m_driver;
    // Read by a System callback each time the panel asks. Tests can therefore change it after
    // build() and the panel sees the new value.
    bool m_higherSpeeds = true;
    std::unique_ptr<PortSettingsPanel> m_panel;
};

// Restores the flag and empty listings before building, so no test inherits another's listing or
// speed setting.
void TestPortSettingsPanel::init()
{
    m_higherSpeeds = true;
    listNow({}, {});
    build();
}

// The panel goes first because it holds pointers to the form's controls. The enumerator that
// listNow installed is then replaced with an empty function, so its captured ports reach no later
// test.
void TestPortSettingsPanel::cleanup()
{
    m_panel.reset();
    m_form.reset();
    engine::SetSerialPortEnumerator({});
}

// Start rows, mapped to values: baud row 4 of the 16 speeds is "2400", data-bits row 3 is "8",
// parity row 0 is "no", and stop-bits row 2 is "2". The port list starts empty with no current
// row.
void TestPortSettingsPanel::build()
{
    m_form = std::make_unique<QWidget>();
    // Each combo is parented to m_form, so m_form's deletion frees it.
    const auto list = [this](const QStringList &rows, int current) {
        auto *c = new QComboBox(m_form.get());
        c->addItems(rows);
        c->setCurrentIndex(current);
        return c;
    };
    QStringList speeds;
    for (const char *s : {"300", "600", "1200", "1800", "2400", "3600", "4800", "7200", "9600", "14400", "19200",
                          "28800", "38400", "57600", "115200", "230400"})
        speeds << QString::fromLatin1(s);
    // Left empty; the tests fill it through fillPortList.
    m_c.port = list({}, -1);
    m_c.baud = list(speeds, 4);
    m_c.dataBits = list({"5", "6", "7", "8"}, 3);
    m_c.parity = list({"no", "odd", "even"}, 0);
    m_c.stopBits = list({"1", "1.5", "2"}, 2);
    m_c.ctsOn = new QCheckBox(m_form.get());
    m_c.ctsOn->setChecked(true);
    m_c.doBreak = new QCheckBox(m_form.get());
    m_c.doBreak->setChecked(true);
    // The driver is given by address and the speed flag by a live read of m_higherSpeeds.
    m_panel = std::make_unique<PortSettingsPanel>(
        m_c, PortSettingsPanel::System{[this] { return &m_driver; }, [this] { return m_higherSpeeds; }});
}

// The ports are captured by value, so the enumerator keeps returning this snapshot until the next
// call. The adapter list changes on the driver directly.
void TestPortSettingsPanel::listNow(const QStringList &serialPaths, const QStringList &adapters)
{
    const QList<engine::SerialPortInfo> ports = serialPortsAt(serialPaths);
    engine::SetSerialPortEnumerator([ports] { return ports; });
    m_driver.serials = adapters;
}

// The list is filled from the AtFill listing, then the listing switches to Now before the row is
// read. The rows laid out are: 0 the prompt, 1 "-", then the serial ports, then the adapters. With
// two serial ports and one adapter, rows 2 and 3 are serial and row 4 is the adapter; with no
// serial port, the adapters start at row 2.
void TestPortSettingsPanel::rowsNamePorts_data()
{
    QTest::addColumn<QStringList>("serialAtFill");
    QTest::addColumn<QStringList>("adaptersAtFill");
    QTest::addColumn<QStringList>("serialNow");
    QTest::addColumn<QStringList>("adaptersNow");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("serialIndex");
    QTest::addColumn<int>("usbIndex");
    QTest::addColumn<PortRef::Kind>("kind");
    QTest::addColumn<QString>("names"); // the path or serial number it opens
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("index"); // its place in the listing now

    using K = PortRef::Kind;
    const QStringList two = {"/dev/ttyUSB0", "/dev/ttyACM1"};
    const QStringList one = {"FT1"};
    // Neither header row names a port, so both indices are -1 and the kind is None.
    QTest::newRow("prompt row") << two << one << two << one << 0 << -1 << -1 << K::None << "" << false << -1;
    QTest::newRow("dash row") << two << one << two << one << 1 << -1 << -1 << K::None << "" << false << -1;
    QTest::newRow("first serial port") << two << one << two << one << 2 << 0 << -1 << K::Serial << "/dev/ttyUSB0"
                                       << true << 0;
    QTest::newRow("second serial port") << two << one << two << one << 3 << 1 << -1 << K::Serial << "/dev/ttyACM1"
                                        << true << 1;
    QTest::newRow("adapter after two ports") << two << one << two << one << 4 << -1 << 0 << K::Usb << "FT1" << true
                                             << 0;
    QTest::newRow("adapters only, first") << QStringList() << QStringList{"FT1", "FT2"} << QStringList()
                                          << QStringList{"FT1", "FT2"} << 2 << -1 << 0 << K::Usb << "FT1" << true << 0;
    QTest::newRow("adapters only, second") << QStringList() << QStringList{"FT1", "FT2"} << QStringList()
                                           << QStringList{"FT1", "FT2"} << 3 << -1 << 1 << K::Usb << "FT2" << true
                                           << 1;
    // With nothing listed at fill time, row 0 names no port.
    QTest::newRow("no port at all") << QStringList() << QStringList() << QStringList() << QStringList() << 0 << -1
                                    << -1 << K::None << "" << false << -1;
    // The indices follow the counts listed now, by the row's place; the port
    // a row opens is the one it was built for, or none.
    QTest::newRow("serial port gone, another in its place")
        << two << one << QStringList{"/dev/ttyS5", "/dev/ttyACM1"} << one << 2 << 0 << -1 << K::Serial
        << "/dev/ttyUSB0" << false << -1;
    // The row was built when two serial ports were listed, but only one is listed now. By place
    // its adapter index is 4 - 2 - 1 = 1. The port it opens is still FT1, found at index 0 of the
    // current listing.
    QTest::newRow("adapter row after a serial port went away")
        << two << one << QStringList{"/dev/ttyACM1"} << one << 4 << -1 << 1 << K::Usb << "FT1" << true << 0;
    // By place, 4 - 2 - 2 = 0, but FT1 is now second in the listing, so its index is 1.
    QTest::newRow("adapter moved in the listing") << two << one << two << QStringList{"FT9", "FT1"} << 4 << -1 << 0
                                                  << K::Usb << "FT1" << true << 1;
    // The place gives 0, which is not below the adapter count of 0, so the index is -1. The row
    // still names FT1, but that adapter is absent.
    QTest::newRow("adapter unplugged") << two << one << two << QStringList() << 4 << -1 << -1 << K::Usb << "FT1"
                                       << false << -1;
}

// The panel's answers mix the rows laid out at fill time with the listing now. That is why the
// listing changes between filling and picking.
void TestPortSettingsPanel::rowsNamePorts()
{
    QFETCH(QStringList, serialAtFill);
    QFETCH(QStringList, adaptersAtFill);
    QFETCH(QStringList, serialNow);
    QFETCH(QStringList, adaptersNow);
    QFETCH(int, row);
    QFETCH(int, serialIndex);
    QFETCH(int, usbIndex);
    QFETCH(PortRef::Kind, kind);
    QFETCH(QString, names);
    QFETCH(bool, present);
    QFETCH(int, index);
    listNow(serialAtFill, adaptersAtFill);
    m_panel->fillPortList(kPrompt, kNoPort);
    // Filling leaves the first row current.
    QCOMPARE(m_c.port->currentIndex(), 0);
    listNow(serialNow, adaptersNow);
    m_c.port->setCurrentIndex(row);
    QCOMPARE(m_panel->serialIndex(kPrompt, kNoPort), serialIndex);
    QCOMPARE(m_panel->usbIndex(kPrompt, kNoPort), usbIndex);
    const PortRef port = m_panel->chosenPort();
    QCOMPARE(port.kind, kind);
    // USB ports are compared by serial number, all others by path; a None port must have an empty
    // path.
    QCOMPARE(kind == PortRef::Kind::Usb ? port.serialNumber : port.path, names);
    QCOMPARE(port.present, present);
    QCOMPARE(port.index, index);
}

// serialPort and usbPort take an index, not a row. The list is always filled with one adapter
// after the serial rows of serialAtFill.
void TestPortSettingsPanel::portsByIndex_data()
{
    QTest::addColumn<QStringList>("serialAtFill");
    QTest::addColumn<QStringList>("serialNow");
    QTest::addColumn<QStringList>("adaptersNow");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<int>("index");
    QTest::addColumn<PortRef::Kind>("kind");
    QTest::addColumn<QString>("names");
    QTest::addColumn<bool>("present");

    using K = PortRef::Kind;
    const QStringList two = {"/dev/ttyUSB0", "/dev/ttyACM1"};
    QTest::newRow("serial 1") << two << two << QStringList() << false << 1 << K::Serial << "/dev/ttyACM1" << true;
    QTest::newRow("serial -1") << two << two << QStringList() << false << -1 << K::None << "" << false;
    // An index equal to the count is out of range.
    QTest::newRow("serial at the count") << two << two << QStringList() << false << 2 << K::None << "" << false;
    // The row of that place was built for another port: it opens that one
    // or nothing.
    QTest::newRow("serial row's port gone") << two << QStringList{"/dev/ttyS5", "/dev/ttyS6"} << QStringList()
                                            << false << 1 << K::Serial << "/dev/ttyACM1" << false;
    // A place beyond the serial rows of the list is no serial port, even if
    // an adapter's row stands there.
    QTest::newRow("serial beyond the list's ports") << QStringList{"/dev/ttyUSB0"} << two << QStringList{"FT1"}
                                                    << false << 1 << K::None << "" << false;
    // Index 1 of {"FT1", "FT2"} is FT2.
    QTest::newRow("adapter 1") << two << two << QStringList{"FT1", "FT2"} << true << 1 << K::Usb << "FT2" << true;
    // One adapter, so index 1 equals the count.
    QTest::newRow("adapter at the count") << two << two << QStringList{"FT1"} << true << 1 << K::None << "" << false;
}

// The fill listing and the current listing can differ, which shows whether a port comes from the
// row or from the current listing.
void TestPortSettingsPanel::portsByIndex()
{
    QFETCH(QStringList, serialAtFill);
    QFETCH(QStringList, serialNow);
    QFETCH(QStringList, adaptersNow);
    QFETCH(bool, usb);
    QFETCH(int, index);
    QFETCH(PortRef::Kind, kind);
    QFETCH(QString, names);
    QFETCH(bool, present);
    listNow(serialAtFill, {"FT1"});
    m_panel->fillPortList(kPrompt, kNoPort);
    listNow(serialNow, adaptersNow);
    const PortRef port = usb ? m_panel->usbPort(index) : m_panel->serialPort(index);
    QCOMPARE(port.kind, kind);
    QCOMPARE(usb ? port.serialNumber : port.path, names);
    QCOMPARE(port.present, present);
}

// One serial port, so the rows are 0 the prompt, 1 "-" and 2 "/dev/ttyUSB0". Per the picks below,
// takePortPick reports a row change once: asked again without a new row, it answers false.
void TestPortSettingsPanel::pickingRows()
{
    listNow({"/dev/ttyUSB0"}, {});
    m_panel->fillPortList(kPrompt, kNoPort);
    // Filling leaves row 0 current, which counts as no choice.
    QVERIFY(!m_panel->portRowChosen());
    // Every row but the first makes Set and the port check usable, "-" too;
    // picking the row already chosen is no change.
    const struct {
        int row;
        bool changed;
        bool usable;
    } picks[] = {{0, false, false}, {1, true, true}, {2, true, true}, {2, false, true}, {0, true, false}};
    for (const auto &p : picks) {
        m_c.port->setCurrentIndex(p.row);
        QCOMPARE(m_panel->takePortPick(), p.changed);
        QCOMPARE(m_panel->portRowChosen(), p.usable);
    }
}

// The expected getter values show the rule. Standard rows read back as their row number, but rows
// 16–19 read as the speed itself. When higher speeds are not offered, such a row reads as row 4
// (2400). Any row left at -1 reads as its start row.
void TestPortSettingsPanel::lineSettingsOfRows_data()
{
    QTest::addColumn<bool>("higherSpeeds");
    QTest::addColumn<int>("baudRow");
    QTest::addColumn<int>("dataRow");
    QTest::addColumn<int>("parityRow");
    QTest::addColumn<int>("stopRow");
    QTest::addColumn<bool>("cts");
    QTest::addColumn<bool>("doBreak");
    // What the window's getters give, and the settings that open the port.
    QTest::addColumn<int>("actualBaud");
    QTest::addColumn<int>("actualData");
    QTest::addColumn<int>("actualParity");
    QTest::addColumn<int>("actualStop");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<LineSettings::Parity>("parity");
    QTest::addColumn<LineSettings::StopBits>("stopBits");

    using P = LineSettings::Parity;
    using S = LineSettings::StopBits;
    QTest::newRow("start rows") << true << 4 << 3 << 0 << 2 << true << true << 4 << 3 << 0 << 2 << 2400 << 8 << P::None
                                << S::Two;
    // With every list at -1, the getters give the start rows 4, 3, 0, 2, and lineSettings gives
    // 2400 8N2.
    QTest::newRow("no row chosen anywhere") << true << -1 << -1 << -1 << -1 << false << false << 4 << 3 << 0 << 2
                                            << 2400 << 8 << P::None << S::Two;
    QTest::newRow("300 5O1") << true << 0 << 0 << 1 << 0 << false << true << 0 << 0 << 1 << 0 << 300 << 5 << P::Odd
                             << S::One;
    QTest::newRow("57600 7E1.5") << true << 13 << 2 << 2 << 1 << true << false << 13 << 2 << 2 << 1 << 57600 << 7
                                 << P::Even << S::OneAndHalf;
    QTest::newRow("230400, the last standard row") << false << 15 << 3 << 0 << 2 << true << true << 15 << 3 << 0 << 2
                                                   << 230400 << 8 << P::None << S::Two;
    // Rows 16–19 are 460800, 500000, 921600 and 1843200, so row 17 is 500000.
    QTest::newRow("500000 offered") << true << 17 << 3 << 0 << 0 << true << false << 500000 << 3 << 0 << 0 << 500000
                                    << 8 << P::None << S::One;
    QTest::newRow("1843200 offered") << true << 19 << 3 << 0 << 0 << true << false << 1843200 << 3 << 0 << 0
                                     << 1843200 << 8 << P::None << S::One;
    // Same row 17, but the system does not offer higher speeds, so both the code and the speed
    // fall back to 2400.
    QTest::newRow("500000 not offered reads 2400") << false << 17 << 3 << 0 << 0 << true << false << 4 << 3 << 0 << 0
                                                   << 2400 << 8 << P::None << S::One;
}

void TestPortSettingsPanel::lineSettingsOfRows()
{
    QFETCH(bool, higherSpeeds);
    QFETCH(int, baudRow);
    QFETCH(int, dataRow);
    QFETCH(int, parityRow);
    QFETCH(int, stopRow);
    QFETCH(bool, cts);
    QFETCH(bool, doBreak);
    QFETCH(int, actualBaud);
    QFETCH(int, actualData);
    QFETCH(int, actualParity);
    QFETCH(int, actualStop);
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(LineSettings::Parity, parity);
    QFETCH(LineSettings::StopBits, stopBits);
    // The list holds the higher speeds whatever the system says now.
    m_c.baud->addItems({"460800", "500000", "921600", "1843200"});
    // Set after the rows are added, and read by the panel at each getter call.
    m_higherSpeeds = higherSpeeds;
    m_c.baud->setCurrentIndex(baudRow);
    m_c.dataBits->setCurrentIndex(dataRow);
    m_c.parity->setCurrentIndex(parityRow);
    m_c.stopBits->setCurrentIndex(stopRow);
    m_c.ctsOn->setChecked(cts);
    m_c.doBreak->setChecked(doBreak);
    QCOMPARE(m_panel->baudCode(), actualBaud);
    QCOMPARE(m_panel->dataBitsRow(), actualData);
    QCOMPARE(m_panel->parityRow(), actualParity);
    QCOMPARE(m_panel->stopBitsRow(), actualStop);
    // CTS is checked both through its own getter and inside lineSettings.
    QCOMPARE(m_panel->ctsFlowControl(), cts);
    const LineSettings s = m_panel->lineSettings();
    QCOMPARE(s.baud, baud);
    QCOMPARE(s.dataBits, dataBits);
    QCOMPARE(s.parity, parity);
    QCOMPARE(s.stopBits, stopBits);
    QCOMPARE(s.ctsFlowControl, cts);
    QCOMPARE(s.doBreak, doBreak);
}

// When offered, each extendBaudList call appends the four higher speeds, so two calls give eight
// rows. When not offered, nothing is added.
void TestPortSettingsPanel::higherSpeeds_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QStringList>("added");
    const QStringList four = {"460800", "500000", "921600", "1843200"};
    QTest::newRow("offered") << true << 1 << four;
    QTest::newRow("offered, asked twice") << true << 2 << (four + four);
    QTest::newRow("not offered") << false << 1 << QStringList();
}

void TestPortSettingsPanel::higherSpeeds()
{
    QFETCH(bool, offered);
    QFETCH(int, calls);
    QFETCH(QStringList, added);
    m_higherSpeeds = offered;
    for (int i = 0; i < calls; ++i)
        m_panel->extendBaudList();
    QStringList rows;
    // Only the rows past the 16 built in are compared.
    for (int i = 16; i < m_c.baud->count(); ++i)
        rows << m_c.baud->itemText(i);
    QCOMPARE(rows, added);
    // Extending the list leaves the chosen speed at row 4 (2400).
    QCOMPARE(m_c.baud->currentIndex(), 4);
}

// Expected rows from each profile. For 6021: row 4 (2400), 8 data bits, no parity, 2 stop bits,
// break on. The Intellibox profile leaves the baud row at 10. CC-Schnitte-2 picks row 17 (500000),
// but only when 20 rows exist.
void TestPortSettingsPanel::proposedSettings_data()
{
    QTest::addColumn<engine::DefaultLineSettings>("line");
    QTest::addColumn<int>("speedRows");
    QTest::addColumn<int>("baudRow");
    QTest::addColumn<int>("dataRow");
    QTest::addColumn<int>("parityRow");
    QTest::addColumn<int>("stopRow");
    QTest::addColumn<bool>("doBreak");
    // Before each row the lists stand at 19200 baud (row 10), 6 data bits,
    // even parity, 1.5 stop bits, break off.
    using U = engine::CentralUnit;
    QTest::newRow("6021") << engine::ProfileOf(U::Mrkl6021).line << 20 << 4 << 3 << 0 << 2 << true;
    QTest::newRow("Intellibox keeps the speed") << engine::ProfileOf(U::Intellibox).line << 20 << 10 << 3 << 0 << 2
                                                << true;
    QTest::newRow("CC-Schnitte-2") << engine::ProfileOf(U::CCSchnitte2).line << 20 << 17 << 3 << 0 << 0 << false;
    // A speed the list does not offer: no speed chosen, the rest as it was.
    QTest::newRow("CC-Schnitte-2 with 16 speeds") << engine::ProfileOf(U::CCSchnitte2).line << 16 << -1 << 1 << 2
                                                  << 1 << false;
    // 6021's speed is among the 16 standard rows, so the shorter list changes nothing.
    QTest::newRow("6021 with 16 speeds") << engine::ProfileOf(U::Mrkl6021).line << 16 << 4 << 3 << 0 << 2 << true;
    engine::DefaultLineSettings odd;
    odd.baud = 250000;
    odd.dataBits = 7;
    odd.parity = LineSettings::Parity::Odd;
    odd.stopBits = LineSettings::StopBits::One;
    odd.doBreak = true;
    // 250000 is in neither the standard nor the higher rows, so the outcome matches an unoffered
    // speed: no baud row, and the other lists and the break box as they stood.
    QTest::newRow("a speed the table lacks") << odd << 20 << -1 << 1 << 2 << 1 << false;
    odd.baud = 9600;
    // 9600 is row 8; 7 data bits is row 2, odd parity row 1, and one stop bit row 0.
    QTest::newRow("7O1 at 9600") << odd << 20 << 8 << 2 << 1 << 0 << true;
}

void TestPortSettingsPanel::proposedSettings()
{
    QFETCH(engine::DefaultLineSettings, line);
    QFETCH(int, speedRows);
    QFETCH(int, baudRow);
    QFETCH(int, dataRow);
    QFETCH(int, parityRow);
    QFETCH(int, stopRow);
    QFETCH(bool, doBreak);
    // init() leaves higher speeds offered, so extending yields the 20 rows checked next.
    if (speedRows == 20)
        m_panel->extendBaudList();
    QCOMPARE(m_c.baud->count(), speedRows);
    // A state unlike any profile, so a field applyDefaults leaves alone shows its old row.
    m_c.baud->setCurrentIndex(10);
    m_c.dataBits->setCurrentIndex(1);
    m_c.parity->setCurrentIndex(2);
    m_c.stopBits->setCurrentIndex(1);
    m_c.doBreak->setChecked(false);
    // Unchecked first, so the final check shows that applyDefaults does not turn CTS on.
    m_c.ctsOn->setChecked(false);
    m_panel->applyDefaults(line);
    QCOMPARE(m_c.baud->currentIndex(), baudRow);
    QCOMPARE(m_c.dataBits->currentIndex(), dataRow);
    QCOMPARE(m_c.parity->currentIndex(), parityRow);
    QCOMPARE(m_c.stopBits->currentIndex(), stopRow);
    QCOMPARE(m_c.doBreak->isChecked(), doBreak);
    // The CTS box is never proposed.
    QVERIFY(!m_c.ctsOn->isChecked());
}

KESTROW_TEST_MAIN(TestPortSettingsPanel)
#include "tst_portsettingspanel.moc"
