#include "KestrowTest.h"
#include "engine/Host.h"
#include "engine/Link.h"
#include "engine/Sequence.h"
#include "engine/Sequence6021.h"
#include "engine/Waits.h"
#include "engine/Writers.h"
#include "framework/Ticks.h"

#include <QTest>
#include <numeric>

namespace {
// A line that records what is done to it and fails where told.
class FakeLink : public engine::Link
{
public:
    bool open = true;
    bool reportsCts = false;
    bool cts = true;
    bool ctsFlow = true;
    int failWriteAt = -1; // index of the write that fails
    int ctsReads = 0;
    QByteArray written;
    QList<qint64> writtenAt;
    QStringList calls;

    bool isOpen() const override { return open; }
    bool write(const QByteArray &bytes) override
    {
        if (failWriteAt == written.size()) {
            calls << QStringLiteral("write failed");
            return false;
        }
        written += bytes;
        writtenAt << framework::MonotonicNanoseconds();
        calls << QStringLiteral("write %1").arg(quint8(bytes.at(0)));
        return true;
    }
    bool drain() override { return true; }
    bool canReportClearToSend() const override { return reportsCts; }
    bool clearToSend() override
    {
        ++ctsReads;
        return cts;
    }
    bool ctsFlowControl() const override { return ctsFlow; }
    bool setCtsFlowControl(bool on) override
    {
        ctsFlow = on;
        calls << QStringLiteral("cts %1").arg(on);
        return true;
    }
    bool setBreak(bool) override { return true; }
    QByteArray readAll() override { return {}; }
    QString errorText() const override { return QStringLiteral("The port failed."); }
};

class FakeHost : public engine::Host
{
public:
    bool answer = true;
    QList<int> steps;
    QStringList questions;
    QList<bool> modes;
    QString failure;
    void DisplayInfoText(qint32 step) override { steps << step; }
    bool AskToContinue(const QString &q) override
    {
        questions << q;
        return answer;
    }
    void ShowProgrammingMode(bool on) override { modes << on; }
    void ShowFailure(const QString &text) override { failure = text; }
};

QByteArray expected6021(int regV, int value)
{
    const int bytes[] = {97, 97, 0, 80, 15, 80, 96, 0, 80, 0, regV, 15, regV, 0, regV, 15, value, 0, value, 97, 96};
    QByteArray out;
    for (int b : bytes)
        out += char(b);
    return out;
}
} // namespace

class TestSequence : public QObject
{
    Q_OBJECT
private slots:
    void bytesAndWaitsOf6021();
    void fullRun();
    void cancelSendsNothing();
    void failureEndsTheRunAndRestoresCts();
    void ctsPacing();
    void textLine();
    void rangeOf6021_data();
    void rangeOf6021();
};

void TestSequence::bytesAndWaitsOf6021()
{
    const engine::Sequence steps = engine::Sequence6021(5, 80, QStringLiteral("reset?"));
    QByteArray bytes;
    int total = 0;
    for (const engine::Step &s : steps) {
        if (s.kind == engine::Step::Kind::Byte)
            bytes += char(s.value);
        else if (s.kind == engine::Step::Kind::Wait)
            total += s.value;
    }
    // Ticks waited before each byte after the first.
    const QList<int> gaps = kestrowtest::waitsBetweenBytes(steps);
    QCOMPARE(bytes, expected6021(5, 80));
    // From the confirmation to the end the waits add up to 580 ticks, 570 of
    // them between the first byte and the last.
    QCOMPARE(total, 580);
    QCOMPARE(std::accumulate(gaps.begin(), gaps.end(), 0), 570);
    QCOMPARE(gaps.first(), 10);
    QCOMPARE(gaps.at(1), 60);
}

void TestSequence::fullRun()
{
    FakeLink link;
    FakeHost host;
    QVERIFY(engine::RunProgramming(link, engine::Sequence6021(5, 80, QStringLiteral("reset?")), host));
    QCOMPARE(link.written, expected6021(5, 80));
    QCOMPARE(host.steps, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(host.questions, QStringList{QStringLiteral("reset?")});
    QCOMPARE(host.modes, QList<bool>({true, false}));
    QVERIFY(host.failure.isEmpty());
    // CTS off around the turn and go bytes, and around the final go.
    QCOMPARE(link.calls.indexOf(QStringLiteral("cts 0")), 2);
    QVERIFY(link.ctsFlow);
}

void TestSequence::cancelSendsNothing()
{
    FakeLink link;
    FakeHost host;
    host.answer = false;
    QVERIFY(!engine::RunProgramming(link, engine::Sequence6021(5, 80, QStringLiteral("reset?")), host));
    QVERIFY(link.written.isEmpty());
    QCOMPARE(host.steps, QList<int>({0}));
    QCOMPARE(host.modes, QList<bool>({true, false}));
    QVERIFY(host.failure.isEmpty());
}

void TestSequence::failureEndsTheRunAndRestoresCts()
{
    FakeLink link;
    FakeHost host;
    link.failWriteAt = 4; // a byte of the turn command, sent with CTS off
    QVERIFY(!engine::RunProgramming(link, engine::Sequence6021(5, 80, QStringLiteral("reset?")), host));
    QCOMPARE(link.written, expected6021(5, 80).left(4));
    QVERIFY(link.ctsFlow);
    QCOMPARE(link.calls.last(), QStringLiteral("cts 1"));
    QCOMPARE(host.modes, QList<bool>({true, false}));
    QVERIFY(host.failure.contains(QStringLiteral("The port failed.")));
    QVERIFY(host.failure.contains(QStringLiteral("Nothing more was sent.")));
    // The step of the failed byte was the last one shown.
    QCOMPARE(host.steps.last(), 2);
}

void TestSequence::ctsPacing()
{
    FakeLink link;
    link.reportsCts = true;
    QString error;

    // CTS high: written at once, without an idle pass.
    QVERIFY(engine::WriteByte(link, 97, &error));
    QCOMPARE(link.ctsReads, 2);

    // Flow control off: written whatever the line says.
    link.cts = false;
    link.ctsFlow = false;
    link.ctsReads = 0;
    QVERIFY(engine::WriteByte(link, 96, &error));
    QCOMPARE(link.ctsReads, 0);

    // Flow control on and CTS low for good: given up after the pass limit.
    link.ctsFlow = true;
    link.ctsReads = 0;
    QVERIFY(!engine::PaceByCts(link, true, &error));
    QCOMPARE(link.ctsReads, engine::kCtsPassLimit + 2);
    QVERIFY(!error.isEmpty());

    // A line that cannot report CTS is written unpaced.
    link.reportsCts = false;
    QVERIFY(engine::WriteByte(link, 1, &error));
    QCOMPARE(link.written.right(1), QByteArray(1, char(1)));

    // A closed line fails at once.
    link.open = false;
    QVERIFY(!engine::WriteByte(link, 1, &error));
}

void TestSequence::textLine()
{
    FakeLink link;
    QString error;
    QVERIFY(engine::WriteASCIIline(link, "XPT1", &error));
    QCOMPARE(link.written, QByteArray("XPT1\r"));
    // At least a tick between the bytes.
    for (int i = 1; i < link.writtenAt.size(); ++i)
        QVERIFY(link.writtenAt[i] - link.writtenAt[i - 1] >= 1000000000LL / 60);
    // An empty line is the carriage return alone.
    link.written.clear();
    QVERIFY(engine::WriteASCIIline(link, QByteArray(), &error));
    QCOMPARE(link.written, QByteArray("\r"));
    // A failed byte ends the line there.
    link.written.clear();
    link.failWriteAt = 2;
    QVERIFY(!engine::WriteASCIIline(link, "XPT1", &error));
    QCOMPARE(link.written, QByteArray("XP"));
}

void TestSequence::rangeOf6021_data()
{
    QTest::addColumn<int>("regV");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("lowest") << 1 << 0 << true;
    QTest::newRow("highest") << 255 << 255 << true;
    QTest::newRow("register 0") << 0 << 5 << false;
    QTest::newRow("register 256") << 256 << 5 << false;
    QTest::newRow("register 300") << 300 << 5 << false;
    QTest::newRow("value 256") << 5 << 256 << false;
    QTest::newRow("value -1") << 5 << -1 << false;
}

void TestSequence::rangeOf6021()
{
    QFETCH(int, regV);
    QFETCH(int, value);
    QFETCH(bool, ok);
    QCOMPARE(engine::InRange6021(regV, value), ok);
}

QTEST_GUILESS_MAIN(TestSequence)
#include "tst_sequence.moc"
