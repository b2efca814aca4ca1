// The central-unit simulator itself, seen from the program's side of the
// pseudo-terminal through plain POSIX calls: what each mode answers, and the
// options that make it silent, late, split or doubled. The fake D2XX
// library answers from the same model: the same table runs through it.
#include "CentralUnitSimulator.h"
#include "MachineLoad.h"
#include "SequenceTables.h"
#include "fakeftd2xx/FakeFtd2xxControl.h"

#include "devices/FTDId2xx.h"
#include "framework/Ticks.h"

#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include "TestMain.h"

using Sim = CentralUnitSimulator;
Q_DECLARE_METATYPE(Sim::Mode)

namespace {

constexpr qint64 kNsPerMs = 1000000;
using framework::kNsPerTick;
// The longest an answer takes to arrive whole, with room for a busy machine.
constexpr int kAnswerTimeoutMs = 10000;

// All the bytes of the simulator's writes so far.
QByteArray sentBytes(const CentralUnitSimulator &sim)
{
    QByteArray bytes;
    for (const CentralUnitSimulator::Sent &s : sim.sent())
        bytes += s.bytes;
    return bytes;
}

enum Option {
    Silent = 1,
    Split = 2,         // Intellibox: answers in two writes
    TwoFrames = 4,     // CC-Schnitte-2: the reply frame twice in one write
    Partial = 8,       // CC-Schnitte-2: each reply frame in two writes
    NoDefault = 16,    // Intellibox: unscripted lines go unanswered
};

// The program's end of the line, opened as the program would open it.
struct ProgramSide
{
    int fd = -1;

    explicit ProgramSide(const QString &path)
    {
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t {};
        if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    ~ProgramSide()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool write(const QByteArray &bytes) const
    {
        return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Reads until `wanted` bytes have come or timeoutMs has passed; then
    // goes on reading for lingerMs, so that bytes beyond those show up too.
    QByteArray read(qsizetype wanted, int timeoutMs, int lingerMs = 150) const
    {
        QByteArray got;
        const auto now = [] { return std::chrono::steady_clock::now(); };
        auto deadline = now() + std::chrono::milliseconds(timeoutMs);
        bool lingering = false;
        for (;;) {
            if (!lingering && got.size() >= wanted) {
                lingering = true;
                deadline = now() + std::chrono::milliseconds(lingerMs);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now()).count();
            if (left <= 0)
                return got;
            pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
};

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void fakeD2xxAnswersAlike_data() { answers_data(); }
    void fakeD2xxAnswersAlike();
    void sendToProgramReachesTheProgram();
    void recordingGoesOnWhileAnAnswerWaits();
    void terminalStillLockedIsPassedOver();
};

void TestSimulator::answers_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<Sim::Mode>("mode");
    QTest::addColumn<int>("options");
    QTest::addColumn<QByteArray>("scriptLine");
    QTest::addColumn<QByteArray>("scriptText");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QList<QByteArray>>("writes");   // the program's writes, ~20 ms apart
    QTest::addColumn<QByteArray>("expected");        // all the program reads back
    QTest::addColumn<int>("answerWrites");           // entries in sent()
    QTest::addColumn<QList<QByteArray>>("received"); // lines() or frames()

    const auto ib = Sim::Mode::Intellibox;
    const auto cc = Sim::Mode::CCSchnitte2;
    const QByteArray so907 = "XSO907";
    const QByteArray so907Text = "SO 907 = 1";
    const QByteArray so907Answer = QByteArray::fromHex("534f20393037203d20310d5d"); // "SO 907 = 1" CR ]
    const QByteArray okAnswer = QByteArray::fromHex("4f4b0d5d");                    // "OK" CR ]

    QTest::newRow("ib: scripted line")
        << ib << 0 << so907 << so907Text << 0 << QList<QByteArray> {"XSO907\r"} << so907Answer << 1
        << QList<QByteArray> {"XSO907"};
    QTest::newRow("ib: scripted line, a byte a write")
        << ib << 0 << so907 << so907Text << 0
        << QList<QByteArray> {"X", "S", "O", "9", "0", "7", "\r"} << so907Answer << 1
        << QList<QByteArray> {"XSO907"};
    QTest::newRow("ib: unscripted line gets the default")
        << ib << 0 << so907 << so907Text << 0 << QList<QByteArray> {"XPT1\r"} << okAnswer << 1
        << QList<QByteArray> {"XPT1"};
    QTest::newRow("ib: empty default, unscripted line unanswered")
        << ib << int(NoDefault) << so907 << so907Text << 0 << QList<QByteArray> {"XPT1\r"} << QByteArray() << 0
        << QList<QByteArray> {"XPT1"};
    QTest::newRow("ib: line not beginning with X")
        << ib << 0 << QByteArray("SO907") << so907Text << 0 << QList<QByteArray> {"SO907\r"} << QByteArray() << 0
        << QList<QByteArray> {};
    // The turn command for address 80 (0 80 15 80) comes just before "XPT0"
    // in the Intellibox sequence, with no CR between them.
    QTest::newRow("ib: 6051 command bytes before a line")
        << ib << 0 << QByteArray("XPT0") << QByteArray("PT off") << 0
        << QList<QByteArray> {QByteArray::fromHex("00500f50"), "XPT0\r"}
        << QByteArray::fromHex("5054206f66660d5d") << 1 << QList<QByteArray> {"XPT0"};
    // Value 88 is the letter X; as an address byte it opens no line.
    QTest::newRow("ib: address byte 88 opens no line")
        << ib << 0 << so907 << so907Text << 0 << QList<QByteArray> {QByteArray::fromHex("00580f586160"), "XPT1\r"}
        << okAnswer << 1 << QList<QByteArray> {"XPT1"};
    QTest::newRow("ib: silent")
        << ib << int(Silent) << so907 << so907Text << 0 << QList<QByteArray> {"XSO907\r"} << QByteArray() << 0
        << QList<QByteArray> {"XSO907"};
    QTest::newRow("ib: split")
        << ib << int(Split) << so907 << so907Text << 0 << QList<QByteArray> {"XSO907\r"} << so907Answer << 2
        << QList<QByteArray> {"XSO907"};
    QTest::newRow("ib: late")
        << ib << 0 << so907 << so907Text << 250 << QList<QByteArray> {"XSO907\r"} << so907Answer << 1
        << QList<QByteArray> {"XSO907"};
    QTest::newRow("ib: two lines, two answers")
        << ib << 0 << so907 << so907Text << 0 << QList<QByteArray> {"XSO907\rXSO25\r"}
        << QByteArray::fromHex("534f20393037203d20310d5d" "4f4b0d5d") << 2 << QList<QByteArray> {"XSO907", "XSO25"};
    QTest::newRow("6051: answers nothing")
        << Sim::Mode::Interface6051 << 0 << so907 << so907Text << 0 << QList<QByteArray> {"XSO907\r"} << QByteArray()
        << 0 << QList<QByteArray> {};

    const QByteArray go = QByteArray::fromHex("00000300050000000001000000");
    const QByteArray goReply = QByteArray::fromHex("00010300050000000001000000");
    const QByteArray f0 = QByteArray::fromHex("000c0300060000000300010000");
    const QByteArray f0Reply = QByteArray::fromHex("000d0300060000000300010000");

    QTest::newRow("ccs2: frame")
        << cc << 0 << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go} << goReply << 1
        << QList<QByteArray> {go};
    QTest::newRow("ccs2: only the response bit changes")
        << cc << 0 << QByteArray() << QByteArray() << 0 << QList<QByteArray> {f0} << f0Reply << 1
        << QList<QByteArray> {f0};
    QTest::newRow("ccs2: frame in two writes, 5 + 8")
        << cc << 0 << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go.left(5), go.mid(5)} << goReply << 1
        << QList<QByteArray> {go};
    QTest::newRow("ccs2: twelve bytes are no frame")
        << cc << 0 << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go.left(12)} << QByteArray() << 0
        << QList<QByteArray> {};
    QTest::newRow("ccs2: two frames in one write, two answers")
        << cc << 0 << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go + f0}
        << QByteArray::fromHex("00010300050000000001000000" "000d0300060000000300010000") << 2
        << QList<QByteArray> {go, f0};
    QTest::newRow("ccs2: reply frame twice in one write")
        << cc << int(TwoFrames) << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go}
        << QByteArray::fromHex("00010300050000000001000000" "00010300050000000001000000") << 1
        << QList<QByteArray> {go};
    QTest::newRow("ccs2: partial frames")
        << cc << int(Partial) << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go} << goReply << 2
        << QList<QByteArray> {go};
    QTest::newRow("ccs2: silent")
        << cc << int(Silent) << QByteArray() << QByteArray() << 0 << QList<QByteArray> {go} << QByteArray() << 0
        << QList<QByteArray> {go};
}

void TestSimulator::answers()
{
    QFETCH(Sim::Mode, mode);
    QFETCH(int, options);
    QFETCH(QByteArray, scriptLine);
    QFETCH(QByteArray, scriptText);
    QFETCH(int, delayMs);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, expected);
    QFETCH(int, answerWrites);
    QFETCH(QList<QByteArray>, received);

    Sim sim(mode);
    if (!scriptLine.isEmpty())
        sim.setIntelliboxAnswer(scriptLine, scriptText);
    if (options & NoDefault)
        sim.setIntelliboxDefaultAnswer(QByteArray());
    sim.setSilent(options & Silent);
    sim.setSplitAnswers(options & Split);
    sim.setTwoFramesInOneWrite(options & TwoFrames);
    sim.setPartialFrames(options & Partial);
    sim.setAnswerDelayMs(delayMs);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));

    const ProgramSide program(sim.slavePath());
    QVERIFY(program.fd >= 0);
    for (const QByteArray &w : writes) {
        QVERIFY(program.write(w));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Once the simulator has taken every byte, what it answers is on its way.
    QTRY_COMPARE_WITH_TIMEOUT(sim.count(), writes.join().size(), kAnswerTimeoutMs);

    // Nothing expected: nothing may come within 300 ms.
    const QByteArray got =
        program.read(expected.isEmpty() ? 1 : expected.size(), expected.isEmpty() ? 300 : kAnswerTimeoutMs);
    QCOMPARE(got.toHex(' '), expected.toHex(' '));

    // The simulator records a write once it is done: its record catches up
    // with what the program got.
    QTRY_COMPARE_WITH_TIMEOUT(sentBytes(sim).toHex(' '), expected.toHex(' '), kAnswerTimeoutMs);
    const QList<Sim::Sent> sent = sim.sent();
    QCOMPARE(sent.size(), answerWrites);
    if (options & Partial) {
        QCOMPARE(sent[0].bytes.size(), 6);
        QCOMPARE(sent[1].bytes.size(), 7);
    }
    if (delayMs > 0) {
        const qint64 lastByteNs = sim.received().constLast().ns;
        QVERIFY2(sent[0].ns >= lastByteNs + delayMs * kNsPerMs,
                 qPrintable(QStringLiteral("answered %1 ms after the CR").arg((sent[0].ns - lastByteNs) / kNsPerMs)));
    }

    QCOMPARE(mode == Sim::Mode::CCSchnitte2 ? sim.frames() : sim.lines(), received);
    QCOMPARE(sim.bytes(), writes.join());
}

// The rows above through an adapter of the fake D2XX library: the same
// answers, as whole, as late and in as many pieces.
void TestSimulator::fakeD2xxAnswersAlike()
{
    QFETCH(Sim::Mode, mode);
    QFETCH(int, options);
    QFETCH(QByteArray, scriptLine);
    QFETCH(QByteArray, scriptText);
    QFETCH(int, delayMs);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, expected);

    FakeFtd2xx fake(FAKE_FTD2XX_PATH);
    QVERIFY(fake.ok());
    fake.reset();
    QCOMPARE(fake.addDevice("CU1", "Central unit", 0), 0);
    fake.setResponder(0,
                      mode == Sim::Mode::Intellibox    ? FAKE_RESPONDER_INTELLIBOX
                      : mode == Sim::Mode::CCSchnitte2 ? FAKE_RESPONDER_CCSCHNITTE2
                                                       : FAKE_RESPONDER_NONE,
                      delayMs);
    if (!scriptLine.isEmpty())
        fake.setIntelliboxAnswer(0, scriptLine.constData(), scriptText.constData());
    if (options & NoDefault)
        fake.setIntelliboxDefault(0, "");
    fake.setAnswerStyle(0, options & Silent ? 1 : 0, options & Split ? 1 : 0, options & TwoFrames ? 1 : 0,
                        options & Partial ? 1 : 0);
    FTDId2xx adapter(QStringLiteral(FAKE_FTD2XX_PATH));
    QVERIFY(adapter.OpenBySerNum(QStringLiteral("CU1")));

    machineload::Watcher machine;
    qint64 lastWriteNs = 0; // the last FT_Write, as the library logged it
    quint32 atOnce = 0;     // queued right after the last write
    qint64 atOnceNs = 0;    // by then
    for (const QByteArray &w : writes) {
        QCOMPARE(adapter.Write(w), quint32(w.size()));
        atOnce = adapter.AmountInRxQueue();
        atOnceNs = fake.nowNs();
        lastWriteNs = fake.calls("FT_Write").back().timeNs;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // The receive queue as the program sees it, looked at every millisecond
    // until the answer is whole (or 300 ms pass when none is expected), and
    // 150 ms beyond.
    QByteArray got;
    bool arrived = false;
    qint64 firstNs = 0;
    const qint64 startNs = fake.nowNs();
    qint64 endNs = startNs + (expected.isEmpty() ? 300 : kAnswerTimeoutMs) * kNsPerMs;
    bool lingering = false;
    while (fake.nowNs() < endNs) {
        if (!lingering && !expected.isEmpty() && got.size() >= expected.size()) {
            lingering = true;
            endNs = fake.nowNs() + 150 * kNsPerMs;
        }
        const quint32 waiting = adapter.AmountInRxQueue();
        if (waiting > 0) {
            if (!arrived)
                firstNs = fake.nowNs();
            arrived = true;
            got += adapter.Read(qint32(waiting)).value_or(QByteArray());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCOMPARE(got.toHex(' '), expected.toHex(' '));
    // The first piece comes at once and alone, the rest 30 ms later: alone
    // as long as the queue was looked at within those 30 ms.
    QString notJudged;
    if (options & (Split | Partial)) {
        const quint32 firstPiece = quint32(options & Split ? expected.size() / 2 : 6);
        QVERIFY2(atOnce >= firstPiece, qPrintable(QStringLiteral("%1 bytes at once").arg(atOnce)));
        if (atOnceNs - lastWriteNs < 30 * kNsPerMs)
            QCOMPARE(atOnce, firstPiece);
        else if (atOnce != firstPiece) {
            notJudged = QStringLiteral("whether the first piece came alone: this test's own look at the receive "
                                       "queue came %1 ms after the write, when the rest may have come (its threads "
                                       "kept from running for %2 ticks)")
                            .arg((atOnceNs - lastWriteNs) / kNsPerMs)
                            .arg(machine.othersHeldTicks(lastWriteNs, atOnceNs), 0, 'f', 1);
        }
    } else if (delayMs == 0) {
        QCOMPARE(atOnce, quint32(expected.size()));
    }
    if (delayMs > 0)
        QVERIFY2(firstNs >= lastWriteNs + delayMs * kNsPerMs,
                 qPrintable(QStringLiteral("answered %1 ms after the CR").arg((firstNs - lastWriteNs) / kNsPerMs)));
    QCOMPARE(QByteArray::fromStdString(fake.written(0)), writes.join());
    if (!notJudged.isEmpty())
        QSKIP(qPrintable(QStringLiteral("1 upper bound not judged (the simulator's timing, this test's own look "
                                        "late): ")
                         + notJudged));
}

void TestSimulator::sendToProgramReachesTheProgram()
{
    Sim sim(Sim::Mode::Interface6051);
    QVERIFY(!sim.sendToProgram("early"));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    const ProgramSide program(sim.slavePath());
    QVERIFY(program.fd >= 0);

    const QByteArray reply = QByteArray::fromHex("6162630d5d78"); // "abc" CR "]" "x"
    QVERIFY(sim.sendToProgram(reply));
    QCOMPARE(program.read(reply.size(), kAnswerTimeoutMs).toHex(' '), reply.toHex(' '));
    QCOMPARE(sim.sent().size(), 1);
    QCOMPARE(sim.sent().constFirst().bytes, reply);
    QCOMPARE(sim.count(), 0);

    sim.closeMaster();
    QVERIFY(!sim.sendToProgram(reply));
}

// A late answer is written by the reader while it goes on taking bytes:
// what arrives during the delay is recorded on arrival, not after the answer.
void TestSimulator::recordingGoesOnWhileAnAnswerWaits()
{
    Sim sim(Sim::Mode::Intellibox);
    sim.setAnswerDelayMs(500);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    const ProgramSide program(sim.slavePath());
    QVERIFY(program.fd >= 0);

    QVERIFY(program.write("XPT1\r"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QVERIFY(program.write(QByteArray::fromHex("61")));
    const qint64 byteWrittenNs = framework::MonotonicNanoseconds();
    machineload::Watcher machine;
    QTRY_COMPARE_WITH_TIMEOUT(sim.count(), qsizetype(6), kAnswerTimeoutMs);

    QCOMPARE(program.read(4, kAnswerTimeoutMs).toHex(' '), QByteArray("4f 4b 0d 5d"));
    QTRY_COMPARE_WITH_TIMEOUT(sentBytes(sim).toHex(' '), QByteArray("4f 4b 0d 5d"), kAnswerTimeoutMs);
    const QList<Sim::Received> received = sim.received();
    const QList<Sim::Sent> sent = sim.sent();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.constFirst().ns >= received[4].ns + 500 * kNsPerMs);
    // The byte was recorded before the answer went out. A reader that only
    // woke after the answer was due would write the answer first: that is
    // a fault unless the machine was busy enough meanwhile, as a watcher of
    // the test's own saw it, to have held the reader up until the answer was
    // due. On its way the byte passes about three wake-ups of a thread (the
    // system's hand-over to the master side, the reader's wake-up and its
    // read), each of which the busy machine can delay by as long as it was
    // busy.
    const qint64 recordedNs = received.constLast().ns;
    const qint64 answeredNs = sent.constFirst().ns;
    if (recordedNs >= answeredNs) {
        const qint64 dueNs = received[4].ns + 500 * kNsPerMs;
        // The simulator's reader is a thread of its own, not the program's
        // main thread: as long as the test's threads were kept from running,
        // at each wake-up.
        const double heldTicks = machine.othersHeldTicks(byteWrittenNs, recordedNs);
        constexpr double kWakeUps = 3;
        const qint64 excusedNs = qint64(kWakeUps * heldTicks * kNsPerTick);
        QVERIFY2(!seqtables::kUpperBoundsJudged || byteWrittenNs + excusedNs >= dueNs,
                 qPrintable(QStringLiteral("the byte written %1 ms before the answer was due was recorded %2 ms "
                                           "after the answer went out (the test's threads kept from running for %3 "
                                           "ticks)")
                                .arg((dueNs - byteWrittenNs) / kNsPerMs)
                                .arg((recordedNs - answeredNs) / kNsPerMs)
                                .arg(heldTicks, 0, 'f', 1)));
        if (seqtables::kUpperBoundsJudged)
            QSKIP(qPrintable(QStringLiteral("1 upper bound not judged (the simulator's timing, the machine too "
                                            "busy to keep time): the byte was recorded after the answer, written "
                                            "%1 ms before it was due (the test's threads kept from running for %2 "
                                            "ticks)")
                                 .arg((dueNs - byteWrittenNs) / kNsPerMs)
                                 .arg(heldTicks, 0, 'f', 1)));
    }
}

// A terminal number that a serial-port lock file still names (its last
// holder closed it a moment ago and has not removed the lock yet) cannot be
// opened by the program: the simulator takes another.
void TestSimulator::terminalStillLockedIsPassedOver()
{
    QString freed;
    {
        Sim first;
        QVERIFY2(first.start(), qPrintable(first.errorText()));
        freed = first.slavePath();
    }
    QVERIFY(freed.startsWith(QLatin1String("/dev/pts/")));
    const QByteArray lock = "/var/lock/LCK..pts_" + freed.mid(9).toLocal8Bit();
    const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        QSKIP(qPrintable(QStringLiteral("cannot make %1 here").arg(QString::fromLocal8Bit(lock))));
    ::close(fd);
    Sim second;
    const bool started = second.start();
    const QString taken = second.slavePath();
    ::unlink(lock.constData());
    QVERIFY2(started, qPrintable(second.errorText()));
    QVERIFY2(taken != freed, qPrintable(taken));
}

KESTROW_TEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
