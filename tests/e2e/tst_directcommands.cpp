#include "CentralUnitSimulator.h"
#include "KestrowTest.h"

#include "links/SerialPorts.h"
#include "links/Serial1.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using Mode = CentralUnitSimulator::Mode;

// Stop, Go, F0 and the track-protocol boxes, and what the central unit sends
// back, through the real main window and the real serial port to a simulated
// central unit on the other end of a pseudo-terminal.
class TestDirectCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void stopAndGo_data();
    void stopAndGo();
    void f0TogglesAndSends_data();
    void f0TogglesAndSends();
    void protocolBoxesSendTheWholeSelection();
    void frameRepliesShowWholeFrames();
    void textReplies_data();
    void textReplies();
    void replyFormFollowsCentralUnit();
    void openingShowsWhatHadArrived_data();
    void openingShowsWhatHadArrived();
    void refusedWithoutUsableLink_data();
    void refusedWithoutUsableLink();

private:
    // A new simulator in this mode as the only port, a new main window on
    // it with this central unit chosen and the port row picked (not opened).
    WindowMFX *freshWindow(Mode mode, int unitRow);
    // Opens the port with the port-check button, without the break; true
    // when it says the port works and the track buttons came on.
    bool openPort(WindowMFX *w);
    void retire();

    std::unique_ptr<CentralUnitSimulator> m_sim;
};

// Every text a label shows while the test waits, sampled every 2 ms.
class TextWatch
{
public:
    explicit TextWatch(QLabel *label)
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this, label] {
            const QString text = label->text();
            if (!text.isEmpty() && (m_seen.isEmpty() || m_seen.last() != text))
                m_seen << text;
        });
        m_timer.start();
    }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
};

void TestDirectCommands::initTestCase()
{
    // No system port is ever listed; each test brings its own.
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    kestrowtest::startProgram(0);
    CentralUnitSimulator probe;
    QVERIFY2(probe.start(), qPrintable(probe.errorText()));
}

void TestDirectCommands::init()
{
    App::instance()->gLanguage = 0;
    kestrowtest::resetRecords();
}

void TestDirectCommands::cleanupTestCase()
{
    retire();
}

void TestDirectCommands::retire()
{
    if (WindowMFX *w = WindowMFX::existing()) {
        w->Serial1()->close();
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_sim.reset();
}

WindowMFX *TestDirectCommands::freshWindow(Mode mode, int unitRow)
{
    retire();
    m_sim = std::make_unique<CentralUnitSimulator>(mode);
    if (!m_sim->start())
        return nullptr;
    const QString slave = m_sim->slavePath();
    engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
    WindowMFX *w = WindowMFX::instance();
    QComboBox *unit = w->ui.PopupMenuDevice;
    kestrowtest::pickRow(unit, unitRow);
    QComboBox *ports = w->ui.PopupMenuPort;
    if (ports->itemText(2) != QStringLiteral("cusim"))
        return nullptr;
    kestrowtest::pickRow(ports, 2);
    w->ui.CheckBoxDoBreak->setChecked(false);
    kestrowtest::resetRecords();
    return w;
}

bool TestDirectCommands::openPort(WindowMFX *w)
{
    w->ui.PushButtonResetPort->click();
    const QString message = w->ui.StaticTextMessage->text();
    if (message != QStringLiteral("Port is working.")) {
        qWarning("port check: %s %s", qPrintable(message), qPrintable(kestrowtest::messageBoxes().join(u'/')));
        return false;
    }
    return w->ui.BevelButtonStopGo[0]->isEnabled() && w->ui.BevelButtonStopGo[1]->isEnabled();
}

// --- Stop and Go ---------------------------------------------------------

void TestDirectCommands::stopAndGo_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("unitRow");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<QByteArray>("go");
    QTest::newRow("6021") << Mode::Interface6051 << 0 << QByteArray::fromHex("61") << QByteArray::fromHex("60");
    QTest::newRow("Intellibox") << Mode::Intellibox << 1 << QByteArray::fromHex("61") << QByteArray::fromHex("60");
    QTest::newRow("CC-Schnitte-2") << Mode::CCSchnitte2 << 2 << QByteArray::fromHex("00000300050000000000000000")
                                   << QByteArray::fromHex("00000300050000000001000000");
}

void TestDirectCommands::stopAndGo()
{
    QFETCH(Mode, mode);
    QFETCH(int, unitRow);
    QFETCH(QByteArray, stop);
    QFETCH(QByteArray, go);
    WindowMFX *w = freshWindow(mode, unitRow);
    QVERIFY(w);
    QVERIFY(openPort(w));
    QCOMPARE(m_sim->count(), 0);

    const struct {
        int button;
        QByteArray bytes;
        QString message;
    } commands[] = {{0, stop, QStringLiteral("Sending STOP command...")},
                    {1, go, QStringLiteral("Sending GO command...")}};
    for (const auto &c : commands) {
        m_sim->clear();
        w->ui.BevelButtonStopGo[c.button]->click();
        QCOMPARE(w->ui.StaticTextMessage->text(), c.message);
        QVERIFY(m_sim->waitForBytes(int(c.bytes.size()), 2000));
        QTest::qWait(100);
        QCOMPARE(m_sim->bytes().toHex(' '), c.bytes.toHex(' '));
        if (mode == Mode::CCSchnitte2)
            QCOMPARE(m_sim->frames(), QList<QByteArray>{c.bytes});
    }
    QCOMPARE(kestrowtest::beeps(), 0);
    QVERIFY(!w->WeAreInProgrammingMode);
}

// --- F0 --------------------------------------------------------------------

void TestDirectCommands::f0TogglesAndSends_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<QString>("address");
    // The frames of the three clicks (on, off, on); none when refused.
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::newRow("MM2 address 80") << false << QStringLiteral("80")
                                    << QList<QByteArray>{QByteArray::fromHex("000C0300060000005000010000"),
                                                         QByteArray::fromHex("000C0300060000005000000000"),
                                                         QByteArray::fromHex("000C0300060000005000010000")};
    QTest::newRow("DCC address 3 is loc id C003")
        << true << QStringLiteral("3")
        << QList<QByteArray>{QByteArray::fromHex("000C0300060000C00300010000"),
                             QByteArray::fromHex("000C0300060000C00300000000"),
                             QByteArray::fromHex("000C0300060000C00300010000")};
    QTest::newRow("address 0 refused") << false << QStringLiteral("0") << QList<QByteArray>{};
}

void TestDirectCommands::f0TogglesAndSends()
{
    QFETCH(bool, dcc);
    QFETCH(QString, address);
    QFETCH(QList<QByteArray>, frames);
    WindowMFX *w = freshWindow(Mode::CCSchnitte2, 2);
    QVERIFY(w);
    QVERIFY(openPort(w));
    QToolButton *f0 = w->ui.BevelButtonStopGo[2];
    QVERIFY(!f0->isHidden());
    QVERIFY(f0->isEnabled());
    QVERIFY(!f0->isChecked());
    if (dcc)
        w->ui.RadioButtonFXorMFX[3]->click();
    QCOMPARE(w->ui.RadioButtonFXorMFX[3]->isChecked(), dcc);
    w->ui.EditFieldMM2Addr->setText(address);
    const QString before = w->ui.StaticTextMessage->text();

    const bool states[3] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        m_sim->clear();
        f0->click();
        QCOMPARE(f0->isChecked(), states[i]);
        if (frames.isEmpty()) {
            QCOMPARE(kestrowtest::beeps(), i + 1);
            QCOMPARE(w->ui.StaticTextMessage->text(), before);
            continue;
        }
        QCOMPARE(w->ui.StaticTextMessage->text(),
                 states[i] ? QStringLiteral("Sending F0 'on' command...") : QStringLiteral("Sending F0 'off' command..."));
        QVERIFY(m_sim->waitForBytes(13, 2000));
        QTest::qWait(50);
        QCOMPARE(m_sim->bytes().toHex(' '), frames[i].toHex(' '));
    }
    if (frames.isEmpty()) {
        QTest::qWait(100);
        QCOMPARE(m_sim->count(), 0);
    } else {
        QCOMPARE(kestrowtest::beeps(), 0);
    }
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), address);
}

// --- track protocols ---------------------------------------------------------

void TestDirectCommands::protocolBoxesSendTheWholeSelection()
{
    WindowMFX *w = freshWindow(Mode::CCSchnitte2, 2);
    QVERIFY(w);
    QVERIFY(openPort(w));
    QVERIFY(!w->ui.GroupBoxCCSchnitteGFP->isHidden());
    QVERIFY(w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    for (QCheckBox *box : w->ui.CheckBoxGFPProtocols)
        QVERIFY(box->isChecked());

    // Box clicked, and the frame with the mask of all three boxes after it
    // (MM2 1, mfx 2, DCC 4).
    const struct {
        int box;
        QByteArray frame;
    } clicks[] = {
        {1, QByteArray::fromHex("00000300060000000008030000")}, // MM2 + mfx
        {0, QByteArray::fromHex("00000300060000000008020000")}, // mfx
        {2, QByteArray::fromHex("00000300060000000008000000")}, // none, still sent
        {1, QByteArray::fromHex("00000300060000000008040000")}, // DCC
    };
    for (const auto &c : clicks) {
        m_sim->clear();
        w->ui.StaticTextMessage->clear();
        w->ui.CheckBoxGFPProtocols[c.box]->click();
        QCOMPARE(w->ui.StaticTextMessage->text(),
                 QStringLiteral("Sending GFP-protocol selection to the CC-Schnitte-2..."));
        QVERIFY2(m_sim->waitForBytes(13, 2000), qPrintable(QStringLiteral("box %1").arg(c.box)));
        QTest::qWait(50);
        QCOMPARE(m_sim->bytes().toHex(' '), c.frame.toHex(' '));
    }
    QCOMPARE(kestrowtest::beeps(), 0);
}

// --- replies -----------------------------------------------------------------

void TestDirectCommands::frameRepliesShowWholeFrames()
{
    WindowMFX *w = freshWindow(Mode::CCSchnitte2, 2);
    QVERIFY(w);
    QVERIFY(openPort(w));
    QLabel *reply = w->ui.StaticTextReply;
    const QString stopReply = QStringLiteral("00010300 5 00000000 00000000");
    const QString goReply = QStringLiteral("00010300 5 00000000 01000000");

    // The simulator answers the Stop frame with its response bit set.
    w->ui.BevelButtonStopGo[0]->click();
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), stopReply, 2000);

    // Each reply frame in two writes: never half a frame on show.
    m_sim->setPartialFrames(true);
    reply->clear();
    {
        TextWatch watch(reply);
        w->ui.BevelButtonStopGo[1]->click();
        QTRY_COMPARE_WITH_TIMEOUT(reply->text(), goReply, 2000);
        QTest::qWait(300);
        QCOMPARE(watch.seen(), QStringList{goReply});
    }
    const QList<CentralUnitSimulator::Sent> split = m_sim->sent();
    QVERIFY(split.size() >= 2);
    QCOMPARE(split[split.size() - 2].bytes.size(), 6);
    QCOMPARE(split.last().bytes.size(), 7);

    // Two reply frames in one write: one frame's text.
    m_sim->setPartialFrames(false);
    m_sim->setTwoFramesInOneWrite(true);
    reply->clear();
    {
        TextWatch watch(reply);
        w->ui.BevelButtonStopGo[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(reply->text(), stopReply, 2000);
        QTest::qWait(300);
        QCOMPARE(watch.seen(), QStringList{stopReply});
    }
    QCOMPARE(m_sim->sent().last().bytes.size(), 26);
    QCOMPARE(kestrowtest::beeps(), 0);
}

void TestDirectCommands::textReplies_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<QList<QByteArray>>("writes"); // 50 ms apart
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("afterQuiet"); // no end mark: shown once the line is quiet
    QTest::newRow("end mark") << QList<QByteArray>{"SO 907 = 1\r]"} << QStringLiteral("SO 907 = 1") << false;
    QTest::newRow("markup stays text") << QList<QByteArray>{"<b>x</b>\r]"} << QStringLiteral("<b>x</b>") << false;
    QTest::newRow("split in two writes") << QList<QByteArray>{"SO 9", "07 = 1\r]"} << QStringLiteral("SO 907 = 1")
                                         << false;
    QTest::newRow("no end mark") << QList<QByteArray>{"abc"} << QStringLiteral("abc") << true;
    QTest::newRow("CR without bracket") << QList<QByteArray>{"a\rb"} << QStringLiteral("a\rb") << true;
}

void TestDirectCommands::textReplies()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QString, shown);
    QFETCH(bool, afterQuiet);
    WindowMFX *w = freshWindow(Mode::Intellibox, 1);
    QVERIFY(w);
    QVERIFY(openPort(w));
    QLabel *reply = w->ui.StaticTextReply;
    QCOMPARE(reply->textFormat(), Qt::PlainText);
    reply->clear();

    TextWatch watch(reply);
    for (qsizetype i = 0; i < writes.size(); ++i) {
        if (i > 0)
            QTest::qWait(50);
        QVERIFY(m_sim->sendToProgram(writes[i]));
    }
    QElapsedTimer sinceLast;
    sinceLast.start();
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), shown, 2000);
    // A text without its end mark waits for the 200 ms of quiet.
    if (afterQuiet)
        QVERIFY2(sinceLast.elapsed() >= 150, qPrintable(QString::number(sinceLast.elapsed())));
    QTest::qWait(300);
    QCOMPARE(watch.seen(), QStringList{shown});
    QCOMPARE(reply->textFormat(), Qt::PlainText);
    QCOMPARE(kestrowtest::beeps(), 0);
}

void TestDirectCommands::replyFormFollowsCentralUnit()
{
    WindowMFX *w = freshWindow(Mode::CCSchnitte2, 2);
    QVERIFY(w);
    QVERIFY(openPort(w));
    QLabel *reply = w->ui.StaticTextReply;
    QComboBox *unit = w->ui.PopupMenuDevice;

    QVERIFY(m_sim->sendToProgram(QByteArray::fromHex("00110300050000000001000000")));
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("00110300 5 00000000 01000000"), 2000);

    kestrowtest::pickRow(unit, 1);
    QVERIFY(m_sim->sendToProgram("abc\r]"));
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("abc"), 2000);

    kestrowtest::pickRow(unit, 2);
    QVERIFY(m_sim->sendToProgram(QByteArray::fromHex("001103000800" "00C003001D0601")));
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("00110300 8 0000C003 001D0601"), 2000);
}

void TestDirectCommands::openingShowsWhatHadArrived_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<QByteArray>("arrived");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole text") << QByteArray("hello\r]") << QStringLiteral("hello");
    QTest::newRow("text without end mark") << QByteArray("hello") << QStringLiteral("hello");
}

void TestDirectCommands::openingShowsWhatHadArrived()
{
    QFETCH(QByteArray, arrived);
    QFETCH(QString, shown);
    WindowMFX *w = freshWindow(Mode::Intellibox, 1);
    QVERIFY(w);
    QVERIFY(m_sim->sendToProgram(arrived));
    QTest::qWait(50);
    QCOMPARE(w->ui.StaticTextReply->text(), QString());
    QVERIFY(openPort(w));
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), shown, 2000);
    // Then the line starts clean.
    QVERIFY(m_sim->sendToProgram("next\r]"));
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), QStringLiteral("next"), 2000);
}

// --- refusals ----------------------------------------------------------------

void TestDirectCommands::refusedWithoutUsableLink_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("unitRow");
    QTest::addColumn<bool>("peerGone"); // opened, then the peer went away
    QTest::addColumn<int>("command");   // 0 Stop, 1 Go, 2 F0 on, 3 protocols
    QTest::newRow("never opened, 6021, Stop") << Mode::Interface6051 << 0 << false << 0;
    QTest::newRow("never opened, 6021, Go") << Mode::Interface6051 << 0 << false << 1;
    QTest::newRow("never opened, Intellibox, Stop") << Mode::Intellibox << 1 << false << 0;
    QTest::newRow("never opened, Intellibox, Go") << Mode::Intellibox << 1 << false << 1;
    QTest::newRow("never opened, CC-Schnitte-2, Stop") << Mode::CCSchnitte2 << 2 << false << 0;
    QTest::newRow("never opened, CC-Schnitte-2, Go") << Mode::CCSchnitte2 << 2 << false << 1;
    QTest::newRow("never opened, CC-Schnitte-2, F0") << Mode::CCSchnitte2 << 2 << false << 2;
    QTest::newRow("never opened, CC-Schnitte-2, protocols") << Mode::CCSchnitte2 << 2 << false << 3;
    QTest::newRow("peer gone, 6021, Stop") << Mode::Interface6051 << 0 << true << 0;
    QTest::newRow("peer gone, 6021, Go") << Mode::Interface6051 << 0 << true << 1;
    QTest::newRow("peer gone, Intellibox, Stop") << Mode::Intellibox << 1 << true << 0;
    QTest::newRow("peer gone, Intellibox, Go") << Mode::Intellibox << 1 << true << 1;
    QTest::newRow("peer gone, CC-Schnitte-2, Stop") << Mode::CCSchnitte2 << 2 << true << 0;
    QTest::newRow("peer gone, CC-Schnitte-2, Go") << Mode::CCSchnitte2 << 2 << true << 1;
    QTest::newRow("peer gone, CC-Schnitte-2, F0") << Mode::CCSchnitte2 << 2 << true << 2;
    QTest::newRow("peer gone, CC-Schnitte-2, protocols") << Mode::CCSchnitte2 << 2 << true << 3;
}

void TestDirectCommands::refusedWithoutUsableLink()
{
    QFETCH(Mode, mode);
    QFETCH(int, unitRow);
    QFETCH(bool, peerGone);
    QFETCH(int, command);
    WindowMFX *w = freshWindow(mode, unitRow);
    QVERIFY(w);
    if (peerGone) {
        QVERIFY(openPort(w));
        QVERIFY(w->ui.GroupBoxCCSchnitteGFP->isEnabled());
        m_sim->closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!w->ui.BevelButtonStopGo[0]->isEnabled(), 2000);
    }
    // The track buttons and the protocol boxes are off.
    for (QToolButton *b : w->ui.BevelButtonStopGo)
        QVERIFY(!b->isEnabled());
    QVERIFY(!w->ui.GroupBoxCCSchnitteGFP->isEnabled());

    const qsizetype received = m_sim->count();
    const QString message = w->ui.StaticTextMessage->text();
    kestrowtest::resetRecords();
    switch (command) {
    case 0: w->ActionNothalt(); break;
    case 1: w->ActionFreigabe(); break;
    case 2: w->ActionSendF0(true); break;
    case 3: w->ActionGFPProtocols(); break;
    }
    QCOMPARE(kestrowtest::beeps(), 1);
    QCOMPARE(w->ui.StaticTextMessage->text(), message);
    QTest::qWait(50);
    QCOMPARE(m_sim->count(), received);
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
}

QTEST_MAIN(TestDirectCommands)
#include "tst_directcommands.moc"
