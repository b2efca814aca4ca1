// The programming sequences run on a fake line and a fake clock: every byte,
// the ticks waited before it, and the CTS setting it went out with, against
// tables written out by hand.
#include "devices/CANMaster13.h"
#include "engine/Clock.h"
#include "engine/Host.h"
#include "links/Link.h"
#include "engine/Programmer.h"
#include "engine/Sequence.h"
#include "units/CS2Frame.h"
#include "units/CentralUnits.h"
#include "units/Sequence6021.h"
#include "units/SequenceCCSchnitte2.h"
#include "units/SequenceIntellibox.h"
#include "engine/Waits.h"
#include "engine/Writers.h"

#include "FakeClock.h"
#include "FakeHost.h"
#include "FakeLink.h"
#include "SequenceTables.h"

#include <QTest>
#include <functional>
#include "TestMain.h"

namespace {

using fakes::FakeClock;
using fakes::FakeHost;
using fakes::FakeLink;
using fakes::Written;

} // namespace

class TestSequence : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void run6021();
    void runIntelliboxWithOverride();
    void intelliboxPrecheckComposesReplies_data();
    void intelliboxPrecheckComposesReplies();
    void intelliboxCancel_data();
    void intelliboxCancel();
    void runCCSchnitte2_data();
    void runCCSchnitte2();
    void failureEndsTheRunAndRestoresCts();
    void ctsSettingThatFails_data();
    void ctsSettingThatFails();
    void lostLineEndsAWaitAtOnce();
    void ctsPacing();
    void textLine();

private:
    FakeClock *m_clock = nullptr;
};

void TestSequence::init()
{
    m_clock = new FakeClock;
    engine::SetClock(m_clock);
}

void TestSequence::cleanup()
{
    engine::SetClock(nullptr);
    delete m_clock;
}

void TestSequence::run6021()
{
    FakeLink link(*m_clock);
    FakeHost host;
    QVERIFY(engine::RunProgramming(link, engine::Sequence6021(seqtables::k6021Register, seqtables::k6021Value, QStringLiteral("reset?")), host));
    // The turn and go bytes go out with CTS off, and the final go.
    const QString diff =
        seqtables::mismatch(link.seen(), seqtables::writesOf(seqtables::k6021Write), seqtables::kFakeLink);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(m_clock->now, 580);
    QCOMPARE(host.steps, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(host.questions, QStringList{QStringLiteral("reset?")});
    QCOMPARE(host.modes, QList<bool>({true, false}));
    QVERIFY(host.failure.isEmpty());
    QVERIFY(link.ctsFlow);
}

void TestSequence::runIntelliboxWithOverride()
{
    FakeLink link(*m_clock);
    FakeHost host;
    host.overrideTicked = true;
    QVERIFY(engine::RunProgramming(
        link, engine::SequenceIntellibox(seqtables::kIntelliboxRegister, seqtables::kIntelliboxValue, false, {QStringLiteral("q13"), QStringLiteral("q14"), QStringLiteral("q15")}),
        host));
    // Text characters one tick apart; the waits before each command.
    const QString diff = seqtables::mismatch(link.seen(), seqtables::writesOf(seqtables::kIntelliboxWriteOverride),
                                             seqtables::kFakeLink);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(host.steps, QList<int>({10, 11, 12, 14, 15, 16, 2, 18, 4, 5, 6, 16}));
    QCOMPARE(host.questions, QStringList({QStringLiteral("q14"), QStringLiteral("q15")}));
    QCOMPARE(host.reply, QString()); // emptied at the start
    QVERIFY(link.ctsFlow);
}

void TestSequence::intelliboxPrecheckComposesReplies_data()
{
    QTest::addColumn<QString>("reply907");
    QTest::addColumn<QString>("reply25");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short replies") << "907=1" << "25=0" << "25=0 - 907=1";
    // Two replies of 4000 characters: 4096 characters are shown, the second
    // reply cut after its 93rd.
    QTest::newRow("long replies") << QString(4000, u'B') << QString(4000, u'A')
                                  << QString(4000, u'A') + " - " + QString(93, u'B');
}

void TestSequence::intelliboxPrecheckComposesReplies()
{
    QFETCH(QString, reply907);
    QFETCH(QString, reply25);
    QFETCH(QString, shown);
    FakeLink link(*m_clock);
    FakeHost host;
    // The Intellibox answers each query before its wait is over.
    link.onWrite = [&](const QByteArray &all) {
        if (all.endsWith("XSO907\r"))
            host.reply = reply907;
        else if (all.endsWith("XSO25\r"))
            host.reply = reply25;
    };
    QString replyAtColdStart;
    host.answers = {false};
    link.onWrite = [&, previous = link.onWrite](const QByteArray &all) {
        previous(all);
        if (all.endsWith("X"))
            replyAtColdStart = host.reply;
    };
    QVERIFY(!engine::RunProgramming(link, engine::SequenceIntellibox(5, 80, true, {QStringLiteral("q13"), {}, {}}),
                                    host));
    QCOMPARE(link.all(), QByteArray("XSO907\rXSO25\rX@@\r"));
    QCOMPARE(replyAtColdStart.size(), shown.size());
    QCOMPARE(replyAtColdStart, shown);
    QCOMPARE(host.reply, shown);
    // Three seconds after each query.
    QCOMPARE(link.writes[7].tick - link.writes[6].tick, 180);
    QCOMPARE(link.writes[13].tick - link.writes[12].tick, 180);
}

void TestSequence::intelliboxCancel_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("special options by hand") << QList<bool>{false} << QList<int>{10, 13};
    QTest::newRow("loco protocol") << QList<bool>{true, false} << QList<int>{10, 13, 14};
    QTest::newRow("programming track") << QList<bool>{true, true, false} << QList<int>{10, 13, 14, 15};
}

void TestSequence::intelliboxCancel()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QList<int>, steps);
    FakeLink link(*m_clock);
    FakeHost host;
    host.answers = answers;
    QVERIFY(!engine::RunProgramming(
        link, engine::SequenceIntellibox(5, 80, false, {QStringLiteral("q13"), QStringLiteral("q14"), QStringLiteral("q15")}),
        host));
    // After the cold start nothing more goes out.
    QCOMPARE(link.all(), QByteArray("X@@\r"));
    QCOMPARE(host.steps, steps);
    QCOMPARE(host.modes, QList<bool>({true, false}));
    QVERIFY(host.failure.isEmpty());
}

void TestSequence::runCCSchnitte2_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("steps");
    using namespace seqtables;
    QTest::newRow("continue") << true << bytesOf(writesOf(kCCSchnitte2Write)) << QList<int>{19, 3, 5};
    // The track is switched on even when the user cancels.
    QTest::newRow("cancel") << false << bytesOf(writesIfCancelled(kCCSchnitte2Write, 0)) << QList<int>{19, 3};
}

void TestSequence::runCCSchnitte2()
{
    QFETCH(bool, answer);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, steps);
    FakeLink link(*m_clock);
    FakeHost host;
    host.answers = {answer};
    CANMaster13 frames;
    frames.Init();
    const bool done = engine::RunProgramming(
        link, engine::SequenceCCSchnitte2(frames.Freigabe(),
                                          frames.SetCVsingle(engine::LocIdOf(seqtables::kCCSchnitte2Address, true),
                                                             seqtables::kCCSchnitte2Register,
                                                             seqtables::kCCSchnitte2Value),
                                          QStringLiteral("only this loco?")),
        host);
    QCOMPARE(done, answer);
    QCOMPARE(link.all(), bytes);
    // Each frame is one write of 13 bytes.
    for (const Written &w : link.writes)
        QCOMPARE(w.bytes.size(), 13);
    QCOMPARE(host.steps, steps);
    QCOMPARE(m_clock->now, 0);
    QCOMPARE(host.reply, QString());
}

void TestSequence::failureEndsTheRunAndRestoresCts()
{
    FakeLink link(*m_clock);
    FakeHost host;
    link.failWriteAt = 4; // a byte of the turn command, sent with CTS off
    QVERIFY(!engine::RunProgramming(link, engine::Sequence6021(5, 80, QStringLiteral("reset?")), host));
    QCOMPARE(link.all(), QByteArray::fromHex("61610050"));
    QVERIFY(link.ctsFlow);
    QCOMPARE(link.calls.last(), QStringLiteral("cts 1"));
    QCOMPARE(host.modes, QList<bool>({true, false}));
    QCOMPARE(host.failure, QStringLiteral("The write failed: The port failed. Nothing more was sent."));
    // The box keeps it in view, with the warning icon.
    QCOMPARE(host.warnings, QStringList{QStringLiteral("The write failed: The port failed. Nothing more was sent.")});
    QCOMPARE(host.boxes, host.warnings);
    // The step of the failed byte was the last one shown.
    QCOMPARE(host.steps.last(), 2);
}

void TestSequence::ctsSettingThatFails_data()
{
    QTest::addColumn<int>("failing"); // the CTS setting that fails: 0 off, 1 back, 2 off, 3 back
    QTest::addColumn<bool>("made");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("warnings");
    const QString failed = QStringLiteral("The write failed: The port failed. Nothing more was sent.");
    // Put back after the turn's go: register and value are still to come.
    QTest::newRow("after the turn") << 1 << false << QByteArray::fromHex("616100500f5060") << failed
                                    << QStringList{failed};
    // Put back after the final go: every byte has left, the decoder has the
    // value; the write is made and the message says what failed after it.
    QTest::newRow("after the final go")
        << 3 << true << QByteArray::fromHex("616100500f5060005000050f0500050f5000506160")
        << QStringLiteral("The write was sent: every byte had left. What failed after it: The port failed.")
        << QStringList();
}

void TestSequence::ctsSettingThatFails()
{
    QFETCH(int, failing);
    QFETCH(bool, made);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QStringList, warnings);
    FakeLink link(*m_clock);
    FakeHost host;
    link.failCtsSettingAt = failing;
    QCOMPARE(engine::RunProgramming(link, engine::Sequence6021(5, 80, QStringLiteral("reset?")), host), made);
    QCOMPARE(link.all().toHex(), bytes.toHex());
    QCOMPARE(host.failure, message);
    QCOMPARE(host.warnings, warnings);
    QCOMPARE(host.boxes, warnings);
    QCOMPARE(host.modes, QList<bool>({true, false}));
}

void TestSequence::lostLineEndsAWaitAtOnce()
{
    FakeLink link(*m_clock);
    FakeHost host;
    // The line goes while the first second after the stop bytes passes.
    m_clock->onYield = [&] {
        if (link.writes.size() == 3) {
            link.open = false;
            link.lostLine = true;
        }
    };
    QVERIFY(!engine::RunProgramming(link, engine::Sequence6021(5, 80, QStringLiteral("reset?")), host));
    QCOMPARE(link.all(), QByteArray::fromHex("616100"));
    QCOMPARE(host.failure,
             QStringLiteral("The write failed: the port was disconnected. Nothing more was sent."));
    // The CTS setting is put back for the port's next open.
    QVERIFY(link.ctsFlow);
}

void TestSequence::ctsPacing()
{
    FakeLink link(*m_clock);
    link.reportsCts = true;
    QString error;

    // CTS high: written at once, without an idle pass.
    QVERIFY(engine::WriteByte(link, 97, &error));
    QCOMPARE(m_clock->idlePasses, 0);

    // Flow control off: written whatever the line says.
    link.cts = false;
    link.ctsFlow = false;
    link.ctsReads = 0;
    QVERIFY(engine::WriteByte(link, 96, &error));
    QCOMPARE(link.ctsReads, 0);

    // Flow control on and CTS low for good: given up after 10000 passes.
    link.ctsFlow = true;
    m_clock->idlePasses = 0;
    QVERIFY(!engine::WriteByte(link, 1, &error));
    QCOMPARE(m_clock->idlePasses, 10000);
    QCOMPARE(link.writes.size(), 2);
    QVERIFY(error.contains(QStringLiteral("CTS")));

    // CTS going high during the wait: written right after that pass.
    m_clock->idlePasses = 0;
    m_clock->onYield = [&] {
        if (m_clock->idlePasses == 25)
            link.cts = true;
    };
    QVERIFY(engine::WriteFastString(link, QByteArray(13, '\1'), &error));
    QCOMPARE(m_clock->idlePasses, 25);
    m_clock->onYield = {};

    // A line that cannot report CTS is written unpaced.
    link.cts = false;
    link.reportsCts = false;
    QVERIFY(engine::WriteByte(link, 1, &error));

    // A closed line fails at once.
    link.open = false;
    QVERIFY(!engine::WriteByte(link, 1, &error));
}

void TestSequence::textLine()
{
    FakeLink link(*m_clock);
    QString error;
    QVERIFY(engine::WriteASCIIline(link, "XPT1", &error));
    QCOMPARE(link.all(), QByteArray("XPT1\r"));
    // At least a tick between the bytes, none after the carriage return.
    for (int i = 1; i < link.writes.size(); ++i)
        QCOMPARE(link.writes[i].tick - link.writes[i - 1].tick, 1);
    QCOMPARE(m_clock->now, 4);
    // An empty line is the carriage return alone.
    link.writes.clear();
    QVERIFY(engine::WriteASCIIline(link, QByteArray(), &error));
    QCOMPARE(link.all(), QByteArray("\r"));
    // A failed byte ends the line there.
    link.writes.clear();
    link.failWriteAt = 2;
    QVERIFY(!engine::WriteASCIIline(link, "XPT1", &error));
    QCOMPARE(link.all(), QByteArray("XP"));
}

KESTROW_TEST_GUILESS_MAIN(TestSequence)
#include "tst_sequence.moc"
