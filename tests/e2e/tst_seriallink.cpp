// The serial link against the other end of a pseudo-terminal: line settings
// as the line sees them, bytes in order, re-opening, refused settings, a peer
// that goes away, and the CTS seam.
#include "CentralUnitSimulator.h"
#include "MainThreadLateness.h"
#include "SequenceTables.h"
#include "links/Serial1.h"
#include "framework/Ticks.h"

#include <QDir>
#include <QFileInfo>
#include "LinkEvents.h"
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include "TestMain.h"

using engine::Serial1;

namespace {

engine::LineSettings lineSettings(qint32 baud, QSerialPort::StopBits stopBits = QSerialPort::OneStop,
                                  bool cts = false, int dataBits = 8,
                                  QSerialPort::Parity parity = QSerialPort::NoParity)
{
    engine::LineSettings s;
    s.baud = baud;
    s.dataBits = dataBits;
    s.parity = parity == QSerialPort::OddParity    ? engine::LineSettings::Parity::Odd
               : parity == QSerialPort::EvenParity ? engine::LineSettings::Parity::Even
                                                   : engine::LineSettings::Parity::None;
    s.stopBits = stopBits == QSerialPort::OneStop          ? engine::LineSettings::StopBits::One
                 : stopBits == QSerialPort::OneAndHalfStop ? engine::LineSettings::StopBits::OneAndHalf
                                                           : engine::LineSettings::StopBits::Two;
    s.ctsFlowControl = cts;
    return s;
}

// How many descriptors of this process are open on the device at path (a
// terminal that is gone has no canonical path; a descriptor that another
// thread closed while they were listed has no target).
int openHandlesTo(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString target = canonical.isEmpty() ? path : canonical;
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString linked = fd.symLinkTarget();
        if (!linked.isEmpty() && linked == target)
            ++count;
    }
    return count;
}


// Judges a time that a call keeps under `bound` ticks on a machine that runs
// it at once, from fromNs to toNs. The call lets events run while it waits,
// so it can end late by as much of the main thread's lateness meanwhile as
// was not the program's own (seqtables::judgeBound()). Then the main
// thread's own stalls during the measurement are judged too (it is stopped
// first). What could not be judged goes into `judgement`'s notJudged, a
// failure into its problem.
void judgeTime(const QString &what, qint32 took, double bound, MainThreadLateness &machine, qint64 fromNs,
               qint64 toNs, seqtables::Judgement *judgement)
{
    machine.stop();
    seqtables::judgeBound(*judgement, what, took, bound, [&] {
        return machine.latenessBetween(double(fromNs) / framework::kNsPerTick, double(toNs) / framework::kNsPerTick);
    });
    const seqtables::Judgement stalls = machine.ownStalls();
    if (judgement->problem.isEmpty())
        judgement->problem = stalls.problem;
    judgement->notJudged << stalls.notJudged;
    judgement->excuses << stalls.excuses;
}

// A pseudo-terminal whose far end never reads: whatever is written beyond
// what the system buffers stays queued.
struct SilentLine
{
    int master = -1;
    QString path;
    SilentLine()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = QString::fromLocal8Bit(::ptsname(master));
    }
    ~SilentLine()
    {
        if (master >= 0)
            ::close(master);
    }
};

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT

private slots:
    void lineSettingsReachTheLine_data();
    void lineSettingsReachTheLine();
    void bytesArriveInOrder_data();
    void bytesArriveInOrder();
    void reopenAppliesNewSettings();
    void openingAnotherPortClosesTheFirst();
    void refusedSettingsCloseThePort_data();
    void refusedSettingsCloseThePort();
    void missingPortDoesNotOpen();
    void peerGoingAwayClosesThePort_data();
    void peerGoingAwayClosesThePort();
    void drainThatSeesThePortVanishReportsALoss();
    void drainIsBoundedWhenTheLineDoesNotTakeTheBytes();
    void flowControlAndBreakOnTheOpenPort();
    void clearToSendSeam();
};

void TestSerialLink::lineSettingsReachTheLine_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<QSerialPort::StopBits>("stopBits");
    QTest::addColumn<bool>("cts");
    QTest::addColumn<uint>("speed");
    QTest::addColumn<bool>("twoStopBits");

    QTest::newRow("2400, 1 stop bit") << 2400 << QSerialPort::OneStop << false << uint(B2400) << false;
    QTest::newRow("57600, 2 stop bits, CTS") << 57600 << QSerialPort::TwoStop << true << uint(B57600) << true;
    QTest::newRow("500000, 1 stop bit, CTS") << 500000 << QSerialPort::OneStop << true << uint(B500000) << false;
    QTest::newRow("9600, 1.5 stop bits become 2") << 9600 << QSerialPort::OneAndHalfStop << false << uint(B9600) << true;
    QTest::newRow("19200, 1.5 stop bits, CTS") << 19200 << QSerialPort::OneAndHalfStop << true << uint(B19200) << true;
}

void TestSerialLink::lineSettingsReachTheLine()
{
    QFETCH(qint32, baud);
    QFETCH(QSerialPort::StopBits, stopBits);
    QFETCH(bool, cts);
    QFETCH(uint, speed);
    QFETCH(bool, twoStopBits);

    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    QVERIFY2(port.open(sim.slavePath(), lineSettings(baud, stopBits, cts)), qPrintable(port.errorText()));
    QVERIFY(port.isOpen());
    QCOMPARE(port.portName(), sim.slavePath());
    QCOMPARE(port.ctsFlowControl(), cts);

    const termios t = sim.masterTermios();
    QCOMPARE(uint(cfgetospeed(&t)), speed);
    QCOMPARE(uint(cfgetispeed(&t)), speed);
    QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(t.c_cflag & CRTSCTS), cts);
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(t.c_cflag & PARENB));
}

void TestSerialLink::bytesArriveInOrder_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<QList<QByteArray>>("writes");

    QByteArray everyValue;
    for (int b = 0; b < 256; ++b)
        everyValue.append(char(b));
    QTest::newRow("every byte value in one write") << QList<QByteArray> {everyValue};
    QTest::newRow("a text line byte by byte")
        << QList<QByteArray> {"X", "P", "T", "1", "\r"};
    // More than the system buffers at once: part waits in QSerialPort.
    QByteArray large(100000, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 256);
    QTest::newRow("a block larger than the system's buffer") << QList<QByteArray> {large, "\x11\x13"};
}

void TestSerialLink::bytesArriveInOrder()
{
    QFETCH(QList<QByteArray>, writes);

    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    fakes::LinkEvents events(port);
    QVERIFY2(port.open(sim.slavePath(), lineSettings(57600)), qPrintable(port.errorText()));

    QByteArray expected;
    for (const QByteArray &bytes : writes) {
        QVERIFY2(port.write(bytes), qPrintable(port.errorText()));
        QVERIFY2(port.drain(), qPrintable(port.errorText()));
        expected += bytes;
    }
    QVERIFY(sim.waitForBytes(int(expected.size()), 10000));
    QCOMPARE(sim.bytes(), expected);
    QVERIFY(port.isOpen());
    QCOMPARE(events.lost.size(), 0);
}

void TestSerialLink::reopenAppliesNewSettings()
{
    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    QVERIFY2(port.open(sim.slavePath(), lineSettings(2400)), qPrintable(port.errorText()));
    QVERIFY(port.write("a") && port.drain());
    // Opening clears the buffers; on a pseudo-terminal that includes what the
    // far end has not read yet.
    QVERIFY(sim.waitForBytes(1, 10000));

    QVERIFY2(port.open(sim.slavePath(), lineSettings(57600, QSerialPort::TwoStop, true)),
             qPrintable(port.errorText()));
    QVERIFY(port.isOpen());
    QVERIFY(port.ctsFlowControl());
    termios t = sim.masterTermios();
    QCOMPARE(uint(cfgetospeed(&t)), uint(B57600));
    QVERIFY(t.c_cflag & CSTOPB);
    QVERIFY(t.c_cflag & CRTSCTS);
    // The simulator's own handle and exactly one of ours.
    QCOMPARE(openHandlesTo(sim.slavePath()), 2);

    QVERIFY(port.open(sim.slavePath(), lineSettings(2400)));
    t = sim.masterTermios();
    QCOMPARE(uint(cfgetospeed(&t)), uint(B2400));
    QVERIFY(!(t.c_cflag & (CSTOPB | CRTSCTS)));
    QCOMPARE(openHandlesTo(sim.slavePath()), 2);

    QVERIFY(port.write("b") && port.drain());
    QVERIFY(sim.waitForBytes(2, 10000));
    QCOMPARE(sim.bytes(), QByteArray("ab"));
}

void TestSerialLink::openingAnotherPortClosesTheFirst()
{
    CentralUnitSimulator first;
    CentralUnitSimulator second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    Serial1 port;
    QVERIFY(port.open(first.slavePath(), lineSettings(9600)));
    QCOMPARE(openHandlesTo(first.slavePath()), 2);

    QVERIFY2(port.open(second.slavePath(), lineSettings(19200)), qPrintable(port.errorText()));
    QCOMPARE(port.portName(), second.slavePath());
    QCOMPARE(openHandlesTo(first.slavePath()), 1);
    QCOMPARE(openHandlesTo(second.slavePath()), 2);
    const termios t = second.masterTermios();
    QCOMPARE(uint(cfgetospeed(&t)), uint(B19200));

    QVERIFY(port.write("z") && port.drain());
    QVERIFY(second.waitForBytes(1, 10000));
    framework::WaitTicks(2);
    QCOMPARE(second.bytes(), QByteArray("z"));
    QVERIFY(first.bytes().isEmpty());
}

void TestSerialLink::refusedSettingsCloseThePort_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<bool>("alreadyOpen");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QString>("named");

    QTest::newRow("7 data bits") << false << 7 << QSerialPort::NoParity << QStringLiteral("7 data bits");
    QTest::newRow("even parity") << false << 8 << QSerialPort::EvenParity << QStringLiteral("even parity");
    QTest::newRow("7 data bits, port already open") << true << 7 << QSerialPort::NoParity << QStringLiteral("7 data bits");
    QTest::newRow("odd parity") << false << 8 << QSerialPort::OddParity << QStringLiteral("odd parity");
    QTest::newRow("odd parity, port already open") << true << 8 << QSerialPort::OddParity << QStringLiteral("odd parity");
    QTest::newRow("7 data bits, even parity") << false << 7 << QSerialPort::EvenParity << QStringLiteral("7 data bits");
}

void TestSerialLink::refusedSettingsCloseThePort()
{
    QFETCH(bool, alreadyOpen);
    QFETCH(int, dataBits);
    QFETCH(QSerialPort::Parity, parity);
    QFETCH(QString, named);

    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    if (alreadyOpen)
        QVERIFY(port.open(sim.slavePath(), lineSettings(9600)));

    QVERIFY(!port.open(sim.slavePath(), lineSettings(9600, QSerialPort::OneStop, false, dataBits, parity)));
    QVERIFY(!port.isOpen());
    QVERIFY2(port.errorText().contains(named), qPrintable(port.errorText()));
    QVERIFY2(port.errorText().contains(sim.slavePath()), qPrintable(port.errorText()));
    QCOMPARE(openHandlesTo(sim.slavePath()), 1);
    QVERIFY(!port.write("x"));

    // Nothing stays locked: the next open with settings the line takes works.
    QVERIFY2(port.open(sim.slavePath(), lineSettings(9600)), qPrintable(port.errorText()));
    QVERIFY(port.write("ok") && port.drain());
    QVERIFY(sim.waitForBytes(2, 10000));
    QCOMPARE(sim.bytes(), QByteArray("ok"));
}

void TestSerialLink::missingPortDoesNotOpen()
{
    const QString path = QDir::tempPath() + QStringLiteral("/kestrow-no-such-port");
    Serial1 port;
    QVERIFY(!port.open(path, lineSettings(9600)));
    QVERIFY(!port.isOpen());
    QVERIFY2(port.errorText().contains(path), qPrintable(port.errorText()));
    QVERIFY(!port.write("x"));
    QVERIFY(!port.drain());
}

void TestSerialLink::peerGoingAwayClosesThePort_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<bool>("idleFirst");
    QTest::newRow("noticed while idle") << true;
    QTest::newRow("noticed by the next write") << false;
}

void TestSerialLink::peerGoingAwayClosesThePort()
{
    QFETCH(bool, idleFirst);

    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    fakes::LinkEvents events(port);
    QVERIFY(port.open(sim.slavePath(), lineSettings(9600)));
    QVERIFY(port.write("a") && port.drain());
    QVERIFY(sim.waitForBytes(1, 10000));

    sim.closeMaster();
    if (idleFirst) {
        QTRY_COMPARE_WITH_TIMEOUT(events.lost.size(), 1, 10000);
        QVERIFY(!port.isOpen());
    }

    MainThreadLateness machine;
    const qint64 beforeNs = framework::MonotonicNanoseconds();
    const qint32 before = framework::Ticks();
    const bool sent = port.write("b") && port.drain();
    const qint32 took = framework::Ticks() - before;
    const qint64 afterNs = framework::MonotonicNanoseconds();
    QVERIFY(!sent);
    // It fails at once rather than waiting out the drain's bound (3 s), and
    // without holding the main thread.
    seqtables::Judgement timing;
    judgeTime(QStringLiteral("the failed write"), took, 30, machine, beforeNs, afterNs, &timing);
    QVERIFY2(timing.problem.isEmpty(), qPrintable(timing.problem));
    QVERIFY(!port.isOpen());
    QCOMPARE(events.lost.size(), 1);
    const QString why = events.lost.at(0);
    QVERIFY(why.contains(sim.slavePath()));
    QCOMPARE(port.errorText(), why);

    // Later calls fail too, and the loss is not reported again.
    framework::WaitTicks(10);
    QVERIFY(!port.write("c"));
    QVERIFY(!port.drain());
    QVERIFY(!port.setBreak(true));
    QVERIFY(port.readAll().isEmpty());
    framework::WaitTicks(5);
    QCOMPARE(events.lost.size(), 1);
    QCOMPARE(openHandlesTo(sim.slavePath()), 0);
    KESTROW_SKIP_IF_NOT_JUDGED(timing);
}

// The drain can be the first to see the port go, before QSerialPort has
// said anything: it is a loss all the same, reported at once.
void TestSerialLink::drainThatSeesThePortVanishReportsALoss()
{
    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    fakes::LinkEvents events(port);
    QVERIFY(port.open(sim.slavePath(), lineSettings(9600)));
    QVERIFY(port.write("a"));
    sim.closeMaster();
    // No event has run since: only the drain can notice.
    QVERIFY(!port.drain());
    QVERIFY(port.isLost());
    QVERIFY(!port.isOpen());
    QCOMPARE(events.lost.size(), 1);
    QVERIFY2(port.errorText().contains(QStringLiteral("is no longer available")), qPrintable(port.errorText()));
    framework::WaitTicks(5);
    QCOMPARE(events.lost.size(), 1);
}

void TestSerialLink::drainIsBoundedWhenTheLineDoesNotTakeTheBytes()
{
    SilentLine line;
    QVERIFY(!line.path.isEmpty());
    Serial1 port;
    fakes::LinkEvents events(port);
    QVERIFY2(port.open(line.path, lineSettings(500000)), qPrintable(port.errorText()));

    // 50000 bytes at 500000 baud take 1 s; the bound is at most that plus 3 s.
    QVERIFY2(port.write(QByteArray(50000, 'x')), qPrintable(port.errorText()));
    seqtables::Judgement timing;
    {
        MainThreadLateness machine;
        const qint64 beforeNs = framework::MonotonicNanoseconds();
        const qint32 before = framework::Ticks();
        QVERIFY(!port.drain());
        const qint32 took = framework::Ticks() - before;
        const qint64 afterNs = framework::MonotonicNanoseconds();
        QVERIFY2(took >= 180, qPrintable(QStringLiteral("the drain gave up after %1 ticks").arg(took)));
        judgeTime(QStringLiteral("the drain that gave up"), took, 300, machine, beforeNs, afterNs, &timing);
        QVERIFY2(timing.problem.isEmpty(), qPrintable(timing.problem));
    }
    QVERIFY2(port.errorText().contains(QStringLiteral("did not leave")), qPrintable(port.errorText()));
    // What did not leave was discarded: nothing goes out after the failure,
    // and the next drain ends at once instead of waiting for those bytes.
    {
        MainThreadLateness machine;
        const qint64 againNs = framework::MonotonicNanoseconds();
        const qint32 again = framework::Ticks();
        QVERIFY2(port.drain(), qPrintable(port.errorText()));
        const qint32 took = framework::Ticks() - again;
        const qint64 afterNs = framework::MonotonicNanoseconds();
        judgeTime(QStringLiteral("the drain after it"), took, 30, machine, againNs, afterNs, &timing);
        QVERIFY2(timing.problem.isEmpty(), qPrintable(timing.problem));
    }

    // A full queue is not a lost port.
    QVERIFY(port.isOpen());
    QCOMPARE(events.lost.size(), 0);
    KESTROW_SKIP_IF_NOT_JUDGED(timing);
}

void TestSerialLink::flowControlAndBreakOnTheOpenPort()
{
    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    QVERIFY(port.open(sim.slavePath(), lineSettings(9600)));

    QVERIFY(port.setCtsFlowControl(true));
    QVERIFY(port.ctsFlowControl());
    QVERIFY(sim.masterTermios().c_cflag & CRTSCTS);
    QVERIFY(port.setCtsFlowControl(false));
    QVERIFY(!port.ctsFlowControl());
    QVERIFY(!(sim.masterTermios().c_cflag & CRTSCTS));

    QVERIFY2(port.setBreak(true), qPrintable(port.errorText()));
    QVERIFY2(port.setBreak(false), qPrintable(port.errorText()));
    QVERIFY(port.write("k") && port.drain());
    QVERIFY(sim.waitForBytes(1, 10000));
    QCOMPARE(sim.bytes(), QByteArray("k"));
}

void TestSerialLink::clearToSendSeam()
{
    CentralUnitSimulator sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Serial1 port;
    QVERIFY(port.open(sim.slavePath(), lineSettings(9600, QSerialPort::OneStop, true)));

    // A pseudo-terminal has no modem lines.
    QVERIFY(!port.canReportClearToSend());
    QVERIFY(!port.clearToSend());

    bool line = false;
    int asked = 0;
    port.setClearToSendSource([&] {
        ++asked;
        return line;
    });
    QVERIFY(port.canReportClearToSend());
    QVERIFY(!port.clearToSend());
    line = true;
    QVERIFY(port.clearToSend());
    QCOMPARE(asked, 2);

    port.setClearToSendSource({});
    QVERIFY(!port.canReportClearToSend());
    QVERIFY(!port.clearToSend());
}

KESTROW_TEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
