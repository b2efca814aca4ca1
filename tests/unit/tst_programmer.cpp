// The engine on its own: fake links for the serial port and the USB adapter,
// a fake window and a fake clock. Which link a write goes to, what each
// central unit sends, what is refused, the order of questions and writes,
// the direct commands, the replies and the losses.
#include "devices/CANMaster13.h"
#include "engine/LineBusy.h"
#include "engine/Programmer.h"
#include "engine/Sequence.h"
#include "units/CentralUnits.h"

#include "FakeClock.h"
#include "FakeHost.h"
#include "FakeLink.h"
#include "SequenceTables.h"

#include <QTest>
#include <QTimer>
#include <memory>
#include "TestMain.h"

using engine::CentralUnit;
using engine::PortRef;
using fakes::FakeHost;
using fakes::FakeLink;

namespace {

// How long the line must be quiet before an incomplete reply is handled, as
// the tests set it.
constexpr int kQuietMs = 1;

const QByteArray kGoFrame = QByteArray::fromHex("00000300050000000001000000");
const QByteArray kStopFrame = QByteArray::fromHex("00000300050000000000000000");

// The table of each central unit's write, as the fake window answers it
// (every question Continue, the Intellibox's override box ticked).
seqtables::Items tableOf(CentralUnit unit)
{
    switch (unit) {
    case CentralUnit::Mrkl6021:
        return seqtables::k6021Write;
    case CentralUnit::Intellibox:
        return seqtables::kIntelliboxWriteOverride;
    case CentralUnit::CCSchnitte2:
        break;
    }
    return seqtables::kCCSchnitte2Write;
}

// The log's questions and writes, in the tables' words.
QStringList asksAndWrites(const QStringList &log)
{
    QStringList out;
    for (const QString &entry : log) {
        if (entry.startsWith(QLatin1String("ask ")))
            out << entry.section(QStringLiteral(" -> "), 0, 0);
        else if (entry.startsWith(QLatin1String("write ")))
            out << QStringLiteral("write ") + entry.mid(6).remove(u' ');
    }
    return out;
}

PortRef serialPort()
{
    PortRef p;
    p.kind = PortRef::Kind::Serial;
    p.name = QStringLiteral("ttyUSB0");
    p.path = QStringLiteral("/dev/ttyUSB0");
    p.present = true;
    return p;
}

PortRef usbPort()
{
    PortRef p;
    p.kind = PortRef::Kind::Usb;
    p.name = QStringLiteral("D2XX: FT1  Adapter");
    p.serialNumber = QStringLiteral("FT1");
    p.present = true;
    return p;
}

// A frame builder that has nothing to build: thirteen zero bytes.
class ZeroFrames : public CANMaster13
{
public:
    CS2Frame Freigabe() override { return QByteArray(13, '\0'); }
};

} // namespace

class TestProgrammer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writeGoesToTheLinkOfItsPort_data();
    void writeGoesToTheLinkOfItsPort();
    void intelliboxAsTheTableSays_data();
    void intelliboxAsTheTableSays();
    void refusedWritesSendNothing_data();
    void refusedWritesSendNothing();
    void ccSchnitte2AsksBeforeTheTrackGoesLive_data();
    void ccSchnitte2AsksBeforeTheTrackGoesLive();
    void directCommands_data();
    void directCommands();
    void directCommandsNeedAnOpenLine();
    void guardKeepsASecondUserOff();
    void replies_data();
    void replies();
    void lossOfTheLine_data();
    void lossOfTheLine();
    void lossBetweenWritesDisablesTheCommands();
    void failedCheckDisablesTheCommands_data();
    void failedCheckDisablesTheCommands();

private:
    engine::WriteRequest request(CentralUnit unit, const PortRef &port) const;
    std::unique_ptr<fakes::ScopedFakeClock> m_time;
    std::unique_ptr<FakeLink> m_serial;
    std::unique_ptr<FakeLink> m_usb;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<engine::Programmer> m_programmer;
    CANMaster13 m_frames;
    QStringList m_log;
};

void TestProgrammer::init()
{
    m_log.clear();
    m_time = std::make_unique<fakes::ScopedFakeClock>();
    m_serial = std::make_unique<FakeLink>(m_time->clock, &m_log);
    m_usb = std::make_unique<FakeLink>(m_time->clock, &m_log);
    m_serial->open = m_usb->open = false;
    m_host = std::make_unique<FakeHost>(&m_log);
    m_host->overrideTicked = true;
    const engine::Links links{{engine::PortRef::Kind::Serial, m_serial.get()},
                              {engine::PortRef::Kind::Usb, m_usb.get()}};
    m_programmer = std::make_unique<engine::Programmer>(*m_host, links, engine::ProfileOf);
    m_frames.Init();
    m_programmer->setFrameBuilder(&m_frames);
    m_programmer->setQuietInterval(kQuietMs);
}

void TestProgrammer::cleanup()
{
    m_programmer.reset();
    m_host.reset();
    m_usb.reset();
    m_serial.reset();
    m_time.reset();
}

engine::WriteRequest TestProgrammer::request(CentralUnit unit, const PortRef &port) const
{
    engine::WriteRequest r;
    r.unit = unit;
    r.port = port;
    // The register, value and address the tables were written for.
    if (unit == CentralUnit::CCSchnitte2) {
        r.regV = seqtables::kCCSchnitte2Register;
        r.value = seqtables::kCCSchnitte2Value;
        r.address = seqtables::kCCSchnitte2Address;
        r.dcc = true;
    } else {
        r.regV = seqtables::k6021Register;
        r.value = seqtables::k6021Value;
    }
    return r;
}

void TestProgrammer::writeGoesToTheLinkOfItsPort_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("usb");
    QTest::newRow("6021 serial") << 0 << false;
    QTest::newRow("6021 USB") << 0 << true;
    QTest::newRow("Intellibox serial") << 1 << false;
    QTest::newRow("Intellibox USB") << 1 << true;
    QTest::newRow("CC-Schnitte-2 serial") << 2 << false;
    QTest::newRow("CC-Schnitte-2 USB") << 2 << true;
}

void TestProgrammer::writeGoesToTheLinkOfItsPort()
{
    QFETCH(int, unit);
    QFETCH(bool, usb);
    FakeLink &used = usb ? *m_usb : *m_serial;
    FakeLink &other = usb ? *m_serial : *m_usb;
    engine::WriteRequest r = request(CentralUnit(unit), usb ? usbPort() : serialPort());
    r.settings.baud = 9600;
    QVERIFY(m_programmer->writeRegister(r));
    QCOMPARE(used.opened, QList<PortRef>{r.port});
    QCOMPARE(used.openedWith.first().baud, 9600);
    const seqtables::Items table = tableOf(CentralUnit(unit));
    const QString diff = seqtables::mismatch(used.seen(), seqtables::writesOf(table), seqtables::kFakeLink);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(m_host->questions, seqtables::questionsOf(table));
    QVERIFY(other.opened.isEmpty());
    QVERIFY(other.writes.isEmpty());
    QCOMPARE(m_host->beeps, 0);
    QVERIFY(m_host->failure.isEmpty());
    QVERIFY(m_host->boxes.isEmpty());
    QCOMPARE(m_host->modes, QList<bool>({true, false}));
    QVERIFY(!engine::LineBusy::held());
}

void TestProgrammer::intelliboxAsTheTableSays_data()
{
    QTest::addColumn<bool>("overrideTicked");
    QTest::addColumn<bool>("precheck");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<int>>("steps");
    const QList<int> byHand{10, 13, 14, 15, 16, 2, 18, 4, 5, 6, 16};
    QTest::newRow("special options set by hand") << false << false << QList<bool>{} << byHand;
    QTest::newRow("special options checked first") << false << true << QList<bool>{} << byHand;
    QTest::newRow("checked first, cancelled at the first question")
        << false << true << QList<bool>{false} << QList<int>{10, 13};
    QTest::newRow("special options overridden, checked first")
        << true << true << QList<bool>{} << QList<int>{10, 11, 12, 14, 15, 16, 2, 18, 4, 5, 6, 16};
}

// The Intellibox's write with each choice of the special-option boxes, the
// questions in the window's words, the answers read from the link while the
// engine waits.
void TestProgrammer::intelliboxAsTheTableSays()
{
    QFETCH(bool, overrideTicked);
    QFETCH(bool, precheck);
    QFETCH(QList<bool>, answers);
    QFETCH(QList<int>, steps);
    m_host->overrideTicked = overrideTicked;
    m_host->answers = answers;
    // The Intellibox answers each query; the area is read again when the
    // cold start goes out.
    QString replyAtColdStart;
    m_usb->onWrite = [&](const QByteArray &all) {
        if (all.endsWith("XSO907\r"))
            m_usb->receive("907=1\r]");
        else if (all.endsWith("XSO25\r"))
            m_usb->receive("25=0\r]");
        else if (all.endsWith("X@@\r"))
            replyAtColdStart = m_host->reply;
    };
    engine::WriteRequest r = request(CentralUnit::Intellibox, usbPort());
    r.precheck = precheck;
    const bool cancelled = !answers.isEmpty();
    QCOMPARE(m_programmer->writeRegister(r), !cancelled);

    const seqtables::Items table = !precheck         ? seqtables::Items(seqtables::kIntelliboxWrite)
                                   : overrideTicked ? seqtables::Items(seqtables::kIntelliboxWriteOverridePrecheck)
                                                    : seqtables::Items(seqtables::kIntelliboxWritePrecheck);
    const QList<seqtables::Write> want =
        cancelled ? seqtables::writesIfCancelled(table, 0) : seqtables::writesOf(table);
    const QString diff = seqtables::mismatch(m_usb->seen(), want, seqtables::kFakeLink);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    const QStringList questions = seqtables::questionsOf(table);
    QCOMPARE(m_host->questions, cancelled ? questions.mid(0, 1) : questions);
    QCOMPARE(m_host->steps, steps);
    // Emptied at the start; with the check, the answer about 25 first,
    // then the one about 907, in view before the cold start.
    QCOMPARE(replyAtColdStart, precheck ? QStringLiteral("25=0 - 907=1") : QString());
    QCOMPARE(m_host->reply, precheck ? QStringLiteral("25=0 - 907=1") : QString());
    QVERIFY(m_host->failure.isEmpty());
    QCOMPARE(m_host->beeps, 0);
    QVERIFY(m_host->boxes.isEmpty());
    QCOMPARE(m_host->modes, QList<bool>({true, false}));
    QVERIFY(m_usb->ctsFlow);
    QVERIFY(!engine::LineBusy::held());
}

void TestProgrammer::refusedWritesSendNothing_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("regV");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("zeroFrames");
    QTest::addColumn<bool>("portGone");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("CC-Schnitte-2 address 0") << 2 << 29 << 1 << 0 << false << false << 1 << QStringList();
    // A builder that makes no frame: no zero frame is ever sent.
    QTest::newRow("CC-Schnitte-2 zero frame") << 2 << 29 << 1 << 80 << true << false << 1 << QStringList();
    QTest::newRow("port gone") << 0 << 5 << 1 << 0 << false << true << 0
                               << QStringList{QStringLiteral("Could not open ttyUSB0\n\nThe port is no longer available.")};
}

void TestProgrammer::refusedWritesSendNothing()
{
    QFETCH(int, unit);
    QFETCH(int, regV);
    QFETCH(int, value);
    QFETCH(int, address);
    QFETCH(bool, zeroFrames);
    QFETCH(bool, portGone);
    QFETCH(int, beeps);
    QFETCH(QStringList, boxes);
    ZeroFrames zero;
    if (zeroFrames)
        m_programmer->setFrameBuilder(&zero);
    engine::WriteRequest r = request(CentralUnit(unit), serialPort());
    r.regV = regV;
    r.value = value;
    r.address = address;
    r.dcc = false;
    r.port.present = !portGone;
    QVERIFY(!m_programmer->writeRegister(r));
    QVERIFY(m_serial->opened.isEmpty());
    QVERIFY(m_serial->writes.isEmpty());
    QCOMPARE(m_host->beeps, beeps);
    QCOMPARE(m_host->boxes, boxes);
    // "Could not open" is a plain box, without the warning icon.
    QVERIFY(m_host->warnings.isEmpty());
    QVERIFY(m_host->steps.isEmpty());
    QVERIFY(!engine::LineBusy::held());
}

void TestProgrammer::ccSchnitte2AsksBeforeTheTrackGoesLive_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("continue") << true << QStringList{QStringLiteral("message 19"), QStringLiteral("ask"),
                                                     QStringLiteral("message 3"), QStringLiteral("write"),
                                                     QStringLiteral("message 5"), QStringLiteral("write")};
    // The track is switched on even when the user cancels, but only after
    // the question was answered.
    QTest::newRow("cancel") << false << QStringList{QStringLiteral("message 19"), QStringLiteral("ask"),
                                                    QStringLiteral("message 3"), QStringLiteral("write")};
}

void TestProgrammer::ccSchnitte2AsksBeforeTheTrackGoesLive()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    m_host->answers = {answer};
    engine::WriteRequest r = request(CentralUnit::CCSchnitte2, serialPort());
    r.settings.doBreak = false;
    QCOMPARE(m_programmer->writeRegister(r), answer);
    QStringList want = seqtables::logOf(seqtables::kCCSchnitte2Write);
    if (!answer)
        want = want.mid(0, 2);
    QCOMPARE(asksAndWrites(m_log), want);
    QStringList steps;
    for (const QString &entry : m_log)
        steps << (entry.startsWith(QLatin1String("message")) ? entry : entry.section(u' ', 0, 0));
    QCOMPARE(steps, messages);
}

void TestProgrammer::directCommands_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("step");
    QTest::newRow("6021 stop") << 0 << "stop" << QByteArray::fromHex("61") << 1;
    QTest::newRow("6021 go") << 0 << "go" << QByteArray::fromHex("60") << 3;
    QTest::newRow("6021 F0") << 0 << "f0" << QByteArray() << -1;
    QTest::newRow("6021 protocols") << 0 << "protocols" << QByteArray() << -1;
    QTest::newRow("Intellibox stop") << 1 << "stop" << QByteArray::fromHex("61") << 1;
    QTest::newRow("Intellibox go") << 1 << "go" << QByteArray::fromHex("60") << 3;
    QTest::newRow("Intellibox F0") << 1 << "f0" << QByteArray() << -1;
    QTest::newRow("CC-Schnitte-2 stop") << 2 << "stop" << kStopFrame << 1;
    QTest::newRow("CC-Schnitte-2 go") << 2 << "go" << kGoFrame << 3;
    QTest::newRow("CC-Schnitte-2 F0") << 2 << "f0" << QByteArray::fromHex("000C0300060000005000010000") << 41;
    QTest::newRow("CC-Schnitte-2 protocols")
        << 2 << "protocols" << QByteArray::fromHex("00000300060000000008070000") << 20;
}

void TestProgrammer::directCommands()
{
    QFETCH(int, unit);
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    QFETCH(int, step);
    m_programmer->setCentralUnit(engine::ProfileOf(CentralUnit(unit)));
    engine::LineSettings settings;
    settings.doBreak = false;
    QCOMPARE(m_programmer->checkPort(usbPort(), settings), std::optional<bool>(true));
    QCOMPARE(m_host->directCommands, QList<bool>{true});
    if (command == QLatin1String("stop"))
        m_programmer->stop();
    else if (command == QLatin1String("go"))
        m_programmer->go();
    else if (command == QLatin1String("f0"))
        m_programmer->sendF0(true, 80, false);
    else
        m_programmer->sendProtocols(true, true, true);
    QCOMPARE(m_usb->all(), bytes);
    QCOMPARE(m_host->beeps, bytes.isEmpty() ? 1 : 0);
    QCOMPARE(m_host->steps, step < 0 ? QList<int>() : QList<int>{step});
    QVERIFY(m_serial->writes.isEmpty());
}

void TestProgrammer::directCommandsNeedAnOpenLine()
{
    m_programmer->setCentralUnit(engine::ProfileOf(CentralUnit::CCSchnitte2));
    m_programmer->stop();
    m_programmer->go();
    m_programmer->sendF0(true, 80, false);
    m_programmer->sendProtocols(true, false, false);
    QCOMPARE(m_host->beeps, 4);
    QVERIFY(m_serial->writes.isEmpty());
    QVERIFY(m_usb->writes.isEmpty());
}

void TestProgrammer::guardKeepsASecondUserOff()
{
    engine::LineSettings settings;
    settings.doBreak = false;
    QVERIFY(*m_programmer->checkPort(serialPort(), settings));
    m_serial->writes.clear();
    // While a write waits for its answer, everything that would use the line
    // is refused with a beep.
    int beepsDuringWrite = -1;
    std::optional<bool> checkDuringWrite = true;
    bool secondWrite = true;
    bool tried = false;
    m_time->clock.onYield = [&] {
        if (tried || m_serial->writes.size() != 3)
            return;
        tried = true;
        const int before = m_host->beeps;
        secondWrite = m_programmer->writeRegister(request(CentralUnit::Mrkl6021, serialPort()));
        checkDuringWrite = m_programmer->checkPort(serialPort(), settings);
        m_programmer->stop();
        m_programmer->go();
        beepsDuringWrite = m_host->beeps - before;
    };
    QVERIFY(m_programmer->writeRegister(request(CentralUnit::Mrkl6021, serialPort())));
    QCOMPARE(beepsDuringWrite, 4);
    QVERIFY(!secondWrite);
    QCOMPARE(checkDuringWrite, std::nullopt);
    QCOMPARE(m_serial->all(), seqtables::bytesOf(seqtables::writesOf(seqtables::k6021Write)));
    QCOMPARE(m_serial->opened.size(), 2);
    QVERIFY(!engine::LineBusy::held());

    // A write started through the window's public forwards holds the guard
    // too: one the window already holds is refused.
    m_time->clock.onYield = {};
    m_serial->writes.clear();
    {
        engine::LineBusy held;
        QVERIFY(!m_programmer->writeRegister(request(CentralUnit::Mrkl6021, serialPort())));
    }
    QVERIFY(m_serial->writes.isEmpty());
}

void TestProgrammer::replies_data()
{
    QTest::addColumn<int>("unit");
    // Delivered before the port is checked again; empty: no second check.
    QTest::addColumn<QByteArray>("beforeRecheck");
    QTest::addColumn<QList<QByteArray>>("deliveries");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("shownWhenQuiet");
    const QByteArray frameA = QByteArray::fromHex("00310300081122334455667788");
    const QByteArray frameB = QByteArray::fromHex("00110300050000000001000000");
    // Two different replies in one delivery: the field shows the newest.
    QTest::newRow("two frames at once") << 2 << QByteArray() << QList<QByteArray>{frameA + frameB}
                                        << QStringList{QStringLiteral("00110300 5 00000000 01000000")}
                                        << QStringList();
    QTest::newRow("two texts at once") << 1 << QByteArray() << QList<QByteArray>{QByteArray("25=0\r]907=1\r]")}
                                       << QStringList{QStringLiteral("907=1")} << QStringList();
    QTest::newRow("two frames, one by one") << 2 << QByteArray() << QList<QByteArray>{frameA, frameB}
                                            << QStringList{QStringLiteral("00310300 8 11223344 55667788"),
                                                           QStringLiteral("00110300 5 00000000 01000000")}
                                            << QStringList();
    QTest::newRow("frame in three parts")
        << 2 << QByteArray() << QList<QByteArray>{frameA.left(4), frameA.mid(4, 5), frameA.mid(9)}
        << QStringList{QStringLiteral("00310300 8 11223344 55667788")} << QStringList();
    // A frame that never completes is never shown, not even when the line
    // goes quiet.
    QTest::newRow("frame never completes") << 2 << QByteArray() << QList<QByteArray>{frameA.left(12)} << QStringList()
                                           << QStringList();
    // A frame whose unused data bytes are not zero waits for what follows
    // it; when nothing does, it is shown once the line is quiet.
    QTest::newRow("unpadded frame alone")
        << 2 << QByteArray() << QList<QByteArray>{QByteArray::fromHex("00170B05040000300001010000")} << QStringList()
        << QStringList{QStringLiteral("00170B05 4 00003000 01010000")};
    // A text without its end mark is shown once the line is quiet.
    QTest::newRow("text without end mark") << 1 << QByteArray() << QList<QByteArray>{QByteArray("OK")} << QStringList()
                                           << QStringList{QStringLiteral("OK")};
    QTest::newRow("6050 byte") << 0 << QByteArray() << QList<QByteArray>{QByteArray::fromHex("06")} << QStringList()
                               << QStringList{QStringLiteral("\x06")};
    // A text cut off by a new check of the port belongs to the line before
    // it: neither shown nor put in front of the next reply.
    QTest::newRow("text without end mark, then the port checked again")
        << 1 << QByteArray("ABC") << QList<QByteArray>{QByteArray("OK\r]")} << QStringList{QStringLiteral("OK")}
        << QStringList();
}

void TestProgrammer::replies()
{
    QFETCH(int, unit);
    QFETCH(QByteArray, beforeRecheck);
    QFETCH(QList<QByteArray>, deliveries);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, shownWhenQuiet);
    m_programmer->setCentralUnit(engine::ProfileOf(CentralUnit(unit)));
    engine::LineSettings settings;
    settings.doBreak = false;
    QVERIFY(*m_programmer->checkPort(serialPort(), settings));
    m_host->replies.clear();
    if (!beforeRecheck.isEmpty()) {
        // Still waiting for the line to go quiet when the port opens again.
        m_serial->receive(beforeRecheck);
        QVERIFY(*m_programmer->checkPort(serialPort(), settings));
    }
    for (const QByteArray &bytes : deliveries)
        m_serial->receive(bytes);
    QCOMPARE(m_host->replies, shown);
    // The line goes quiet. The programmer's quiet timer is a timer of the
    // event loop, started by the last delivery; a timer of the same interval
    // started after it falls due no earlier and is fired after it, however
    // late the machine runs them both, so once it has fired the quiet has
    // been handled.
    bool quietHandled = false;
    QTimer::singleShot(kQuietMs, Qt::PreciseTimer, this, [&quietHandled] { quietHandled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(quietHandled, kestrowtest::kHangGuardMs);
    QCOMPARE(m_host->replies, shown + shownWhenQuiet);
}

void TestProgrammer::lossOfTheLine_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("loseAtWrite"); // the write that does not go out; -1: none
    QTest::addColumn<int>("loseAfterWrites"); // lost in the wait after this many writes; -1: never
    QTest::addColumn<bool>("loseAtQuestion"); // lost while the first question is open
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("message");
    const QString failed = QStringLiteral("The write failed: the port was disconnected. Nothing more was sent.");
    const QString after =
        QStringLiteral("The write was sent: every byte had left when the port was disconnected after it.");
    QTest::newRow("6021 before the last byte") << 0 << 20 << -1 << false << false << failed;
    QTest::newRow("6021 in the wait before the last byte") << 0 << -1 << 20 << false << false << failed;
    QTest::newRow("6021 in the wait after the last byte") << 0 << -1 << 21 << false << true << after;
    QTest::newRow("Intellibox in the wait after the last line")
        << 1 << -1 << int(seqtables::writesOf(seqtables::kIntelliboxWriteOverride).size()) << false << true << after;
    QTest::newRow("CC-Schnitte-2 at the value frame") << 2 << 1 << -1 << false << false << failed;
    QTest::newRow("6021 while a question is open") << 0 << -1 << -1 << true << false << failed;
}

void TestProgrammer::lossOfTheLine()
{
    QFETCH(int, unit);
    QFETCH(int, loseAtWrite);
    QFETCH(int, loseAfterWrites);
    QFETCH(bool, loseAtQuestion);
    QFETCH(bool, made);
    QFETCH(QString, message);
    m_serial->loseAtWrite = loseAtWrite;
    m_time->clock.onYield = [&] {
        if (m_serial->writes.size() == loseAfterWrites && m_serial->open)
            m_serial->lose();
    };
    if (loseAtQuestion)
        m_host->onAsk = [&] { m_serial->lose(); };
    QCOMPARE(m_programmer->writeRegister(request(CentralUnit(unit), serialPort())), made);
    // Once the line has gone, no step message and no byte follow.
    const qsizetype lostAt = m_log.indexOf(QStringLiteral("lost"));
    QVERIFY(lostAt >= 0);
    for (const QString &entry : m_log.mid(lostAt))
        QVERIFY2(!entry.startsWith(QLatin1String("message")) && !entry.startsWith(QLatin1String("write")),
                 qPrintable(entry));
    QCOMPARE(m_host->failure, message);
    // A failure stays in view in a box; a write that was made needs none.
    QCOMPARE(m_host->boxes, made ? QStringList() : QStringList{message});
    QCOMPARE(m_host->directCommands.last(), false);
    QVERIFY(!m_programmer->workingLink());
}

void TestProgrammer::lossBetweenWritesDisablesTheCommands()
{
    engine::LineSettings settings;
    settings.doBreak = false;
    QVERIFY(*m_programmer->checkPort(serialPort(), settings));
    QVERIFY(m_programmer->workingLink());
    m_serial->lose();
    QCOMPARE(m_host->directCommands, QList<bool>({true, false}));
    QVERIFY(!m_programmer->workingLink());
    m_programmer->stop();
    QCOMPARE(m_host->beeps, 1);
    QVERIFY(m_serial->writes.isEmpty());
}

// A port check that fails after an earlier one had opened the line leaves
// Stop, Go, F0 and the protocol boxes disabled, whichever way it failed.
void TestProgrammer::failedCheckDisablesTheCommands_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<bool>>("enabled"); // every EnableDirectCommands call, in turn
    QTest::newRow("the open refused") << QStringLiteral("refuse")
                                      << QStringLiteral("Could not open ttyUSB0\n\nThe port failed.")
                                      << QList<bool>{true, false};
    QTest::newRow("the break failing") << QStringLiteral("break")
                                       << QStringLiteral("Could not open ttyUSB0\n\nThe port failed.")
                                       << QList<bool>{true, false};
    // The loss disables them at once, the failed check once more.
    QTest::newRow("the line lost in the break")
        << QStringLiteral("lose") << QStringLiteral("Could not open ttyUSB0\n\nThe port was disconnected.")
        << QList<bool>{true, false, false};
}

void TestProgrammer::failedCheckDisablesTheCommands()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    QFETCH(QList<bool>, enabled);
    engine::LineSettings settings;
    settings.doBreak = false;
    QVERIFY(*m_programmer->checkPort(serialPort(), settings));
    QCOMPARE(m_host->directCommands, QList<bool>{true});

    settings.doBreak = true;
    if (failure == QLatin1String("refuse"))
        m_serial->opens = false;
    else if (failure == QLatin1String("break"))
        m_serial->breakFails = true;
    else
        m_time->clock.onYield = [this] {
            if (m_serial->open)
                m_serial->lose();
        };
    QVERIFY(!*m_programmer->checkPort(serialPort(), settings));
    QCOMPARE(m_host->boxes, QStringList{box});
    QCOMPARE(m_host->directCommands, enabled);
    QVERIFY(m_serial->writes.isEmpty());
}

KESTROW_TEST_GUILESS_MAIN(TestProgrammer)
#include "tst_programmer.moc"
