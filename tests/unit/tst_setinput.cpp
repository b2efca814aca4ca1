// What the Set command reads from its fields, and the pure functions of the
// port list and the line settings: tables of texts and rows against what is
// written and opened.
#include "units/CentralUnits.h"
#include "links/BaudTable.h"
#include "links/PortList.h"
#include "engine/SetInput.h"

#include <QTest>
#include "TestMain.h"

using engine::CentralUnit;
using engine::PortRef;

// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry these two enum types, which
// lineSettingsOfRows_data puts in its table. Without it, those columns would not compile.
Q_DECLARE_METATYPE(engine::LineSettings::Parity)
Q_DECLARE_METATYPE(engine::LineSettings::StopBits)

namespace {
// Builds a serial port that is present and sits at row index 0. Every entry made by entryOf
// carries it, so BuildSet always has a port unless a test clears it. theRequestCarriesTheEntry
// compares the request's port against a fresh copy of this value, so the two must match field by
// field.
PortRef aSerialPort()
{
    PortRef p;
    p.kind = PortRef::Kind::Serial;
    p.name = QStringLiteral("ttyUSB0");
    p.path = QStringLiteral("/dev/ttyUSB0");
    p.present = true;
    p.index = 0;
    return p;
}

// Fills only the fields the tables vary; every other SetEntry field keeps its default until a test
// sets it. The address defaults to an empty text, which the CC-Schnitte-2 profile turns into 80
// for MM2 or 3 for DCC, as the rows of registerTextsAndRanges show.
engine::SetEntry entryOf(const QString &reg, const QString &value, bool translateZero,
                         const QString &address = QString(), bool dcc = false)
{
    engine::SetEntry e;
    e.regVText = reg;
    e.valueText = value;
    e.translateZero = translateZero;
    e.addressText = address;
    e.dcc = dcc;
    e.port = aSerialPort();
    return e;
}
} // namespace

// Each slot ending in _data fills a table, and QTest runs the slot of the same name once per row,
// with QFETCH reading that row's columns. The other slots run once, with no table.
class TestSetInput : public QObject
{
    Q_OBJECT
private slots:
    void valueTexts_data();
    void valueTexts();
    void registerTextsAndRanges_data();
    void registerTextsAndRanges();
    void numbersAgainstTheRanges_data();
    void numbersAgainstTheRanges();
    void theRequestCarriesTheEntry();
    void profiles();
    void portRows();
    void aRowOpensWhatItNamesOrNothing_data();
    void aRowOpensWhatItNamesOrNothing();
    void lineSettingsOfRows_data();
    void lineSettingsOfRows();
};

// Each value text is read through BuildSet with the 6021 profile and register 1, so the value
// range checked here is 0 to 255.
void TestSetInput::valueTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("translateZero");
    QTest::addColumn<int>("written");    // -1: refused
    QTest::addColumn<QString>("fieldShows"); // the value field afterwards; empty: left as it is
    // Text that holds something but does not begin with a number: each read
    // as 0 once, and was written as 80 (register 1 is the loco's address).
    const char *noNumber[] = {"abc", "x7", "seven", ".5", "#5", "O", "- 5", "+", "-", "+ 5",
                              "\xEF\xBC\x95",             // fullwidth five
                              "\xD9\xA5",                 // Arabic-Indic five
                              "\xF0\x9F\x98\x80",         // an emoji
                              "\xE2\x80\x83\xEF\xBC\x97", // em space, fullwidth seven
                              " - 5"};
    // Every text gets a row with the box ticked and one with it unticked. Both are refused, so
    // translating zero never rescues a text that holds no number.
    for (const char *t : noNumber) {
        const QString text = QString::fromUtf8(t);
        QTest::addRow("'%s' ticked", t) << text << true << -1 << QString();
        QTest::addRow("'%s' unticked", t) << text << false << -1 << QString();
    }
    // A digit after a blank other than space or tab: refused, never read as
    // 0 (or 80).
    const struct {
        const char *name;
        char16_t blank;
    } otherBlanks[] = {{"no-break space", u'\u00A0'}, {"U+2003", u'\u2003'}, {"U+202F", u'\u202F'},
                       {"U+3000", u'\u3000'},         {"CR", u'\r'},         {"LF", u'\n'},
                       {"VT", u'\v'},                 {"FF", u'\f'},         {"U+0085", u'\u0085'},
                       {"U+2028", u'\u2028'},         {"U+2000", u'\u2000'}, {"U+2029", u'\u2029'}};
    // Each blank is a single UTF-16 unit, so it and the digit make a two-character text. The blank
    // is the only thing that differs from the plain five that would be accepted.
    for (const auto &b : otherBlanks) {
        const QString text = QString(QChar(b.blank)) + u'5';
        QTest::addRow("%s then 5 ticked", b.name) << text << true << -1 << QString();
        QTest::addRow("%s then 5 unticked", b.name) << text << false << -1 << QString();
    }
    // A leading space is allowed, as "blank then 7" shows. The no-break space after it still gets
    // the text refused, so only spaces and tabs may come before the number.
    QTest::newRow("space, no-break space, 5") << QString::fromUtf8(" \xC2\xA0" "5") << true << -1 << QString();
    // A field of blanks only is empty: 0, or 80 with the box ticked.
    const char *blanksOnly[] = {"", " ", "\t", "   ", "\xC2\xA0", "\xE3\x80\x80\n"};
    // Blanks that get a digit refused, such as the no-break space, count as an empty field when
    // nothing follows them. An empty field is read as 0.
    for (const char *t : blanksOnly) {
        // With the box ticked, the 0 becomes 80 and the value field is rewritten to show "80".
        // Unticked, 0 is written and the field is left as typed.
        QTest::addRow("blanks '%s' ticked", t) << QString::fromUtf8(t) << true << 80 << "80";
        QTest::addRow("blanks '%s' unticked", t) << QString::fromUtf8(t) << false << 0 << QString();
    }
    QTest::newRow("+5") << "+5" << true << 5 << QString();
    QTest::newRow("blank then +5") << " +5" << false << 5 << QString();
    // A sign before the zero does not stop the translation: "+0", like "0" and "00", is written as
    // 80.
    QTest::newRow("+0 ticked") << "+0" << true << 80 << "80";
    QTest::newRow("0 ticked") << "0" << true << 80 << "80";
    QTest::newRow("0 unticked") << "0" << false << 0 << QString();
    QTest::newRow("00 ticked") << "00" << true << 80 << "80";
    QTest::newRow("blank then 7") << " 7" << true << 7 << QString();
    QTest::newRow("tab then 7") << "\t7" << true << 7 << QString();
    // Only the leading number counts: "7abc" writes 7. Text after the number is dropped without
    // refusing the entry.
    QTest::newRow("7 then text") << "7abc" << true << 7 << QString();
    // The text of a picked list row reads as its leading number, 0 here, which the ticked box then
    // turns into 80.
    QTest::newRow("picked row 0") << "0 - amnesia" << true << 80 << "80";
    QTest::newRow("255") << "255" << true << 255 << QString();
    // One above the 6021's highest value, so the whole entry is refused rather than clipped to
    // 255.
    QTest::newRow("256") << "256" << true << -1 << QString();
    // A minus sign directly before a digit reads as a negative number and falls below the range. A
    // minus followed by a blank ("- 5") holds no number at all.
    QTest::newRow("-1") << "-1" << true << -1 << QString();
}

void TestSetInput::valueTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, translateZero);
    QFETCH(int, written);
    QFETCH(QString, fieldShows);
    const auto set = engine::BuildSet(entryOf(QStringLiteral("1"), text, translateZero),
                                      engine::ProfileOf(CentralUnit::Mrkl6021));
    // A refused text yields no set, so the field checks below run only for rows that were built. A
    // valueField that is absent compares as the empty string of rows that leave the field alone.
    QCOMPARE(set.has_value(), written >= 0);
    if (set) {
        QCOMPARE(set->request.regV, 1);
        QCOMPARE(set->request.value, written);
        QCOMPARE(set->loggedValue, QString::number(written));
        QCOMPARE(set->valueField.value_or(QString()), fieldShows);
    }
}

// The unit column holds CentralUnit values cast from int: 0 is the 6021, 1 the Intellibox and 2
// the CC-Schnitte-2, as the row names show.
void TestSetInput::registerTextsAndRanges_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<int>("regV");    // -1: refused
    QTest::addColumn<int>("locoAddress");
    QTest::addColumn<QString>("addressShows"); // empty: the field is left as it is
    // A picked row's text is read as its leading number, so "01 - Decoder address" gives register
    // 1. For the 6021 the request's address stays 0.
    QTest::newRow("6021 picked row") << 0 << "01 - Decoder address" << "7" << "" << false << 1 << 0 << "";
    // Register 0 is refused, although value 0 is accepted, so registers start at 1 on every unit.
    QTest::newRow("6021 register 0") << 0 << "0" << "7" << "" << false << -1 << 0 << "";
    QTest::newRow("6021 register empty") << 0 << "" << "7" << "" << false << -1 << 0 << "";
    QTest::newRow("6021 register text") << 0 << "abc" << "7" << "" << false << -1 << 0 << "";
    QTest::newRow("6021 register +3") << 0 << "+3" << "7" << "" << false << 3 << 0 << "";
    QTest::newRow("6021 register no-break space 3")
        << 0 << QString::fromUtf8("\xC2\xA0" "3") << "7" << "" << false << -1 << 0 << "";
    QTest::newRow("6021 register 255") << 0 << "255" << "7" << "" << false << 255 << 0 << "";
    QTest::newRow("6021 register 256") << 0 << "256" << "7" << "" << false << -1 << 0 << "";
    QTest::newRow("Intellibox register 256") << 1 << "256" << "7" << "" << false << -1 << 0 << "";
    // The CC-Schnitte-2 allows registers up to 1024, against 255 on the 6021 and the Intellibox.
    // Its value range stays 0 to 255, as the next-but-one row shows.
    QTest::newRow("CC-Schnitte-2 register 1024") << 2 << "1024" << "7" << "80" << false << 1024 << 80 << "";
    QTest::newRow("CC-Schnitte-2 register 1025") << 2 << "1025" << "7" << "80" << false << -1 << 0 << "";
    QTest::newRow("CC-Schnitte-2 value 256") << 2 << "29" << "256" << "80" << false << -1 << 0 << "";
    // MM2 addresses reach 1023 and DCC addresses reach 16383. Address 0 is refused for DCC, and
    // text that holds no number is refused for either.
    QTest::newRow("MM2 address 1023") << 2 << "29" << "7" << "1023" << false << 29 << 1023 << "";
    QTest::newRow("MM2 address 1024") << 2 << "29" << "7" << "1024" << false << -1 << 0 << "";
    QTest::newRow("DCC address 16383") << 2 << "29" << "7" << "16383" << true << 29 << 16383 << "";
    QTest::newRow("DCC address 0") << 2 << "29" << "7" << "0" << true << -1 << 0 << "";
    QTest::newRow("address abc") << 2 << "29" << "7" << "abc" << false << -1 << 0 << "";
    // An empty address field means 80, or 3 for a DCC decoder, and shows it.
    QTest::newRow("empty MM2 address") << 2 << "29" << "7" << "" << false << 29 << 80 << "80";
    QTest::newRow("empty DCC address") << 2 << "29" << "7" << "" << true << 29 << 3 << "3";
    // The 6021 and the Intellibox write to address 80 whatever the field says.
    QTest::newRow("6021 ignores the address") << 0 << "5" << "7" << "0" << false << 5 << 0 << "";
}

void TestSetInput::registerTextsAndRanges()
{
    QFETCH(int, unit);
    QFETCH(QString, reg);
    QFETCH(QString, value);
    QFETCH(QString, address);
    QFETCH(bool, dcc);
    QFETCH(int, regV);
    QFETCH(int, locoAddress);
    QFETCH(QString, addressShows);
    // The box is always ticked here, so the value "7" is never translated. Only the register and
    // address texts decide each row.
    const auto set = engine::BuildSet(entryOf(reg, value, true, address, dcc), engine::ProfileOf(CentralUnit(unit)));
    QCOMPARE(set.has_value(), regV >= 0);
    if (set) {
        QCOMPARE(set->request.regV, regV);
        QCOMPARE(set->request.address, locoAddress);
        QCOMPARE(set->addressField.value_or(QString()), addressShows);
    }
}

// The same limits are checked here on numbers passed directly to BuildWrite, with no texts to
// read.
void TestSetInput::numbersAgainstTheRanges_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("regV");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<bool>("ok");
    // The first six rows are repeated for both the 6021 and the Intellibox, with the unit's name
    // as a prefix, because both share one set of ranges.
    for (int unit : {0, 1}) {
        const QByteArray u = unit ? "Intellibox " : "6021 ";
        // Value 0 with the box ticked is kept as 0: numbersAgainstTheRanges checks that the
        // request carries the value unchanged. BuildWrite therefore does no zero translation.
        QTest::newRow(u + "lowest") << unit << 1 << 0 << 0 << false << true;
        QTest::newRow(u + "highest") << unit << 255 << 255 << 0 << false << true;
        QTest::newRow(u + "register 0") << unit << 0 << 5 << 0 << false << false;
        QTest::newRow(u + "register 256") << unit << 256 << 5 << 0 << false << false;
        QTest::newRow(u + "value 256") << unit << 5 << 256 << 0 << false << false;
        QTest::newRow(u + "value -1") << unit << 5 << -1 << 0 << false << false;
    }
    QTest::newRow("CC-Schnitte-2 register 1024") << 2 << 1024 << 255 << 80 << false << true;
    QTest::newRow("CC-Schnitte-2 register 1025") << 2 << 1025 << 5 << 80 << false << false;
    QTest::newRow("CC-Schnitte-2 value 256") << 2 << 29 << 256 << 80 << false << false;
    QTest::newRow("MM2 address 1") << 2 << 1 << 1 << 1 << false << true;
    QTest::newRow("MM2 address 1023") << 2 << 1 << 1 << 1023 << false << true;
    QTest::newRow("MM2 address 1024") << 2 << 1 << 1 << 1024 << false << false;
    QTest::newRow("MM2 address 0") << 2 << 1 << 1 << 0 << false << false;
    QTest::newRow("DCC address 3") << 2 << 29 << 6 << 3 << true << true;
    QTest::newRow("DCC address 16383") << 2 << 29 << 6 << 16383 << true << true;
    QTest::newRow("DCC address 16384") << 2 << 29 << 6 << 16384 << true << false;
    QTest::newRow("DCC address 0") << 2 << 29 << 6 << 0 << true << false;
    QTest::newRow("DCC address -5") << 2 << 29 << 6 << -5 << true << false;
    // A DCC number above 16383 is still accepted here as long as it stays below 0x10000. The row
    // for 16384 is refused, while this one (49157) passes, and 0x10000 is refused.
    QTest::newRow("DCC loc id 0xC005 as typed") << 2 << 29 << 6 << 0xC005 << true << true;
    QTest::newRow("DCC loc id 0x10000") << 2 << 29 << 6 << 0x10000 << true << false;
}

void TestSetInput::numbersAgainstTheRanges()
{
    QFETCH(int, unit);
    QFETCH(int, regV);
    QFETCH(int, value);
    QFETCH(int, address);
    QFETCH(bool, dcc);
    QFETCH(bool, ok);
    // The texts and the box are not read for numbers.
    const engine::SetEntry entry = entryOf(QStringLiteral("abc"), QStringLiteral("abc"), true,
                                           QString::number(address), dcc);
    // BuildWrite gets the register and value as numbers. The entry's register and value texts are
    // "abc", which BuildSet would refuse, so any success shows BuildWrite does not read them.
    const auto set = engine::BuildWrite(regV, value, entry, engine::ProfileOf(CentralUnit(unit)));
    QCOMPARE(set.has_value(), ok);
    if (set) {
        QCOMPARE(set->request.regV, regV);
        QCOMPARE(set->request.value, value);
        // No value text was rewritten, so no new field content is proposed.
        QVERIFY(!set->valueField);
    }
}

void TestSetInput::theRequestCarriesTheEntry()
{
    // Each text takes a different path: the picked row "03 - Acceleration" gives register 3, the
    // ticked "0" becomes 80, and "12abc" gives address 12.
    engine::SetEntry e = entryOf(QStringLiteral("03 - Acceleration"), QStringLiteral("0"), true,
                                 QStringLiteral("12abc"), true);
    e.settings.baud = 500000;
    e.settings.doBreak = false;
    e.language = 2;
    e.precheck = true;
    const auto set = engine::BuildSet(e, engine::ProfileOf(CentralUnit::CCSchnitte2));
    QVERIFY(set);
    const engine::WriteRequest &r = set->request;
    QCOMPARE(r.unit, CentralUnit::CCSchnitte2);
    QCOMPARE(r.port, aSerialPort());
    QCOMPARE(r.settings.baud, 500000);
    QVERIFY(!r.settings.doBreak);
    QCOMPARE(r.regV, 3);
    QCOMPARE(r.value, 80);
    QCOMPARE(r.language, 2);
    QVERIFY(r.precheck);
    QCOMPARE(r.address, 12);
    QVERIFY(r.dcc);
    QCOMPARE(set->valueField, std::optional<QString>(QStringLiteral("80")));
    // The address text held a number, so its field is not rewritten. Only an empty address field
    // gets a proposed text.
    QVERIFY(!set->addressField);
    QCOMPARE(set->loggedValue, QStringLiteral("80"));
    // No port chosen: refused.
    e.port = PortRef();
    QVERIFY(!engine::BuildSet(e, engine::ProfileOf(CentralUnit::CCSchnitte2)));
}

void TestSetInput::profiles()
{
    // Each menu row has its unit; no other row has one.
    QCOMPARE(engine::ProfileOfRow(0)->unit, CentralUnit::Mrkl6021);
    QCOMPARE(engine::ProfileOfRow(1)->unit, CentralUnit::Intellibox);
    QCOMPARE(engine::ProfileOfRow(2)->unit, CentralUnit::CCSchnitte2);
    QVERIFY(!engine::ProfileOfRow(-1));
    QVERIFY(!engine::ProfileOfRow(3));
    QCOMPARE(engine::CentralUnitMenuRows(),
             QStringList({"Mrkl6021/6051", "Intellibox 1 / IR", "CC-Schnitte-2"}));
    const auto &m = engine::ProfileOf(CentralUnit::Mrkl6021);
    const auto &ib = engine::ProfileOf(CentralUnit::Intellibox);
    const auto &cc = engine::ProfileOf(CentralUnit::CCSchnitte2);
    // Line settings proposed: 2400 baud, 8 data bits, no parity, two stop
    // bits and a break for the 6021; the Intellibox keeps its speed; the
    // CC-Schnitte-2 wants 500000 baud, one stop bit and no break.
    QCOMPARE(m.line.baud, std::optional<qint32>(2400));
    QCOMPARE(ib.line.baud, std::optional<qint32>());
    QCOMPARE(cc.line.baud, std::optional<qint32>(500000));
    // The 6021 and the Intellibox share every line setting except the baud rate, so one loop
    // checks both through pointers.
    for (const auto *p : {&m, &ib}) {
        QCOMPARE(p->line.dataBits, 8);
        QCOMPARE(p->line.parity, engine::LineSettings::Parity::None);
        QCOMPARE(p->line.stopBits, engine::LineSettings::StopBits::Two);
        QVERIFY(p->line.doBreak);
        QVERIFY(!p->framedReplies);
        QVERIFY(!p->frameCommands);
        QVERIFY(!p->showsAddress);
    }
    QCOMPARE(cc.line.dataBits, 8);
    QCOMPARE(cc.line.parity, engine::LineSettings::Parity::None);
    QCOMPARE(cc.line.stopBits, engine::LineSettings::StopBits::One);
    QVERIFY(!cc.line.doBreak);
    QVERIFY(cc.framedReplies && cc.frameCommands && cc.showsAddress && cc.showsF0AndProtocols);
    QVERIFY(cc.untickTranslateZero);
    QVERIFY(ib.showsIntelliboxOptions);
    QVERIFY(!m.showsIntelliboxOptions && !cc.showsIntelliboxOptions);
}

void TestSetInput::portRows()
{
    const QList<engine::SerialPortInfo> serial = {{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
                                                  {QStringLiteral("ttyACM1"), QStringLiteral("/dev/ttyACM1")}};
    const QList<engine::UsbAdapterInfo> usb = {{QStringLiteral("D2XX: FT1  Cable"), QStringLiteral("FT1")}};
    const auto rows = engine::PortRows(serial, usb, QStringLiteral("select serial port"), QStringLiteral("no port"));
    QStringList texts;
    for (const auto &r : rows)
        texts << r.text;
    // The prompt row and a "-" row come first, then the serial ports in the order given, then the
    // USB adapters. The "no port" text does not appear while any port is listed.
    QCOMPARE(texts, QStringList({"select serial port", "-", "ttyUSB0", "ttyACM1", "D2XX: FT1  Cable"}));
    // Neither the prompt row nor the separator row names a port, so picking either opens nothing.
    QCOMPARE(rows[0].port.kind, PortRef::Kind::None);
    QCOMPARE(rows[1].port.kind, PortRef::Kind::None);
    QCOMPARE(rows[3].port.kind, PortRef::Kind::Serial);
    QCOMPARE(rows[3].port.path, QStringLiteral("/dev/ttyACM1"));
    QCOMPARE(rows[4].port.kind, PortRef::Kind::Usb);
    QCOMPARE(rows[4].port.serialNumber, QStringLiteral("FT1"));
    // With both lists empty, the single "no port" row replaces the prompt and the separator.
    const auto none = engine::PortRows({}, {}, QStringLiteral("select serial port"), QStringLiteral("no port"));
    QCOMPARE(none.size(), 1);
    QCOMPARE(none[0].text, QStringLiteral("no port"));
    QCOMPARE(none[0].port.kind, PortRef::Kind::None);
}

// The now column holds device paths for serial rows and serial numbers for USB rows. The index
// column is where the row's port stands in that list, or -1 when it is gone.
void TestSetInput::aRowOpensWhatItNamesOrNothing_data()
{
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QStringList>("now"); // paths or serial numbers listed now
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("index");
    QTest::newRow("serial still there") << false << QStringList{"/dev/ttyS9", "/dev/ttyUSB0"} << true << 1;
    QTest::newRow("serial gone, another in its place") << false << QStringList{"/dev/ttyUSB1"} << false << -1;
    QTest::newRow("adapter moved in the listing") << true << QStringList{"FT9", "FT1"} << true << 1;
    QTest::newRow("adapter gone, another in its place") << true << QStringList{"FT9"} << false << -1;
}

void TestSetInput::aRowOpensWhatItNamesOrNothing()
{
    QFETCH(bool, usb);
    QFETCH(QStringList, now);
    QFETCH(bool, present);
    QFETCH(int, index);
    PortRef row;
    QList<engine::SerialPortInfo> serialNow;
    QList<engine::UsbAdapterInfo> usbNow;
    if (usb) {
        row.kind = PortRef::Kind::Usb;
        row.name = QStringLiteral("D2XX: FT1  Cable");
        row.serialNumber = QStringLiteral("FT1");
        // Each adapter's description is built around its serial number. Only the serial number is
        // meant to decide whether it matches the row.
        for (const QString &s : now)
            usbNow.append({QStringLiteral("D2XX: ") + s + QStringLiteral("  Cable"), s});
    } else {
        row.kind = PortRef::Kind::Serial;
        row.name = QStringLiteral("ttyUSB0");
        row.path = QStringLiteral("/dev/ttyUSB0");
        // mid(5) drops the first five characters, "/dev/", so each listed port's name is taken
        // from its path.
        for (const QString &p : now)
            serialNow.append({p.mid(5), p});
    }
    // CurrentPort looks the row's port up again in the current lists. A port that moved keeps its
    // identity with a new index, and one that left is marked absent rather than swapped for
    // whatever now stands at its place.
    const PortRef port = engine::CurrentPort(row, serialNow, usbNow);
    QCOMPARE(port.kind, row.kind);
    QCOMPARE(port.present, present);
    QCOMPARE(port.index, index);
    // It names the same port, whatever stands where.
    QCOMPARE(port.path, row.path);
    QCOMPARE(port.serialNumber, row.serialNumber);
}

// The row numbers index the dialog's lists: data rows 0, 2 and 3 give 5, 7 and 8 bits. Parity rows
// 0 to 2 give None, Odd and Even. Stop rows 0 to 2 give one, one and a half and two stop bits.
void TestSetInput::lineSettingsOfRows_data()
{
    QTest::addColumn<int>("dataRow");
    QTest::addColumn<int>("parityRow");
    QTest::addColumn<int>("stopRow");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<engine::LineSettings::Parity>("parity");
    QTest::addColumn<engine::LineSettings::StopBits>("stopBits");
    using P = engine::LineSettings::Parity;
    using S = engine::LineSettings::StopBits;
    QTest::newRow("8N2") << 3 << 0 << 2 << 8 << P::None << S::Two;
    QTest::newRow("5O1") << 0 << 1 << 0 << 5 << P::Odd << S::One;
    QTest::newRow("7E1.5") << 2 << 2 << 1 << 7 << P::Even << S::OneAndHalf;
}

void TestSetInput::lineSettingsOfRows()
{
    QFETCH(int, dataRow);
    QFETCH(int, parityRow);
    QFETCH(int, stopRow);
    QFETCH(int, dataBits);
    QFETCH(engine::LineSettings::Parity, parity);
    QFETCH(engine::LineSettings::StopBits, stopBits);
    // The baud rate passes through unchanged. The last two arguments come back as ctsFlowControl
    // (false) and doBreak (true), so a swap of them would show in the last two checks.
    const engine::LineSettings s = engine::LineSettingsOfRows(2400, dataRow, parityRow, stopRow, false, true);
    QCOMPARE(s.baud, 2400);
    QCOMPARE(s.dataBits, dataBits);
    QCOMPARE(s.parity, parity);
    QCOMPARE(s.stopBits, stopBits);
    QVERIFY(!s.ctsFlowControl);
    QVERIFY(s.doBreak);
}

KESTROW_TEST_GUILESS_MAIN(TestSetInput)
#include "tst_setinput.moc"
