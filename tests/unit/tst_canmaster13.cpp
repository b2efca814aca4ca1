/*
 * Tests the frames that CANMaster13 builds and its loc-id helpers. frames_data builds each frame
 * from an initialised instance when the table is made, and frames then compares each one with its
 * hex row byte by byte. The rows cover the normal layout and the argument ranges: arguments out of
 * range give the 13-byte zero frame, and a hash set with SetMyHash goes into bytes 2-3. The
 * remaining tests check the protocol name for each loc-id range, the hash accessors, IsZeroFrame
 * and the Motorola and DCC range checks. Every test calls Init() on its own instance before using
 * it.
 */
#include <QtTest>

#include "devices/CANMaster13.h"
#include "TestMain.h"

namespace {

// 13 zero bytes: what a builder returns for arguments out of its range.
const char *const kZeroFrame = "00000000000000000000000000";

// QByteArray::fromHex skips characters that are not hex digits, so table rows can split the fields
// with spaces without changing the bytes.
CS2Frame Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

class TestCANMaster13 : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void protocolByLocId_data();
    void protocolByLocId();

    void hashAfterInitAndSetMyHash();
    void zeroFrameAndAddressRanges();
};

void TestCANMaster13::frames_data()
{
    QTest::addColumn<CS2Frame>("frame");
    QTest::addColumn<CS2Frame>("expected");

    // Every frame in the rows below is built right here, so frames() only compares bytes and never
    // calls a builder itself.
    CANMaster13 m;
    m.Init();

    // Write register: 00 10, hash 03 00, DLC 8, loc id, word, value, 0.
    QTest::newRow("SetCVsingle(3, 1, 4)") << m.SetCVsingle(3, 1, 4) << Hex("00100300080000000300010400");
    // Loc id 0xC003 fills bytes 5-8 as 00 00 C0 03, and CV 29 becomes the word 00 1D.
    QTest::newRow("SetCVsingle(0xC003, 29, 6) DCC 3") << m.SetCVsingle(0xC003, 29, 6)
                                                      << Hex("0010030008 0000C003 001D 06 00");
    QTest::newRow("SetCVsingle locId 0") << m.SetCVsingle(0, 1, 4) << Hex(kZeroFrame);
    QTest::newRow("SetCVsingle locId -1") << m.SetCVsingle(-1, 1, 4) << Hex(kZeroFrame);
    // CV 1024 keeps the word 0x0400, while 1025 gives 0x0001, as does CV 1 in the first row.
    QTest::newRow("SetCVsingle cv 1024 -> word 0400") << m.SetCVsingle(3, 1024, 4)
                                                      << Hex("0010030008 00000003 0400 04 00");
    QTest::newRow("SetCVsingle cv 1025 -> word 0001") << m.SetCVsingle(3, 1025, 4)
                                                      << Hex("0010030008 00000003 0001 04 00");
    QTest::newRow("SetCVsingle cv 0 -> word 0000") << m.SetCVsingle(3, 0, 4)
                                                   << Hex("0010030008 00000003 0000 04 00");
    // Only the low byte of the value is sent: 300 is 0x012C, so the value byte is 2C.
    QTest::newRow("SetCVsingle value 300 -> low byte 2C") << m.SetCVsingle(3, 1, 300)
                                                          << Hex("0010030008 00000003 0001 2C 00");
    QTest::newRow("SetCVsingle locId 0x12345678") << m.SetCVsingle(0x12345678, 255, 255)
                                                  << Hex("0010030008 12345678 00FF FF 00");

    // System commands with UID 0.
    QTest::newRow("Nothalt") << m.Nothalt() << Hex("00000300050000000000000000");
    QTest::newRow("Freigabe") << m.Freigabe() << Hex("00000300050000000001000000");

    // Locomotive function: 00 0C, DLC 6, loc id, function, on/off.
    QTest::newRow("FunktionsBefehl(80, 0, on)") << m.FunktionsBefehl(80, 0, true)
                                                << Hex("000C0300060000005000010000");
    QTest::newRow("FunktionsBefehl(80, 0, off)") << m.FunktionsBefehl(80, 0, false)
                                                 << Hex("000C0300060000005000000000");
    QTest::newRow("FunktionsBefehl(80, 31, on)") << m.FunktionsBefehl(80, 31, true)
                                                 << Hex("000C030006000000501F010000");
    QTest::newRow("FunktionsBefehl function 32") << m.FunktionsBefehl(80, 32, true) << Hex(kZeroFrame);
    QTest::newRow("FunktionsBefehl function -1") << m.FunktionsBefehl(80, -1, true) << Hex(kZeroFrame);
    QTest::newRow("FunktionsBefehl locId 0") << m.FunktionsBefehl(0, 0, true) << Hex(kZeroFrame);

    // Track protocols: arguments (mm2, dcc, mfx); mask MM2 1, mfx 2, DCC 4.
    QTest::newRow("GFP all") << m.GleisProtokollFreischalten(true, true, true)
                             << Hex("00000300060000000008070000");
    QTest::newRow("GFP mm2 only -> 01") << m.GleisProtokollFreischalten(true, false, false)
                                        << Hex("00000300060000000008010000");
    QTest::newRow("GFP third (mfx) only -> 02") << m.GleisProtokollFreischalten(false, false, true)
                                                << Hex("00000300060000000008020000");
    QTest::newRow("GFP second (dcc) only -> 04") << m.GleisProtokollFreischalten(false, true, false)
                                                 << Hex("00000300060000000008040000");
    QTest::newRow("GFP none -> 00") << m.GleisProtokollFreischalten(false, false, false)
                                    << Hex("00000300060000000008000000");

    // Read register: 00 0E, DLC 7, loc id, word, count.
    QTest::newRow("GetCVsingle(80, 1)") << m.GetCVsingle(80, 1) << Hex("000E0300070000005000010100");
    QTest::newRow("GetCVsingle locId 0") << m.GetCVsingle(0, 1) << Hex(kZeroFrame);
    // A count outside 1..255 is sent as 1, so 0 and 256 give the same frame as GetCVsingle(80, 1).
    // A count of 255 is sent as FF.
    QTest::newRow("GetCVmultiple count 0 -> 1") << m.GetCVmultiple(80, 1, 0) << Hex("000E0300070000005000010100");
    QTest::newRow("GetCVmultiple count 256 -> 1") << m.GetCVmultiple(80, 1, 256)
                                                  << Hex("000E0300070000005000010100");
    QTest::newRow("GetCVmultiple count 255") << m.GetCVmultiple(80, 1, 255) << Hex("000E030007000000500001FF00");
    QTest::newRow("GetCVmultiple cv 1025 -> word 0001") << m.GetCVmultiple(80, 1025, 2)
                                                        << Hex("000E0300070000005000010200");
    QTest::newRow("GetCVmultiple locId 0") << m.GetCVmultiple(0, 1, 2) << Hex(kZeroFrame);

    // mfx register write: word = index * 1024 + cv mod 1024.
    QTest::newRow("SetCVmfxSingle index 2 cv 5 -> 0805") << m.SetCVmfxSingle(0x4001, 5, 2, 7)
                                                         << Hex("0010030008 00004001 0805 07 00");
    // Index 63 times 1024 is 64512, which is 0xFC00, and 1024 mod 1024 adds 0, so the word is
    // FC00.
    QTest::newRow("SetCVmfxSingle index 63 cv 1024 -> FC00") << m.SetCVmfxSingle(0x4001, 1024, 63, 7)
                                                             << Hex("0010030008 00004001 FC00 07 00");
    // Index outside 0..63, CV outside 0..1024 and loc id 0 each give the zero frame.
    QTest::newRow("SetCVmfxSingle index 64") << m.SetCVmfxSingle(0x4001, 5, 64, 7) << Hex(kZeroFrame);
    QTest::newRow("SetCVmfxSingle index -1") << m.SetCVmfxSingle(0x4001, 5, -1, 7) << Hex(kZeroFrame);
    QTest::newRow("SetCVmfxSingle cv 1025") << m.SetCVmfxSingle(0x4001, 1025, 2, 7) << Hex(kZeroFrame);
    QTest::newRow("SetCVmfxSingle cv -1") << m.SetCVmfxSingle(0x4001, -1, 2, 7) << Hex(kZeroFrame);
    QTest::newRow("SetCVmfxSingle locId 0") << m.SetCVmfxSingle(0, 5, 2, 7) << Hex(kZeroFrame);

    // The hash goes into bytes 2-3 of every frame.
    CANMaster13 h;
    h.Init();
    h.SetMyHash(0x4FFF);
    QTest::newRow("hash 0x4FFF, SetCVsingle") << h.SetCVsingle(3, 1, 4) << Hex("00104FFF080000000300010400");
    QTest::newRow("hash 0x4FFF, Nothalt") << h.Nothalt() << Hex("00004FFF050000000000000000");
    h.SetMyHash(0x5000);
    QTest::newRow("hash 0x5000 -> 0300") << h.SetCVsingle(3, 1, 4) << Hex("00100300080000000300010400");
    h.SetMyHash(0x0001);
    QTest::newRow("hash 0x0001") << h.Freigabe() << Hex("00000001050000000001000000");
    h.SetMyHash(-1);
    QTest::newRow("hash -1 -> 0300") << h.Freigabe() << Hex("00000300050000000001000000");
}

void TestCANMaster13::frames()
{
    QFETCH(CS2Frame, frame);
    QFETCH(CS2Frame, expected);

    QCOMPARE(expected.size(), 13); // guards the table itself
    QCOMPARE(frame.size(), 13);
    // QVERIFY2 returns at the first byte that differs. The message names that byte and shows the
    // whole frame in hex, so a single run shows where the frame went wrong.
    for (int i = 0; i < 13; ++i) {
        QVERIFY2(frame.at(i) == expected.at(i),
                 qPrintable(QString("byte %1 is %2, expected %3 (frame %4)")
                                .arg(i)
                                .arg(quint8(frame.at(i)), 2, 16, QChar('0'))
                                .arg(quint8(expected.at(i)), 2, 16, QChar('0'))
                                .arg(QString::fromLatin1(frame.toHex(' ')))));
    }
}

void TestCANMaster13::protocolByLocId_data()
{
    QTest::addColumn<qint32>("locId");
    QTest::addColumn<QString>("protocol");

    // The rows test both ends of each range where both are given. Anything above 0xFFFF is
    // reserved, and a negative id gets its own name.
    QTest::newRow("-1") << qint32(-1) << QString("negative");
    QTest::newRow("0x0000") << qint32(0x0000) << QString("Motorola");
    QTest::newRow("0x03FF") << qint32(0x03FF) << QString("Motorola");
    QTest::newRow("0x0400") << qint32(0x0400) << QString("reserved");
    QTest::newRow("0x0800") << qint32(0x0800) << QString("SX1");
    QTest::newRow("0x0BFF") << qint32(0x0BFF) << QString("SX1");
    QTest::newRow("0x0C00") << qint32(0x0C00) << QString("reserved");
    QTest::newRow("0x2C00") << qint32(0x2C00) << QString("Consist");
    QTest::newRow("0x2FFF") << qint32(0x2FFF) << QString("Consist");
    QTest::newRow("0x3000") << qint32(0x3000) << QString("reserved");
    QTest::newRow("0x4000") << qint32(0x4000) << QString("MFX");
    QTest::newRow("0x7FFF") << qint32(0x7FFF) << QString("MFX");
    QTest::newRow("0x8000") << qint32(0x8000) << QString("SX2");
    QTest::newRow("0xC000") << qint32(0xC000) << QString("DCC");
    QTest::newRow("0xFFFF") << qint32(0xFFFF) << QString("DCC");
    QTest::newRow("0x10000") << qint32(0x10000) << QString("reserved");
}

void TestCANMaster13::protocolByLocId()
{
    QFETCH(qint32, locId);
    QFETCH(QString, protocol);

    CANMaster13 m;
    m.Init();
    QCOMPARE(m.IdentifyDecoderProtocolByLocalID(locId), protocol);
}

void TestCANMaster13::hashAfterInitAndSetMyHash()
{
    CANMaster13 m;
    m.Init();
    // 768 is 0x0300, the hash bytes that Init() leaves in every frame. Setting 0x5000 or -5 puts
    // 768 back, while 0 and 0x4FFF are kept.
    QCOMPARE(m.GetMyHash(), 768);
    m.SetMyHash(0x4FFF);
    QCOMPARE(m.GetMyHash(), 0x4FFF);
    m.SetMyHash(0x5000);
    QCOMPARE(m.GetMyHash(), 768);
    m.SetMyHash(0);
    QCOMPARE(m.GetMyHash(), 0);
    m.SetMyHash(-5);
    QCOMPARE(m.GetMyHash(), 768);
}

void TestCANMaster13::zeroFrameAndAddressRanges()
{
    CANMaster13 m;
    m.Init();
    // Only exactly 13 zero bytes count as a zero frame: twelve zero bytes and an empty array do
    // not, and neither does Nothalt, whose hash bytes are not zero.
    QVERIFY(CANMaster13::IsZeroFrame(m.SetCVsingle(0, 1, 4)));
    QVERIFY(CANMaster13::IsZeroFrame(Hex(kZeroFrame)));
    QVERIFY(!CANMaster13::IsZeroFrame(m.Nothalt()));
    QVERIFY(!CANMaster13::IsZeroFrame(QByteArray(12, '\0')));
    QVERIFY(!CANMaster13::IsZeroFrame(QByteArray()));

    // IsMotorolaLocId rejects 0, even though IdentifyDecoderProtocolByLocalID names 0x0000
    // Motorola.
    QVERIFY(!CANMaster13::IsMotorolaLocId(0));
    QVERIFY(CANMaster13::IsMotorolaLocId(1));
    QVERIFY(CANMaster13::IsMotorolaLocId(0x03FF));
    QVERIFY(!CANMaster13::IsMotorolaLocId(0x0400));

    // The DCC check starts at 0xC001 and ends at 0xFFFF. An id from the Motorola range such as 3
    // fails it.
    QVERIFY(!CANMaster13::IsDccLocId(0xC000)); // DCC address 0
    QVERIFY(CANMaster13::IsDccLocId(0xC001));
    QVERIFY(CANMaster13::IsDccLocId(0xFFFF));
    QVERIFY(!CANMaster13::IsDccLocId(0x10000));
    QVERIFY(!CANMaster13::IsDccLocId(3));
}

KESTROW_TEST_GUILESS_MAIN(TestCANMaster13)
#include "tst_canmaster13.moc"
