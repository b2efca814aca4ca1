#include <QtTest>

#include "devices/FTDId2xx.h"
#include "framework/Ticks.h"
#include "links/LineSettings.h"
#include "links/UsbLink.h"
#include "engine/Writers.h"
#include "engine/Programmer.h"
#include "fakeftd2xx/FakeFtd2xxControl.h"
#include "units/CentralUnits.h"

#include "FakeClock.h"
#include "FakeHost.h"
#include "LinkEvents.h"

#include <memory>
#include <string>
#include <vector>
#include "TestMain.h"

// FTDId2xx over the fake D2XX library: the library is the file the object
// is given, its functions are found by name, and the fake logs every call.
// Then the USB link and the writers over it: the open, losses, replugging
// and CTS pacing.
namespace {

const QString kFake = QStringLiteral(FAKE_FTD2XX_PATH);
const QString kFakeNoDetail = QStringLiteral(FAKE_FTD2XX_NODETAIL_PATH);
const QString kFakeNoFlow = QStringLiteral(FAKE_FTD2XX_NOFLOW_PATH);
const QString kFakeNoTimeouts = QStringLiteral(FAKE_FTD2XX_NOTIMEOUTS_PATH);

using Names = std::vector<std::string>;

// How a test finds out that the adapter has gone.
enum class Notice { IdlePolls, FailedWrite, FailedCtsRead };

// What goes wrong in a write on the USB link.
enum class Fault { ByteRefused, FrameRefused, ModemStatusUnreadable, ByteShort, FrameShort };

// The adapter FT1ABC (device 0) on a USB link, opened with the window's
// default line settings and CTS flow control on.
struct OpenLink
{
    explicit OpenLink(const QString &library = kFake)
        : driver(library)
    {
        link.setDriver(&driver);
    }
    bool open() { return link.open(QStringLiteral("FT1ABC"), engine::LineSettings {}); }

    FTDId2xx driver;
    engine::UsbLink link;
};

// Reads of the receive queue made on that handle.
int queueReads(const FakeFtd2xx &fake, const std::string &handle)
{
    int reads = 0;
    for (const FakeFtd2xx::Entry &e : fake.calls("FT_GetQueueStatus"))
        reads += e.args == handle ? 1 : 0;
    return reads;
}

// The test's clock, counted in idle checks instead of milliseconds: another
// adapter, FT2XYZ, is added to the fake over kFake, opened on a link of its
// own and left until its idle check has read its queue `polls` times; then
// it is closed. A link whose idle check still ran would have read its queue
// meanwhile, as its check runs as often and started earlier. Returns the
// reads of the receive queue that `watched` logged meanwhile on any handle
// but the clock's (-1: the clock did not open or did not tick).
int queueReadsWhileIdleChecksPass(const FakeFtd2xx &watched, int polls)
{
    FakeFtd2xx fake(FAKE_FTD2XX_PATH);
    const int index = fake.addDevice("FT2XYZ", "USB Serial", 0);
    const int before = watched.callCount("FT_GetQueueStatus");
    OpenLink clock;
    if (!clock.link.open(QStringLiteral("FT2XYZ"), engine::LineSettings {}))
        return -1;
    const std::string handle = FakeFtd2xx::handleText(fake.state(index).handle);
    if (!QTest::qWaitFor([&] { return queueReads(fake, handle) >= polls; }, 5000))
        return -1;
    return watched.callCount("FT_GetQueueStatus") - before - queueReads(watched, handle);
}

} // namespace

Q_DECLARE_METATYPE(Notice)
Q_DECLARE_METATYPE(Fault)

class TestFtd2xx : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Listing
    void noLibraryFile();
    void libraryWithoutDetailListsNothing();
    void countQueryFails();
    void secondDeviceDetailFails();
    void portNameAndSerialNumber_data();
    void portNameAndSerialNumber();
    void listEntryOfAnOpenDevice();

    // Opening and closing
    void openBySerNumTwiceOpensOnceResetsTwice();
    void reopenAfterFailedWriteByteClosesFirst();
    void failedOpen();
    void openingAnotherDeviceClosesTheHeldOne();
    void destructorClosesOnce();
    void handleIsAPointerPassedBackUnchanged();

    // Line settings
    void failedBaudRateThenPurge();
    void dataCharacteristics_data();
    void dataCharacteristics();
    void flowControl_data();
    void flowControl();
    void purgeMasks_data();
    void purgeMasks();
    void breakAndTimeouts();
    void missingFunctionIsAFailure();

    // Data and lines
    void writeAndShortWrite();
    void readCounts();
    void readByteWithoutAByteRecordsNothing();
    void modemLines_data();
    void modemLines();
    void clearToSendFailing();
    void queuesBitModeAndVidPid();

    // The USB link over the wrapper
    void openFailsOnEverySetting_data();
    void openFailsOnEverySetting();
    void adapterFaultsEndTheWrite_data();
    void adapterFaultsEndTheWrite();
    void failedQueuePolls_data();
    void failedQueuePolls();
    void ctsWaitReadsOncePerPass_data();
    void ctsWaitReadsOncePerPass();
    void replugOpensAfresh_data();
    void replugOpensAfresh();
    void callFailingInAWrite_data();
    void callFailingInAWrite();
    void bytesGoOutUnpacedWithFlowControlOff();

    // The fake's own behaviour that other tests rely on
    void fakeRespondsAsIntellibox();
    void fakeRespondsAsCCSchnitte2();
    void fakeCtsScript();

private:
    std::unique_ptr<FakeFtd2xx> m_fake;
};

void TestFtd2xx::initTestCase()
{
    m_fake = std::make_unique<FakeFtd2xx>(FAKE_FTD2XX_PATH);
    QVERIFY2(m_fake->ok(), "the fake D2XX library does not load");
}

void TestFtd2xx::init()
{
    m_fake->reset();
}

// --- Listing -----------------------------------------------------------------

void TestFtd2xx::noLibraryFile()
{
    FTDId2xx d(QStringLiteral("/nonexistent/kestrow/libftd2xx.so"));
    d.Error = true;
    d.ErrorCode = 7;

    QVERIFY(!d.IsLibraryPresent());
    QCOMPARE(d.D2xxPortCount(), 0);
    for (qint32 index : {-1, 0, 1}) {
        QCOMPARE(d.D2xxPortName(index), QString());
        QCOMPARE(d.D2xxPortSerNum(index), QString());
    }
    QVERIFY(d.GetDeviceList().isEmpty());
    QVERIFY(!d.OpenBySerNum(QStringLiteral("FT1ABC")));
    QVERIFY(!d.Open(0));
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, 7);
    QCOMPARE(d.ErrorText(), QStringLiteral("The D2XX library /nonexistent/kestrow/libftd2xx.so is not installed."));

    // Any other call fails without throwing and says why.
    d.Error = false;
    d.SetBaudRate(9600);
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, -1);
    QCOMPARE(d.Baud, 0);
    QCOMPARE(d.ErrorText(), QStringLiteral("The D2XX library /nonexistent/kestrow/libftd2xx.so is not installed."));
    QCOMPARE(d.Write("AB"), 0u);
    QVERIFY(!d.ClearToSend());
    QVERIFY(!d.Read(3).has_value());
}

void TestFtd2xx::libraryWithoutDetailListsNothing()
{
    FakeFtd2xx noDetail(FAKE_FTD2XX_NODETAIL_PATH);
    QVERIFY(noDetail.ok());
    noDetail.reset();
    noDetail.addDevice("FT1ABC", "USB Serial", 0);
    noDetail.addDevice("FT2DEF", "USB Serial", 0);

    FTDId2xx d(kFakeNoDetail);
    d.ErrorCode = 9;
    QVERIFY(d.GetDeviceList().isEmpty());
    QCOMPARE(d.D2xxPortCount(), 0);
    QCOMPARE(d.D2xxPortName(0), QString());
    QCOMPARE(d.ErrorCode, 9);
    QCOMPARE(noDetail.callCount("FT_CreateDeviceInfoList"), 3);
    QCOMPARE(noDetail.callCount("FT_GetDeviceInfoDetail"), 0);
    // The main fake shares nothing with this one.
    QCOMPARE(m_fake->logCount(), 0);
}

void TestFtd2xx::countQueryFails()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->failFrom("FT_CreateDeviceInfoList", 1, 2);

    FTDId2xx d(kFake);
    QVERIFY(d.GetDeviceList().isEmpty());
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, 2);
    QCOMPARE(d.D2xxPortCount(), 0);
    QCOMPARE(d.D2xxPortName(0), QString());
    QCOMPARE(m_fake->callCount("FT_GetDeviceInfoDetail"), 0);
}

void TestFtd2xx::secondDeviceDetailFails()
{
    m_fake->addDevice("FT1ABC", "USB <-> Serial", 0);
    m_fake->addDevice("FT2DEF", "Second", 0);
    m_fake->setDeviceWords(0, 8, 0x04036015, 0x1021);
    m_fake->setDeviceStatus(1, "FT_GetDeviceInfoDetail", 4);

    FTDId2xx d(kFake);
    d.ErrorCode = 9;
    const QList<D2xxDeviceInfo> list = d.GetDeviceList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].hasError, false);
    QCOMPARE(list[0].open, false);
    QCOMPARE(list[0].type, 8u);
    QCOMPARE(list[0].id, 0x04036015u);
    QCOMPARE(list[0].location, 0x1021u);
    QCOMPARE(list[0].serial, QStringLiteral("FT1ABC"));
    QCOMPARE(list[0].description, QStringLiteral("USB <-> Serial"));
    QCOMPARE(list[0].handle, quintptr(0));
    QCOMPARE(list[1].hasError, true);
    QCOMPARE(list[1].error, 4);
    QCOMPARE(list[1].serial, QString());
    QCOMPARE(d.Error, false);
    QCOMPARE(d.ErrorCode, 9);

    QCOMPARE(d.D2xxPortCount(), 2);
    QCOMPARE(d.D2xxPortName(1), QString());
    QCOMPARE(d.D2xxPortSerNum(1), QString());
    QCOMPARE(d.D2xxPortName(0), QStringLiteral("D2XX: FT1ABC  USB <-> Serial"));
}

void TestFtd2xx::portNameAndSerialNumber_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serial");

    QTest::newRow("first") << 0 << QStringLiteral("D2XX: FT1ABC  USB <-> Serial") << QStringLiteral("FT1ABC");
    QTest::newRow("second, empty description") << 1 << QStringLiteral("D2XX: A5  ") << QStringLiteral("A5");
    // 16 serial bytes fill the buffer with no zero byte: nothing beyond it.
    QTest::newRow("full buffers") << 2
                                  << QStringLiteral("D2XX: 0123456789ABCDEF  ")
                                         + QString(64, QLatin1Char('d'))
                                  << QStringLiteral("0123456789ABCDEF");
    QTest::newRow("index = count") << 3 << QString() << QString();
    QTest::newRow("index far out") << 1000 << QString() << QString();
    QTest::newRow("index -1") << -1 << QString() << QString();
}

void TestFtd2xx::portNameAndSerialNumber()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, serial);

    m_fake->addDevice("FT1ABC", "USB <-> Serial", 0);
    m_fake->addDevice("A5", "", 0);
    m_fake->addDevice("0123456789ABCDEFGH", std::string(70, 'd').c_str(), 0);

    FTDId2xx d(kFake);
    QCOMPARE(d.D2xxPortCount(), 3);
    QCOMPARE(d.D2xxPortName(index), name);
    QCOMPARE(d.D2xxPortSerNum(index), serial);
}

void TestFtd2xx::listEntryOfAnOpenDevice()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->addDevice("BUSY1", "Elsewhere", 1); // opened by another program

    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    const QList<D2xxDeviceInfo> list = d.GetDeviceList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].open, true);
    QCOMPARE(list[0].handle, reinterpret_cast<quintptr>(m_fake->state(0).handle));
    QCOMPARE(list[1].open, true);
    QCOMPARE(list[1].handle, quintptr(0));

    // A device the library reports as opened elsewhere cannot be opened;
    // the one held before is closed and nothing is held after.
    QVERIFY(!d.OpenBySerNum(QStringLiteral("BUSY1")));
    QCOMPARE(d.ErrorCode, 3);
    QCOMPARE(m_fake->state(0).closes, 1);
    QVERIFY(!d.IsDeviceOpen());
}

// --- Opening and closing ---------------------------------------------------

void TestFtd2xx::openBySerNumTwiceOpensOnceResetsTwice()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    QCOMPARE(m_fake->functions(), (Names {"FT_OpenEx", "FT_ResetDevice", "FT_ResetDevice"}));
    QCOMPARE(m_fake->calls("FT_OpenEx")[0].args, std::string("FT1ABC, 1"));
    QVERIFY(d.IsOpen(QStringLiteral("FT1ABC")));
    QVERIFY(!d.IsOpen(QString()));
    QVERIFY(d.IsDeviceOpen());
}

void TestFtd2xx::reopenAfterFailedWriteByteClosesFirst()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    const std::string first = FakeFtd2xx::handleText(m_fake->state(0).handle);

    m_fake->failNext("FT_Write", 4);
    QVERIFY(!d.WriteByte(0x41));
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, 4);
    QCOMPARE(d.ErrorText(), QStringLiteral("The D2XX function FT_Write failed with status 4."));
    QVERIFY(!d.IsOpen(QStringLiteral("FT1ABC")));

    m_fake->logClear();
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    // The device still held is closed before it is opened again.
    QCOMPARE(m_fake->functions(), (Names {"FT_Close", "FT_OpenEx", "FT_ResetDevice"}));
    QCOMPARE(m_fake->calls("FT_Close")[0].args, first);
    QCOMPARE(m_fake->calls("FT_Close")[0].status, 0u);
    QCOMPARE(m_fake->calls("FT_ResetDevice")[0].args, FakeFtd2xx::handleText(m_fake->state(0).handle));
    QVERIFY(d.IsOpen(QStringLiteral("FT1ABC")));
}

void TestFtd2xx::failedOpen()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->failNext("FT_OpenEx", 2);
    {
        FTDId2xx d(kFake);
        QVERIFY(!d.OpenBySerNum(QStringLiteral("FT1ABC")));
        QCOMPARE(d.Error, true);
        QCOMPARE(d.ErrorCode, 2);
        QVERIFY(!d.IsOpen(QStringLiteral("FT1ABC")));
        QVERIFY(!d.IsDeviceOpen());
        QCOMPARE(m_fake->functions(), (Names {"FT_OpenEx"}));

        // A failed reset after a good open keeps the handle, to be closed.
        m_fake->failNext("FT_ResetDevice", 4);
        QVERIFY(!d.OpenBySerNum(QStringLiteral("FT1ABC")));
        QCOMPARE(d.ErrorCode, 4);
        QVERIFY(!d.IsDeviceOpen());
    }
    // The fake left garbage in the handle after the failed open: it is never
    // closed; the handle of the good open is closed once, by the destructor.
    const auto closes = m_fake->calls("FT_Close");
    QCOMPARE(closes.size(), size_t(1));
    QCOMPARE(closes[0].status, 0u);
    QCOMPARE(m_fake->state(0).opens, 1);
    QCOMPARE(m_fake->state(0).closes, 1);
}

void TestFtd2xx::openingAnotherDeviceClosesTheHeldOne()
{
    m_fake->addDevice("FT1ABC", "First", 0);
    m_fake->addDevice("FT2DEF", "Second", 0);
    {
        FTDId2xx d(kFake);
        QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
        const std::string h1 = FakeFtd2xx::handleText(m_fake->state(0).handle);
        QVERIFY(d.OpenBySerNum(QStringLiteral("FT2DEF")));
        const std::string h2 = FakeFtd2xx::handleText(m_fake->state(1).handle);
        QVERIFY(d.Open(0)); // by index: the second is closed first
        QVERIFY(d.Open(5)); // open by index and fine: only a reset
        QCOMPARE(m_fake->functions(),
                 (Names {"FT_OpenEx", "FT_ResetDevice", "FT_Close", "FT_OpenEx", "FT_ResetDevice", "FT_Close",
                         "FT_Open", "FT_ResetDevice", "FT_ResetDevice"}));
        const auto closes = m_fake->calls("FT_Close");
        QCOMPARE(closes[0].args, h1);
        QCOMPARE(closes[1].args, h2);
        QCOMPARE(m_fake->calls("FT_Open")[0].args, std::string("0"));
        QVERIFY(d.IsOpen(QString()));
    }
    const FakeDeviceState first = m_fake->state(0);
    const FakeDeviceState second = m_fake->state(1);
    QCOMPARE(first.opens, 2);
    QCOMPARE(first.closes, 2);
    QCOMPARE(second.opens, 1);
    QCOMPARE(second.closes, 1);
    for (const auto &close : m_fake->calls("FT_Close"))
        QCOMPARE(close.status, 0u);
}

void TestFtd2xx::destructorClosesOnce()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    {
        FTDId2xx never(kFake);
    }
    QCOMPARE(m_fake->logCount(), 0);

    {
        FTDId2xx d(kFake);
        QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    }
    QCOMPARE(m_fake->calls("FT_Close").size(), size_t(1));

    m_fake->logClear();
    {
        FTDId2xx d(kFake);
        QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
        d.Close();
        d.Close();
        QVERIFY(!d.IsDeviceOpen());
    }
    QCOMPARE(m_fake->functions(), (Names {"FT_OpenEx", "FT_ResetDevice", "FT_Close"}));
    QCOMPARE(m_fake->calls("FT_Close")[0].status, 0u);
}

void TestFtd2xx::handleIsAPointerPassedBackUnchanged()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->setCts(0, 1);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    void *const handle = m_fake->state(0).handle;
    QVERIFY(reinterpret_cast<quintptr>(handle) > quintptr(0xFFFFFFFFu));
    QCOMPARE(m_fake->calls("FT_OpenEx")[0].result, FakeFtd2xx::handleText(handle));

    d.SetBaudRate(2400);
    d.SetDataCharacteristics(3, 2, 0);
    d.SetFlowControl(true, false);
    d.Purge(true, true);
    d.SetBreak();
    d.ClearBreak();
    QVERIFY(d.SetTimeouts(100, 100));
    QVERIFY(d.ClearToSend());
    QVERIFY(d.WriteByte(0x60));
    QCOMPARE(d.Write("XY"), 2u);
    QCOMPARE(d.AmountInRxQueue(), 0u);
    QCOMPARE(d.AmountInTxQueue(), 0u);
    QVERIFY(d.Read(4).has_value());
    d.ReadByte();
    d.BitbangEnable(0x0F, false);
    d.BitbangDisable();
    d.ReadBitMode();
    QCOMPARE(d.Error, false);

    const std::string text = FakeFtd2xx::handleText(handle);
    int handleCalls = 0;
    for (const auto &e : m_fake->log()) {
        if (e.function == "FT_OpenEx")
            continue;
        const std::string first = e.args.substr(0, e.args.find(','));
        QVERIFY2(first == text, (e.function + " got " + first + ", not " + text).c_str());
        QCOMPARE(e.status, 0u);
        ++handleCalls;
    }
    QCOMPARE(handleCalls, 18);
}

// --- Line settings ---------------------------------------------------------

void TestFtd2xx::failedBaudRateThenPurge()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    d.SetBaudRate(2400);
    QCOMPARE(d.Baud, 2400);
    QCOMPARE(m_fake->state(0).baud, 2400u);

    m_fake->failNext("FT_SetBaudRate", 4);
    d.SetBaudRate(9600);
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, 4);
    QCOMPARE(d.Baud, 0);

    d.Purge(true, true);
    QCOMPARE(d.Error, false);
    QCOMPARE(d.ErrorCode, 4);
    QCOMPARE(d.Baud, 0);
    QCOMPARE(d.ErrorText(), QStringLiteral("The D2XX function FT_SetBaudRate failed with status 4."));
}

void TestFtd2xx::dataCharacteristics_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<quint32>("status");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("parityCode");

    QTest::newRow("8 bits, 2 stop, none") << 3 << 2 << 0 << 0u << 8 << 2 << 0;
    QTest::newRow("6 bits, 1.5 stop, even") << 1 << 1 << 2 << 0u << 7 << 2 << 2;
    QTest::newRow("out of range") << 9 << 5 << 7 << 0u << 8 << 0 << 0;
    QTest::newRow("5 bits, 1 stop, odd") << 0 << 0 << 1 << 0u << 7 << 0 << 1;
    QTest::newRow("7 bits") << 2 << 0 << 0 << 0u << 7 << 0 << 0;
    QTest::newRow("code 7, mark") << 7 << 0 << 3 << 0u << 7 << 0 << 3;
    QTest::newRow("code 8, space") << 8 << 0 << 4 << 0u << 8 << 0 << 4;
    QTest::newRow("negative") << -1 << -1 << -1 << 0u << 8 << 0 << 0;
    QTest::newRow("failing call still sets the fields") << 1 << 1 << 2 << 4u << 7 << 2 << 2;
}

void TestFtd2xx::dataCharacteristics()
{
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(quint32, status);
    QFETCH(int, word);
    QFETCH(int, stop);
    QFETCH(int, parityCode);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    if (status)
        m_fake->failNext("FT_SetDataCharacteristics", status);
    d.SetDataCharacteristics(dataBits, stopBits, parity);

    const auto calls = m_fake->calls("FT_SetDataCharacteristics");
    QCOMPARE(calls.size(), size_t(1));
    const std::string expected = FakeFtd2xx::handleText(m_fake->state(0).handle) + ", " + std::to_string(word) + ", "
        + std::to_string(stop) + ", " + std::to_string(parityCode);
    QCOMPARE(calls[0].args, expected);
    QCOMPARE(d.DataBits, word);
    QCOMPARE(d.StopBits, stop);
    QCOMPARE(d.Parity, parityCode);
    QCOMPARE(d.Error, status != 0);
}

void TestFtd2xx::flowControl_data()
{
    QTest::addColumn<bool>("cts");
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("usingCts");
    QTest::addColumn<bool>("usingDtr");

    QTest::newRow("CTS") << true << false << 0u << "0x0100" << true << false;
    QTest::newRow("CTS, failing") << true << false << 4u << "0x0100" << false << false;
    QTest::newRow("none") << false << false << 0u << "0x0000" << false << false;
    QTest::newRow("DTR") << false << true << 0u << "0x0200" << false << true;
    QTest::newRow("both") << true << true << 0u << "0x0300" << true << true;
    QTest::newRow("both, failing") << true << true << 2u << "0x0300" << false << false;
}

void TestFtd2xx::flowControl()
{
    QFETCH(bool, cts);
    QFETCH(bool, dtr);
    QFETCH(quint32, status);
    QFETCH(QString, mode);
    QFETCH(bool, usingCts);
    QFETCH(bool, usingDtr);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    d.UsingCTS = !usingCts;
    d.UsingDTR = !usingDtr;
    d.UsingXON = true;
    if (status)
        m_fake->failNext("FT_SetFlowControl", status);
    d.SetFlowControl(cts, dtr);

    const std::string handle = FakeFtd2xx::handleText(m_fake->state(0).handle);
    QCOMPARE(m_fake->calls("FT_SetFlowControl")[0].args, handle + ", " + mode.toStdString() + ", 0, 0");
    QCOMPARE(d.UsingCTS, usingCts);
    QCOMPARE(d.UsingDTR, usingDtr);
    QCOMPARE(d.UsingXON, false);
    QCOMPARE(d.Error, status != 0);
}

void TestFtd2xx::purgeMasks_data()
{
    QTest::addColumn<bool>("receive");
    QTest::addColumn<bool>("transmit");
    QTest::addColumn<int>("mask");

    QTest::newRow("both") << true << true << 3;
    QTest::newRow("transmit") << false << true << 2;
    QTest::newRow("receive") << true << false << 1;
    QTest::newRow("neither, still called") << false << false << 0;
}

void TestFtd2xx::purgeMasks()
{
    QFETCH(bool, receive);
    QFETCH(bool, transmit);
    QFETCH(int, mask);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    d.Purge(receive, transmit);
    const auto calls = m_fake->calls("FT_Purge");
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].args, FakeFtd2xx::handleText(m_fake->state(0).handle) + ", " + std::to_string(mask));
}

void TestFtd2xx::breakAndTimeouts()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    d.SetBreak();
    QCOMPARE(m_fake->state(0).breakOn, 1);
    d.ClearBreak();
    QCOMPARE(m_fake->state(0).breakOn, 0);

    QVERIFY(d.SetTimeouts(250, 500));
    QCOMPARE(m_fake->state(0).readTimeoutMs, 250u);
    QCOMPARE(m_fake->state(0).writeTimeoutMs, 500u);

    // A library without FT_SetTimeouts: nothing happens, nothing is recorded.
    FakeFtd2xx noTimeouts(FAKE_FTD2XX_NOTIMEOUTS_PATH);
    QVERIFY(noTimeouts.ok());
    noTimeouts.reset();
    noTimeouts.addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx e(kFakeNoTimeouts);
    QVERIFY(e.OpenBySerNum(QStringLiteral("FT1ABC")));
    e.ErrorCode = 9;
    QVERIFY(!e.SetTimeouts(250, 500));
    QCOMPARE(e.Error, false);
    QCOMPARE(e.ErrorCode, 9);
}

void TestFtd2xx::missingFunctionIsAFailure()
{
    FakeFtd2xx noFlow(FAKE_FTD2XX_NOFLOW_PATH);
    QVERIFY(noFlow.ok());
    noFlow.reset();
    noFlow.addDevice("FT1ABC", "USB Serial", 0);

    FTDId2xx d(kFakeNoFlow);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    d.UsingCTS = true;
    d.SetFlowControl(true, false);
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, -1);
    QCOMPARE(d.ErrorText(), QStringLiteral("The D2XX library has no function FT_SetFlowControl."));
    QCOMPARE(d.UsingCTS, false);
    // The device stays usable; the next good call clears Error.
    QVERIFY(d.WriteByte(0x60));
    QCOMPARE(d.Error, false);
    QCOMPARE(d.ErrorCode, -1);
    QCOMPARE(noFlow.written(0), std::string("\x60"));
}

// --- Data and lines --------------------------------------------------------

void TestFtd2xx::writeAndShortWrite()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));

    QCOMPARE(d.Write(QByteArray("\x58\x53\x4F\x0D", 4)), 4u);
    QCOMPARE(d.Error, false);
    QCOMPARE(m_fake->calls("FT_Write")[0].args.substr(m_fake->calls("FT_Write")[0].args.find(',')),
             std::string(", 58 53 4F 0D, 4"));

    m_fake->shortNextWrite(2);
    QCOMPARE(d.Write("ABCD"), 2u);
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, -2);
    QCOMPARE(d.ErrorText(), QStringLiteral("The adapter took 2 of 4 bytes."));

    m_fake->shortNextWrite(0);
    QVERIFY(!d.WriteByte(0x41));
    QCOMPARE(d.ErrorText(), QStringLiteral("The adapter took 0 of 1 bytes."));

    m_fake->failNext("FT_Write", 4);
    QCOMPARE(d.Write("EF"), 0u);
    QCOMPARE(d.ErrorCode, 4);

    QVERIFY(d.WriteByte(0x42));
    QCOMPARE(d.Error, false);
    QCOMPARE(m_fake->written(0), std::string("XSO\rABB"));
}

void TestFtd2xx::readCounts()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));

    m_fake->pushRx(0, "abc");
    std::optional<QByteArray> got = d.Read(5);
    QVERIFY(got.has_value());
    QCOMPARE(*got, QByteArray("abc"));
    QCOMPARE(m_fake->calls("FT_Read")[0].args, FakeFtd2xx::handleText(m_fake->state(0).handle) + ", 5");

    got = d.Read(5);
    QVERIFY(got.has_value());
    QCOMPARE(got->size(), 0);
    QCOMPARE(d.Error, false);

    m_fake->pushRx(0, "z");
    m_fake->failNext("FT_Read", 4);
    got = d.Read(5);
    QVERIFY(!got.has_value());
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, 4);
}

void TestFtd2xx::readByteWithoutAByteRecordsNothing()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    d.ErrorCode = 9;

    QCOMPARE(d.ReadByte(), quint8(0));
    m_fake->failNext("FT_Read", 4); // fails and brings no byte
    QCOMPARE(d.ReadByte(), quint8(0));
    QCOMPARE(d.Error, false);
    QCOMPARE(d.ErrorCode, 9);

    m_fake->pushRx(0, "\xA5");
    QCOMPARE(d.ReadByte(), quint8(0xA5));
    QCOMPARE(d.Error, false);
}

void TestFtd2xx::modemLines_data()
{
    QTest::addColumn<bool>("cts");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<bool>("clearToSend");
    QTest::addColumn<bool>("dataSetReady");
    QTest::addColumn<bool>("ringIndicator");
    QTest::addColumn<bool>("carrierDetect");

    QTest::newRow("CTS 0x10") << true << 0x00u << true << false << false << false;
    QTest::newRow("DSR 0x20") << false << 0x20u << false << true << false << false;
    QTest::newRow("RI 0x40") << false << 0x40u << false << false << true << false;
    QTest::newRow("DCD 0x80") << false << 0x80u << false << false << false << true;
    QTest::newRow("all") << true << 0xE0u << true << true << true << true;
    QTest::newRow("none") << false << 0x00u << false << false << false << false;
}

void TestFtd2xx::modemLines()
{
    QFETCH(bool, cts);
    QFETCH(quint32, bits);
    QFETCH(bool, clearToSend);
    QFETCH(bool, dataSetReady);
    QFETCH(bool, ringIndicator);
    QFETCH(bool, carrierDetect);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->setCts(0, cts);
    m_fake->setModemBits(0, bits);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    QCOMPARE(d.ClearToSend(), clearToSend);
    QCOMPARE(d.DataSetReady(), dataSetReady);
    QCOMPARE(d.RingIndicator(), ringIndicator);
    QCOMPARE(d.DataCarrierDetect(), carrierDetect);
    QCOMPARE(d.Error, false);
}

void TestFtd2xx::clearToSendFailing()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->setCts(0, 1);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));
    m_fake->failNext("FT_GetModemStatus", 4);
    QCOMPARE(d.ClearToSend(), false);
    QCOMPARE(d.Error, true);
    QCOMPARE(d.ErrorCode, 4);
    QCOMPARE(d.ClearToSend(), true);

    // Without an open device the handle is null and the library refuses it.
    d.Close();
    QCOMPARE(d.ClearToSend(), false);
    QCOMPARE(d.ErrorCode, 1);
    QCOMPARE(m_fake->calls("FT_GetModemStatus").back().args, std::string("0x0"));
}

void TestFtd2xx::queuesBitModeAndVidPid()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));

    m_fake->pushRx(0, "12345");
    m_fake->setTxQueue(0, 7);
    QCOMPARE(d.AmountInRxQueue(), 5u);
    QCOMPARE(d.AmountInTxQueue(), 7u);

    d.BitbangEnable(0xF0, true);
    QCOMPARE(m_fake->state(0).bitMask, quint8(0xF0));
    QCOMPARE(m_fake->state(0).bitMode, quint8(4));
    d.BitbangEnable(0x0F, false);
    QCOMPARE(m_fake->state(0).bitMode, quint8(1));
    d.BitbangDisable();
    QCOMPARE(m_fake->state(0).bitMask, quint8(0));
    QCOMPARE(m_fake->state(0).bitMode, quint8(0));
    m_fake->setPins(0, 0x5A);
    QCOMPARE(d.ReadBitMode(), quint8(0x5A));
    m_fake->failNext("FT_GetBitMode", 4);
    QCOMPARE(d.ReadBitMode(), quint8(0));

    QCOMPARE(d.VID(), 0x0403u);
    QCOMPARE(d.PID(), 0x6001u);
    m_fake->logClear();
    d.SetVID(0x1234);
    QCOMPARE(m_fake->functions(), (Names {"FT_GetVIDPID", "FT_SetVIDPID"}));
    QCOMPARE(m_fake->calls("FT_SetVIDPID")[0].args, std::string("0x1234, 0x6001"));
    d.SetPID(0x6015);
    uint32_t vid = 0, pid = 0;
    m_fake->getVidPid(&vid, &pid);
    QCOMPARE(vid, 0x1234u);
    QCOMPARE(pid, 0x6015u);
}

// --- The USB link -----------------------------------------------------------

void TestFtd2xx::openFailsOnEverySetting_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("failing"); // the function that fails with status 4
    QTest::addColumn<QString>("error");

    QTest::newRow("speed") << kFake << "FT_SetBaudRate"
                           << "The adapter cannot use 2400 baud: The D2XX function FT_SetBaudRate failed with status 4.";
    QTest::newRow("data characteristics")
        << kFake << "FT_SetDataCharacteristics"
        << "The adapter cannot use these data bits, stop bits and parity: The D2XX function FT_SetDataCharacteristics "
           "failed with status 4.";
    QTest::newRow("flow control") << kFake << "FT_SetFlowControl"
                                  << "The adapter cannot switch its flow control: The D2XX function FT_SetFlowControl "
                                     "failed with status 4.";
    QTest::newRow("purge") << kFake << "FT_Purge"
                           << "The adapter cannot clear its buffers: The D2XX function FT_Purge failed with status 4.";
    // Without its timeouts a write could wait for ever while CTS is low.
    QTest::newRow("timeouts") << kFake << "FT_SetTimeouts"
                              << "The adapter cannot bound its reads and writes: The D2XX function FT_SetTimeouts "
                                 "failed with status 4.";
    QTest::newRow("library without FT_SetTimeouts")
        << kFakeNoTimeouts << ""
        << "The adapter cannot bound its reads and writes: the D2XX library has no function FT_SetTimeouts.";
}

void TestFtd2xx::openFailsOnEverySetting()
{
    QFETCH(QString, library);
    QFETCH(QString, failing);
    QFETCH(QString, error);

    FakeFtd2xx fake(library.toLocal8Bit().constData());
    QVERIFY(fake.ok());
    fake.reset();
    fake.addDevice("FT1ABC", "USB Serial", 0);
    if (!failing.isEmpty())
        fake.failNext(failing.toLatin1().constData(), 4);

    OpenLink usb(library);
    QVERIFY(!usb.open());
    QCOMPARE(usb.link.errorText(), error);
    QVERIFY(!usb.link.isOpen());
    QString why;
    QVERIFY(!engine::WriteByte(usb.link, 0x61, &why));
    QCOMPARE(fake.callCount("FT_Write"), 0);
    // The adapter had opened: its handle is closed again, once.
    const std::string opened = fake.calls("FT_OpenEx").at(0).result;
    const auto closes = fake.calls("FT_Close");
    QCOMPARE(closes.size(), size_t(1));
    QCOMPARE(closes[0].args, opened);
    QCOMPARE(fake.state(0).open, 0);
    // Nothing polls an adapter that did not open.
    QCOMPARE(queueReadsWhileIdleChecksPass(fake, 3), 0);
    if (failing.isEmpty())
        return; // that library never opens an adapter
    // Pulled out and plugged in again; the port list is read (a listing
    // that succeeds), and the first open works.
    fake.unplug(0);
    fake.replug(0);
    QCOMPARE(usb.driver.D2xxPortSerNum(0), QStringLiteral("FT1ABC"));
    QVERIFY2(usb.open(), qPrintable(usb.link.errorText()));
    QVERIFY2(engine::WriteByte(usb.link, 0x60, &why), qPrintable(why));
    QCOMPARE(fake.written(0), std::string("\x60"));
}

void TestFtd2xx::adapterFaultsEndTheWrite_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("status"); // of the refused call; 0: nothing refused
    QTest::addColumn<bool>("unplugged"); // the adapter is gone from the listing
    QTest::addColumn<bool>("lost");
    QTest::addColumn<bool>("closed"); // the link closes the adapter's handle
    QTest::addColumn<QString>("error");

    // Still plugged in: the adapter failed, with the library's status.
    QTest::newRow("byte refused, adapter listed")
        << Fault::ByteRefused << 4 << false << false << true
        << "The adapter FT1ABC failed while writing: The D2XX function FT_Write failed with status 4.";
    QTest::newRow("frame refused, adapter listed")
        << Fault::FrameRefused << 4 << false << false << true
        << "The adapter FT1ABC failed while writing: The D2XX function FT_Write failed with status 4.";
    QTest::newRow("byte refused with status 1, adapter listed")
        << Fault::ByteRefused << 1 << false << false << true
        << "The adapter FT1ABC failed while writing: The D2XX function FT_Write failed with status 1.";
    QTest::newRow("modem status unreadable, adapter listed")
        << Fault::ModemStatusUnreadable << 4 << false << false << true
        << "The adapter FT1ABC failed while reading its modem lines: The D2XX function FT_GetModemStatus failed "
           "with status 4.";
    // Gone from the listing: the link is lost.
    QTest::newRow("byte refused, adapter unplugged")
        << Fault::ByteRefused << 0 << true << true << true
        << "Writing to the adapter failed: The D2XX function FT_Write failed with status 4.";
    QTest::newRow("frame refused, adapter unplugged")
        << Fault::FrameRefused << 0 << true << true << true
        << "Writing to the adapter failed: The D2XX function FT_Write failed with status 4.";
    QTest::newRow("modem status unreadable, adapter unplugged")
        << Fault::ModemStatusUnreadable << 0 << true << true << true
        << "Reading the adapter's modem lines failed: The D2XX function FT_GetModemStatus failed with status 4.";
    // The adapter's write timeout passed: a failure, the adapter stays open.
    QTest::newRow("byte taken in part") << Fault::ByteShort << 0 << false << false << false
                                        << "Writing to the adapter failed: The adapter took 0 of 1 bytes.";
    QTest::newRow("frame taken in part") << Fault::FrameShort << 0 << false << false << false
                                         << "Writing to the adapter failed: The adapter took 6 of 13 bytes.";
}

void TestFtd2xx::adapterFaultsEndTheWrite()
{
    QFETCH(Fault, fault);
    QFETCH(int, status);
    QFETCH(bool, unplugged);
    QFETCH(bool, lost);
    QFETCH(bool, closed);
    QFETCH(QString, error);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    OpenLink usb;
    QVERIFY(usb.open());
    fakes::LinkEvents events(usb.link);
    const std::string held = FakeFtd2xx::handleText(m_fake->state(0).handle);
    const bool frame = fault == Fault::FrameRefused || fault == Fault::FrameShort;
    // The refused write is the first call: no CTS read before it.
    if (fault != Fault::ModemStatusUnreadable)
        QVERIFY(usb.link.setCtsFlowControl(false));
    if (unplugged)
        m_fake->unplug(0);
    if (fault == Fault::ByteShort || fault == Fault::FrameShort)
        m_fake->shortNextWrite(frame ? 6 : 0);
    else if (status != 0)
        m_fake->failNext(fault == Fault::ModemStatusUnreadable ? "FT_GetModemStatus" : "FT_Write", uint32_t(status));

    QString why;
    const bool sent = frame ? engine::WriteFastString(usb.link, QByteArray(13, '\x11'), &why)
                            : engine::WriteByte(usb.link, 0x61, &why);

    QVERIFY(!sent);
    QCOMPARE(why, error);
    // At once: no idle check has run since the write.
    QCOMPARE(usb.link.isLost(), lost);
    QCOMPARE(usb.link.isOpen(), !closed);
    QCOMPARE(events.lost, closed ? QStringList{error} : QStringList());
    QCOMPARE(m_fake->calls("FT_Close").size(), size_t(closed ? 1 : 0));
    if (!closed) {
        QVERIFY(engine::WriteByte(usb.link, 0x60, &why));
        return;
    }
    QCOMPARE(m_fake->calls("FT_Close").at(0).args, held);
    // A closed link is not polled, writes nothing, and reports once.
    const int writes = m_fake->callCount("FT_Write");
    QVERIFY(!engine::WriteByte(usb.link, 0x61, &why));
    QCOMPARE(queueReadsWhileIdleChecksPass(*m_fake, 3), 0);
    QCOMPARE(m_fake->callCount("FT_Write"), writes);
    QCOMPARE(events.lost.size(), 1);
    // The next open, after the port list was read, works at once.
    if (unplugged)
        m_fake->replug(0);
    QCOMPARE(usb.driver.D2xxPortSerNum(0), QStringLiteral("FT1ABC"));
    QVERIFY2(usb.open(), qPrintable(usb.link.errorText()));
    QVERIFY2(engine::WriteByte(usb.link, 0x60, &why), qPrintable(why));
}

void TestFtd2xx::failedQueuePolls_data()
{
    // What happens to the open link, in order: "fail" (a read of the receive
    // queue fails with status 4), "good" (a read that works) and "open" (the
    // adapter is opened again while it is open, as a port check does).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("lost"); // after the last step; the link is open after every step before

    QTest::newRow("one failed, then a good read") << "fail good" << false;
    QTest::newRow("two failed, then a good read") << "fail fail good" << false;
    QTest::newRow("three failed in a row") << "fail fail fail" << true;
    // A good read and an open each start the count again.
    QTest::newRow("two failed, a port check, one failed") << "fail fail open fail" << false;
    QTest::newRow("two failed, a good read, two failed") << "fail fail good fail fail" << false;
    QTest::newRow("failed and good in turn") << "fail good fail good fail good" << false;
    QTest::newRow("two failed, a port check, three failed") << "fail fail open fail fail fail" << true;
}

void TestFtd2xx::failedQueuePolls()
{
    QFETCH(QString, steps);
    QFETCH(bool, lost);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    OpenLink usb;
    QVERIFY(usb.open());
    fakes::LinkEvents events(usb.link);
    // The handle the link holds: an open after a failed call opens the
    // adapter afresh, with a new handle.
    std::string held;
    const auto noteHeld = [&] { held = FakeFtd2xx::handleText(m_fake->state(0).handle); };
    noteHeld();
    int closesBefore = 0; // FT_Close calls before the last step

    // Each read of the queue is the one the link makes right after a frame,
    // which is its idle check's read; no event loop runs between the steps,
    // so the idle check's timer adds no read of its own.
    const QStringList list = steps.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &step = list[i];
        closesBefore = m_fake->callCount("FT_Close");
        if (step == QLatin1String("open")) {
            QVERIFY2(usb.open(), qPrintable(usb.link.errorText()));
            noteHeld();
        } else {
            const int reads = queueReads(*m_fake, held);
            if (step == QLatin1String("fail"))
                m_fake->failNext("FT_GetQueueStatus", 4);
            usb.link.afterFrame();
            QCOMPARE(queueReads(*m_fake, held), reads + 1);
        }
        if (i + 1 < list.size())
            QVERIFY2(usb.link.isOpen() && events.lost.isEmpty(),
                     qPrintable(QStringLiteral("the link went after step %1 (%2)").arg(i + 1).arg(step)));
    }

    QCOMPARE(usb.link.isLost(), lost);
    QCOMPARE(usb.link.isOpen(), !lost);
    const auto closes = m_fake->calls("FT_Close");
    if (lost) {
        QCOMPARE(events.lost, QStringList{QStringLiteral("The adapter FT1ABC no longer answers.")});
        // The held handle is closed, once.
        QCOMPARE(closes.size(), size_t(closesBefore + 1));
        QCOMPARE(closes.back().args, held);
        // Polling stopped at the third failure.
        QCOMPARE(queueReadsWhileIdleChecksPass(*m_fake, 3), 0);
        QCOMPARE(events.lost.size(), 1);
        return;
    }
    QCOMPARE(events.lost, QStringList());
    for (const FakeFtd2xx::Entry &close : closes)
        QVERIFY(close.args != held);
    QCOMPARE(m_fake->state(0).open, 1);
    // The idle check still runs: a reply comes in.
    QCOMPARE(events.data, 0);
    m_fake->pushRx(0, "OK\r]");
    QTRY_VERIFY_WITH_TIMEOUT(events.data > 0, kestrowtest::kHangGuardMs);
    QCOMPARE(usb.link.readAll(), QByteArray("OK\r]"));
}

void TestFtd2xx::ctsWaitReadsOncePerPass_data()
{
    QTest::addColumn<int>("lowReads");  // CTS reads low this often, then high
    QTest::addColumn<int>("failingRead"); // this read fails with status 4 (0: none)
    QTest::addColumn<int>("reads");     // FT_GetModemStatus calls in all

    QTest::newRow("CTS high") << 0 << 0 << 1;
    QTest::newRow("CTS low for three passes") << 3 << 0 << 4;
    QTest::newRow("first read fails") << 0 << 1 << 1;
    QTest::newRow("read fails after three low") << 3 << 4 << 4;
}

void TestFtd2xx::ctsWaitReadsOncePerPass()
{
    QFETCH(int, lowReads);
    QFETCH(int, failingRead);
    QFETCH(int, reads);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    OpenLink usb;
    fakes::LinkEvents events(usb.link);
    QVERIFY(usb.open());
    m_fake->ctsLowForQueries(0, lowReads);
    const int before = m_fake->callCount("FT_GetModemStatus");
    if (failingRead > 0)
        m_fake->fail("FT_GetModemStatus", before + failingRead, 4);

    QString why;
    const bool sent = engine::WriteByte(usb.link, 0x61, &why);

    QCOMPARE(m_fake->callCount("FT_GetModemStatus") - before, reads);
    if (failingRead == 0) {
        QVERIFY2(sent, qPrintable(why));
        QCOMPARE(m_fake->written(0), std::string("\x61"));
        QCOMPARE(events.lost.size(), 0);
        return;
    }
    // An adapter whose modem status cannot be read has failed (it is still
    // listed); its CTS did not stay low.
    QVERIFY(!sent);
    QCOMPARE(why, QStringLiteral("The adapter FT1ABC failed while reading its modem lines: The D2XX function "
                                 "FT_GetModemStatus failed with status 4."));
    QVERIFY(!usb.link.isLost());
    QVERIFY(!usb.link.isOpen());
    QCOMPARE(events.lost.size(), 1);
    QCOMPARE(m_fake->calls("FT_Write").size(), size_t(0));
    QCOMPARE(m_fake->calls("FT_Close").size(), size_t(1));
}

void TestFtd2xx::replugOpensAfresh_data()
{
    QTest::addColumn<Notice>("notice");
    QTest::newRow("noticed by the idle check") << Notice::IdlePolls;
    QTest::newRow("noticed by a refused FT_Write") << Notice::FailedWrite;
    QTest::newRow("noticed by the CTS wait") << Notice::FailedCtsRead;
}

void TestFtd2xx::replugOpensAfresh()
{
    QFETCH(Notice, notice);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    OpenLink usb;
    fakes::LinkEvents events(usb.link);
    QVERIFY(usb.open());
    const std::string dead = FakeFtd2xx::handleText(m_fake->state(0).handle);

    m_fake->unplug(0);
    QString why;
    switch (notice) {
    case Notice::IdlePolls:
        QTRY_COMPARE_WITH_TIMEOUT(events.lost.size(), 1, kestrowtest::kHangGuardMs);
        break;
    case Notice::FailedWrite:
        QVERIFY(!engine::WriteByte(usb.link, 0x61, &why));
        break;
    case Notice::FailedCtsRead:
        QVERIFY(!engine::PaceByCts(usb.link, true, &why));
        break;
    }
    QCOMPARE(events.lost.size(), 1);
    QVERIFY(usb.link.isLost());
    // The dead handle is closed as soon as the loss is seen.
    const auto closes = m_fake->calls("FT_Close");
    QCOMPARE(closes.size(), size_t(1));
    QCOMPARE(closes[0].args, dead);

    // Plugged in again; the port list is read (a listing that succeeds), and
    // the first open works.
    m_fake->replug(0);
    QCOMPARE(usb.driver.D2xxPortSerNum(0), QStringLiteral("FT1ABC"));
    m_fake->logClear();
    QVERIFY2(usb.open(), qPrintable(usb.link.errorText()));
    QVERIFY(!usb.link.isLost());
    const Names calls = m_fake->functions();
    QVERIFY(!calls.empty());
    QCOMPARE(calls.front(), std::string("FT_OpenEx"));
    const std::string fresh = FakeFtd2xx::handleText(m_fake->state(0).handle);
    QVERIFY(fresh != dead);
    for (const FakeFtd2xx::Entry &e : m_fake->log())
        QVERIFY2(e.args.find(dead) == std::string::npos, e.function.c_str());
    QVERIFY(engine::WriteByte(usb.link, 0x60, &why));
    QCOMPARE(m_fake->written(0), std::string("\x60"));
}

void TestFtd2xx::callFailingInAWrite_data()
{
    QTest::addColumn<QString>("function"); // the D2XX function whose call fails
    QTest::addColumn<int>("call");         // which call of it, counted from the Set
    QTest::addColumn<bool>("unplugged");   // pulled out just before it; else refused with status 4
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("wrote"); // the write counts as made (a results row)
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("boxes");

    const QString couldNotOpen = QStringLiteral("Could not open D2XX: FT1ABC  USB Serial\n\n");
    const QString gone = QStringLiteral("The write failed: the port was disconnected. Nothing more was sent.");
    // The break that opens every write, then the write's CTS reads, its
    // flow-control switches around the bytes that go unpaced, and its
    // bytes. Unplugged just before the call, the adapter is disconnected
    // whichever call finds it.
    QTest::newRow("unplugged before the speed is set")
        << "FT_SetBaudRate" << 1 << true << QByteArray() << false << QString()
        << QStringList{couldNotOpen + QStringLiteral("The adapter is no longer connected.")};
    QTest::newRow("unplugged before the break goes on")
        << "FT_SetBreakOn" << 1 << true << QByteArray() << false << QString()
        << QStringList{couldNotOpen + QStringLiteral("The port was disconnected.")};
    QTest::newRow("unplugged before the break ends")
        << "FT_SetBreakOff" << 1 << true << QByteArray() << false << QString()
        << QStringList{couldNotOpen + QStringLiteral("The port was disconnected.")};
    QTest::newRow("unplugged before the first CTS read")
        << "FT_GetModemStatus" << 1 << true << QByteArray() << false << gone << QStringList{gone};
    QTest::newRow("unplugged before the first byte")
        << "FT_Write" << 1 << true << QByteArray() << false << gone << QStringList{gone};
    QTest::newRow("unplugged before CTS flow control goes off for the turn")
        << "FT_SetFlowControl" << 2 << true << QByteArray("6161") << false << gone << QStringList{gone};
    QTest::newRow("unplugged before CTS flow control comes back after the turn")
        << "FT_SetFlowControl" << 3 << true << QByteArray("616100500f5060") << false << gone << QStringList{gone};
    QTest::newRow("unplugged before the last CTS read")
        << "FT_GetModemStatus" << 15 << true << QByteArray("616100500f5060005000050f0500050f500050") << false << gone
        << QStringList{gone};
    QTest::newRow("unplugged before CTS flow control goes off for the final go")
        << "FT_SetFlowControl" << 4 << true << QByteArray("616100500f5060005000050f0500050f50005061") << false << gone
        << QStringList{gone};
    QTest::newRow("unplugged before the final go")
        << "FT_Write" << 21 << true << QByteArray("616100500f5060005000050f0500050f50005061") << false << gone << QStringList{gone};
    // Every byte had gone: the write is made, and the loss after it said.
    QTest::newRow("unplugged before CTS flow control comes back at the end")
        << "FT_SetFlowControl" << 5 << true << QByteArray("616100500f5060005000050f0500050f5000506160") << true
        << "The write was sent: every byte had left when the port was disconnected after it." << QStringList{};

    // Still plugged in, the adapter refused the call: its own words.
    QTest::newRow("the break refused")
        << "FT_SetBreakOn" << 1 << false << QByteArray() << false << QString()
        << QStringList{couldNotOpen + QStringLiteral("Setting the break failed: The D2XX function FT_SetBreakOn failed with status 4.")};
    QTest::newRow("CTS flow control refused to go off for the final go")
        << "FT_SetFlowControl" << 4 << false << QByteArray("616100500f5060005000050f0500050f50005061") << false
        << "The write failed: Switching CTS flow control off failed: The D2XX function FT_SetFlowControl failed with "
           "status 4. Nothing more was sent."
        << QStringList{"The write failed: Switching CTS flow control off failed: The D2XX function FT_SetFlowControl "
                       "failed with status 4. Nothing more was sent."};
    QTest::newRow("the last CTS read refused")
        << "FT_GetModemStatus" << 15 << false << QByteArray("616100500f5060005000050f0500050f500050") << false
        << "The write failed: The adapter FT1ABC failed while reading its modem lines: The D2XX function "
           "FT_GetModemStatus failed with status 4. Nothing more was sent."
        << QStringList{"The write failed: The adapter FT1ABC failed while reading its modem lines: The D2XX "
                       "function FT_GetModemStatus failed with status 4. Nothing more was sent."};
}

// A call of the library that fails in a write: the link asks the library's
// list whether the adapter is still there before it says what failed. On
// the fake clock, so no idle check of the receive queue ever runs: only
// the failed call can find the loss.
void TestFtd2xx::callFailingInAWrite()
{
    QFETCH(QString, function);
    QFETCH(int, call);
    QFETCH(bool, unplugged);
    QFETCH(QByteArray, written);
    QFETCH(bool, wrote);
    QFETCH(QString, failure);
    QFETCH(QStringList, boxes);

    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    fakes::ScopedFakeClock time;
    fakes::FakeHost host;
    OpenLink usb;
    engine::Programmer programmer(host, {{engine::PortRef::Kind::Usb, &usb.link}}, engine::ProfileOf);
    engine::WriteRequest request;
    request.unit = engine::CentralUnit::Mrkl6021;
    request.port.kind = engine::PortRef::Kind::Usb;
    request.port.name = QStringLiteral("D2XX: FT1ABC  USB Serial");
    request.port.serialNumber = QStringLiteral("FT1ABC");
    request.port.present = true;
    request.regV = 5;
    request.value = 80;
    const QByteArray name = function.toLatin1();
    if (unplugged)
        m_fake->unplugAt(0, name.constData(), call);
    else
        m_fake->fail(name.constData(), call, 4);

    const bool made = programmer.writeRegister(request);

    QCOMPARE(QByteArray::fromStdString(m_fake->written(0)).toHex(), written);
    QCOMPARE(made, wrote);
    QCOMPARE(host.failure, failure);
    QCOMPARE(host.boxes, boxes);
    // An adapter that goes after it was opened is lost (one that goes
    // while it is set up did not open); its handle is closed at once.
    QCOMPARE(usb.link.isLost(), unplugged && function != QLatin1String("FT_SetBaudRate"));
    if (unplugged) {
        QVERIFY(!usb.link.isOpen());
        QCOMPARE(m_fake->calls("FT_Close").size(), size_t(1));
    }
}

// The 6021 and Intellibox sequences switch CTS flow control off for the
// bytes that the interface takes while it holds CTS low (the turn and go
// commands, the final go). So a USB byte waits for CTS only while the link's
// flow control is on, not whenever the user ticked the CTS box: were it
// paced by the box, those bytes would wait for a CTS that never comes and
// the write would fail.
void TestFtd2xx::bytesGoOutUnpacedWithFlowControlOff()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    m_fake->ctsLowWhileFlowOff(0, 1);
    OpenLink usb;
    QVERIFY(usb.open()); // CTS flow control on, as ticked
    QString why;
    QVERIFY(usb.link.setCtsFlowControl(false));
    const int reads = m_fake->callCount("FT_GetModemStatus");
    QVERIFY2(engine::WriteByte(usb.link, 0x00, &why), qPrintable(why));
    QVERIFY2(engine::WriteByte(usb.link, 0x50, &why), qPrintable(why));
    QCOMPARE(m_fake->callCount("FT_GetModemStatus"), reads);
    QVERIFY(usb.link.setCtsFlowControl(true));
    QVERIFY2(engine::WriteByte(usb.link, 0x61, &why), qPrintable(why));
    QCOMPARE(m_fake->callCount("FT_GetModemStatus"), reads + 1);
    QCOMPARE(m_fake->written(0), std::string("\x00\x50\x61", 3));
}

// --- The fake ----------------------------------------------------------------

void TestFtd2xx::fakeRespondsAsIntellibox()
{
    m_fake->addDevice("IB1", "Intellibox", 0);
    m_fake->setResponder(0, FAKE_RESPONDER_INTELLIBOX, 0);
    m_fake->setIntelliboxAnswer(0, "XSO1", "SO 1 = 3");
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("IB1")));

    // 0x22 is a 6050/6051 command, so the 'X' after it is its address byte;
    // 0x61 stands alone; then two lines.
    QCOMPARE(d.Write(QByteArray("\x22" "X" "\x61" "XSO1\r" "XGO\r")), 12u);
    QCOMPARE(d.AmountInRxQueue(), 14u);
    QCOMPARE(d.Read(100).value_or(QByteArray()), QByteArray("SO 1 = 3\r]OK\r]"));

    // A delayed answer comes when it is due, never before: in the log, every
    // look at the queue less than 100 ms after the write found it empty
    // (however late this thread got round to looking).
    m_fake->setResponder(0, FAKE_RESPONDER_INTELLIBOX, 100);
    QCOMPARE(d.Write("XGO\r"), 4u);
    d.AmountInRxQueue();
    QTRY_COMPARE_WITH_TIMEOUT(d.AmountInRxQueue(), 4u, kestrowtest::kHangGuardMs);
    const int64_t written = m_fake->calls("FT_Write").back().timeNs;
    for (const FakeFtd2xx::Entry &look : m_fake->calls("FT_GetQueueStatus")) {
        if (look.timeNs < written)
            continue;
        const double ms = double(look.timeNs - written) / 1e6;
        QVERIFY2(look.result == "0" || ms >= 99.9,
                 qPrintable(QStringLiteral("%1 bytes queued %2 ms after the write")
                                .arg(QString::fromStdString(look.result)).arg(ms)));
    }
}

void TestFtd2xx::fakeRespondsAsCCSchnitte2()
{
    m_fake->addDevice("CS1", "CC-Schnitte", 0);
    m_fake->setResponder(0, FAKE_RESPONDER_CCSCHNITTE2, 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("CS1")));

    const QByteArray frame = QByteArray::fromHex("00100300080000000300010400");
    QCOMPARE(d.Write(frame.left(6)), 6u);
    QCOMPARE(d.AmountInRxQueue(), 0u);
    QCOMPARE(d.Write(frame.mid(6)), 7u);
    QCOMPARE(d.Read(13).value_or(QByteArray()), QByteArray::fromHex("00110300080000000300010400"));
}

void TestFtd2xx::fakeCtsScript()
{
    m_fake->addDevice("FT1ABC", "USB Serial", 0);
    FTDId2xx d(kFake);
    QVERIFY(d.OpenBySerNum(QStringLiteral("FT1ABC")));

    m_fake->ctsLowForQueries(0, 2);
    QCOMPARE(d.ClearToSend(), false);
    QCOMPARE(d.ClearToSend(), false);
    QCOMPARE(d.ClearToSend(), true);

    // Low for 100 ms from the moment it is scripted: in the log, every query
    // before then read CTS low (however late this thread got round to
    // asking), and it reads high afterwards.
    const int64_t scripted = framework::MonotonicNanoseconds();
    m_fake->ctsLowFor(0, 100);
    d.ClearToSend();
    QTRY_VERIFY_WITH_TIMEOUT(d.ClearToSend(), kestrowtest::kHangGuardMs);
    for (const FakeFtd2xx::Entry &query : m_fake->calls("FT_GetModemStatus")) {
        if (query.timeNs < scripted)
            continue;
        const bool high = std::stoul(query.result, nullptr, 16) & 0x10;
        const double ms = double(query.timeNs - scripted) / 1e6;
        QVERIFY2(!high || ms >= 100, qPrintable(QStringLiteral("CTS high %1 ms after it was held low for 100").arg(ms)));
    }
}

KESTROW_TEST_GUILESS_MAIN(TestFtd2xx)
#include "tst_ftd2xx.moc"
