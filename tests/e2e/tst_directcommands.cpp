#include "CentralUnitSimulator.h"
#include "KestrowTest.h"

#include "links/SerialPorts.h"
#include "links/Serial1.h"
#include "links/SystemLinks.h"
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

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include "TestMain.h"

using Mode = CentralUnitSimulator::Mode;

namespace {

// The longest the test waits for bytes or a reply to arrive, with room for
// a busy machine.
constexpr int kArrivalTimeoutMs = 10000;

// The frame of the Stop button, sent after a command so that its bytes come
// after anything that command sent.
const QByteArray kStopFrame = QByteArray::fromHex("00000300050000000000000000");

// The window's serial link, with a look at what the program reads from the
// line.
class WatchedSerial : public engine::Serial1
{
public:
    using engine::Serial1::Serial1;
    // Runs as the program is about to read.
    std::function<void()> beforeRead;
    // Gets the bytes of each read, before the program handles them.
    std::function<void(const QByteArray &)> onRead;

    QByteArray readAll() override
    {
        if (beforeRead)
            beforeRead();
        const QByteArray bytes = engine::Serial1::readAll();
        if (onRead && !bytes.isEmpty())
            onRead(bytes);
        return bytes;
    }
};

// Sends writes to the program one after the other: the first at once, each
// later one as soon as the program has read all before it, from within that
// read. So the program reads them one by one, and no event runs between its
// read and the next write: the quiet interval after which an incomplete
// reply is shown cannot pass in between, however busy the machine.
class WritesAfterReads
{
public:
    WritesAfterReads(CentralUnitSimulator &sim, WatchedSerial &line, const QList<QByteArray> &writes)
        : m_sim(sim)
        , m_line(line)
        , m_writes(writes)
    {
        m_line.onRead = [this](const QByteArray &bytes) {
            m_read += bytes.size();
            if (m_next < m_writes.size() && m_read >= m_due)
                sendNext();
        };
        sendNext();
    }
    ~WritesAfterReads() { m_line.onRead = {}; }
    WritesAfterReads(const WritesAfterReads &) = delete;
    WritesAfterReads &operator=(const WritesAfterReads &) = delete;

    // Every write so far went out whole.
    bool ok() const { return m_ok; }
    // Milliseconds since the last write went out.
    qint64 sinceLastWrite() const { return m_sinceLast.elapsed(); }

private:
    void sendNext()
    {
        m_due += m_writes[m_next].size();
        m_ok = m_sim.sendToProgram(m_writes[m_next++]) && m_ok;
        m_sinceLast.start();
    }

    CentralUnitSimulator &m_sim;
    WatchedSerial &m_line;
    const QList<QByteArray> m_writes;
    qsizetype m_next = 0;
    qsizetype m_read = 0;
    qsizetype m_due = 0;
    bool m_ok = true;
    QElapsedTimer m_sinceLast;
};

// Opens the program's end of the simulator's pseudo-terminal for the test
// itself (never another port).
int openProgramEnd(const QString &slavePath)
{
    return ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// How many bytes wait to be read at the program's end of the line; -1 when
// it cannot be looked at.
int waitingAtProgramEnd(const QString &slavePath)
{
    const int fd = openProgramEnd(slavePath);
    int waiting = -1;
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &waiting) != 0)
        waiting = -1;
    if (fd >= 0)
        ::close(fd);
    return waiting;
}

// Writes one zero byte into the line at the program's end, as the program
// would: the line keeps order, so once the simulator has it, everything the
// program wrote before it has arrived too.
bool markTheLine(const QString &slavePath)
{
    const int fd = openProgramEnd(slavePath);
    const bool written = fd >= 0 && ::write(fd, "\0", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return written;
}

} // namespace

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

// Every text a label shows while the test waits: looked at every 2 ms, as
// the program is about to read from the line (so a text shown for one read
// is seen before the next read replaces it), and whenever the test calls
// sample().
class TextWatch
{
public:
    TextWatch(QLabel *label, WatchedSerial *line)
        : m_label(label)
        , m_line(line)
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start();
        m_line->beforeRead = [this] { sample(); };
    }
    ~TextWatch() { m_line->beforeRead = {}; }
    TextWatch(const TextWatch &) = delete;
    TextWatch &operator=(const TextWatch &) = delete;
    void sample()
    {
        const QString text = m_label->text();
        if (!text.isEmpty() && (m_seen.isEmpty() || m_seen.last() != text))
            m_seen << text;
    }
    QStringList seen() const { return m_seen; }

private:
    QLabel *m_label;
    WatchedSerial *m_line;
    QTimer m_timer;
    QStringList m_seen;
};

void TestDirectCommands::initTestCase()
{
    // No system port is ever listed; each test brings its own.
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    // The system's links, the serial one watched.
    WindowMFX::SetLinkMaker([](QObject *owner) {
        engine::Links links = engine::MakeSystemLinks(App::instance()->gFTDId2xxDriver, owner);
        for (engine::LinkOfKind &l : links) {
            if (l.kind == engine::PortRef::Kind::Serial) {
                delete dynamic_cast<QObject *>(l.link);
                auto *serial = new WatchedSerial(owner);
                serial->setObjectName(QStringLiteral("Serial1"));
                l.link = serial;
            }
        }
        return links;
    });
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
    WindowMFX::SetLinkMaker({});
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

    // Each command's bytes come before the next command's, so nothing more
    // went out with a command once the next one has arrived right after it;
    // Stop once more ends the row for the Go.
    const struct {
        int button;
        QByteArray bytes;
        QString message;
    } commands[] = {{0, stop, QStringLiteral("Sending STOP command...")},
                    {1, go, QStringLiteral("Sending GO command...")},
                    {0, stop, QStringLiteral("Sending STOP command...")}};
    QByteArray sent;
    QList<QByteArray> frames;
    for (const auto &c : commands) {
        w->ui.BevelButtonStopGo[c.button]->click();
        QCOMPARE(w->ui.StaticTextMessage->text(), c.message);
        sent += c.bytes;
        frames << c.bytes;
        QVERIFY(m_sim->waitForBytes(int(sent.size()), kArrivalTimeoutMs));
        QCOMPARE(m_sim->bytes().toHex(' '), sent.toHex(' '));
        if (mode == Mode::CCSchnitte2)
            QCOMPARE(m_sim->frames(), frames);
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

    // Each click's frame comes before the next one's, so nothing more went
    // out with a click once the next frame has arrived right after it; Stop
    // ends the row.
    const bool states[3] = {true, false, true};
    QByteArray sent;
    for (int i = 0; i < 3; ++i) {
        f0->click();
        QCOMPARE(f0->isChecked(), states[i]);
        if (frames.isEmpty()) {
            QCOMPARE(kestrowtest::beeps(), i + 1);
            QCOMPARE(w->ui.StaticTextMessage->text(), before);
            continue;
        }
        QCOMPARE(w->ui.StaticTextMessage->text(),
                 states[i] ? QStringLiteral("Sending F0 'on' command...") : QStringLiteral("Sending F0 'off' command..."));
        sent += frames[i];
        QVERIFY(m_sim->waitForBytes(int(sent.size()), kArrivalTimeoutMs));
        QCOMPARE(m_sim->bytes().toHex(' '), sent.toHex(' '));
    }
    QCOMPARE(kestrowtest::beeps(), frames.isEmpty() ? 3 : 0);
    w->ui.BevelButtonStopGo[0]->click();
    sent += kStopFrame;
    QVERIFY(m_sim->waitForBytes(int(sent.size()), kArrivalTimeoutMs));
    QCOMPARE(m_sim->bytes().toHex(' '), sent.toHex(' '));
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
    // Each click's frame comes before the next one's, so nothing more went
    // out with a click once the next frame has arrived right after it; Stop
    // ends the test.
    QByteArray sent;
    for (const auto &c : clicks) {
        w->ui.StaticTextMessage->clear();
        w->ui.CheckBoxGFPProtocols[c.box]->click();
        QCOMPARE(w->ui.StaticTextMessage->text(),
                 QStringLiteral("Sending GFP-protocol selection to the CC-Schnitte-2..."));
        sent += c.frame;
        QVERIFY2(m_sim->waitForBytes(int(sent.size()), kArrivalTimeoutMs),
                 qPrintable(QStringLiteral("box %1").arg(c.box)));
        QCOMPARE(m_sim->bytes().toHex(' '), sent.toHex(' '));
    }
    w->ui.BevelButtonStopGo[0]->click();
    sent += kStopFrame;
    QVERIFY(m_sim->waitForBytes(int(sent.size()), kArrivalTimeoutMs));
    QCOMPARE(m_sim->bytes().toHex(' '), sent.toHex(' '));
    QCOMPARE(kestrowtest::beeps(), 0);
}

// --- replies -----------------------------------------------------------------

void TestDirectCommands::frameRepliesShowWholeFrames()
{
    WindowMFX *w = freshWindow(Mode::CCSchnitte2, 2);
    QVERIFY(w);
    QVERIFY(openPort(w));
    auto *line = dynamic_cast<WatchedSerial *>(w->Serial1());
    QVERIFY(line);
    QLabel *reply = w->ui.StaticTextReply;
    const QString stopReply = QStringLiteral("00010300 5 00000000 00000000");
    const QString goReply = QStringLiteral("00010300 5 00000000 01000000");
    // A reply sent after each case: once it is on show, whatever the case
    // made the window show has been shown before it.
    const QByteArray laterFrame = QByteArray::fromHex("00110300050000000001000000");
    const QString laterReply = QStringLiteral("00110300 5 00000000 01000000");

    // The simulator answers the Stop frame with its response bit set.
    w->ui.BevelButtonStopGo[0]->click();
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), stopReply, kArrivalTimeoutMs);

    // A reply frame in two writes, its first 6 bytes, then its last 7 once
    // the program has read those: never half a frame on show.
    const QByteArray goFrameReply = QByteArray::fromHex("00010300050000000001000000");
    reply->clear();
    {
        TextWatch watch(reply, line);
        const WritesAfterReads halves(*m_sim, *line, {goFrameReply.left(6), goFrameReply.mid(6)});
        QTRY_COMPARE_WITH_TIMEOUT(reply->text(), goReply, kArrivalTimeoutMs);
        QVERIFY(halves.ok());
        watch.sample();
        QVERIFY(m_sim->sendToProgram(laterFrame));
        QTRY_COMPARE_WITH_TIMEOUT(reply->text(), laterReply, kArrivalTimeoutMs);
        watch.sample();
        QCOMPARE(watch.seen(), (QStringList{goReply, laterReply}));
    }

    // Two reply frames in one write: one frame's text.
    m_sim->setTwoFramesInOneWrite(true);
    reply->clear();
    {
        TextWatch watch(reply, line);
        w->ui.BevelButtonStopGo[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(reply->text(), stopReply, kArrivalTimeoutMs);
        // The simulator records its write once it is done.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->sent().constLast().bytes.size(), 26, kArrivalTimeoutMs);
        watch.sample();
        QVERIFY(m_sim->sendToProgram(laterFrame));
        QTRY_COMPARE_WITH_TIMEOUT(reply->text(), laterReply, kArrivalTimeoutMs);
        watch.sample();
        QCOMPARE(watch.seen(), (QStringList{stopReply, laterReply}));
    }
    QCOMPARE(kestrowtest::beeps(), 0);
}

void TestDirectCommands::textReplies_data()
{
    // One entry for all rows: each takes well under a second.
    // Each sent once the program has read the one before.
    QTest::addColumn<QList<QByteArray>>("writes");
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
    auto *line = dynamic_cast<WatchedSerial *>(w->Serial1());
    QVERIFY(line);
    QLabel *reply = w->ui.StaticTextReply;
    QCOMPARE(reply->textFormat(), Qt::PlainText);
    reply->clear();

    TextWatch watch(reply, line);
    const WritesAfterReads sending(*m_sim, *line, writes);
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), shown, kArrivalTimeoutMs);
    const qint64 sinceLast = sending.sinceLastWrite();
    QVERIFY(sending.ok());
    // A text without its end mark waits for the 200 ms of quiet.
    if (afterQuiet)
        QVERIFY2(sinceLast >= 150, qPrintable(QString::number(sinceLast)));
    watch.sample();
    // Once a later reply is on show, whatever these writes made the window
    // show has been shown before it.
    QVERIFY(m_sim->sendToProgram("next\r]"));
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("next"), kArrivalTimeoutMs);
    watch.sample();
    QCOMPARE(watch.seen(), (QStringList{shown, QStringLiteral("next")}));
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
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("00110300 5 00000000 01000000"), kArrivalTimeoutMs);

    kestrowtest::pickRow(unit, 1);
    QVERIFY(m_sim->sendToProgram("abc\r]"));
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("abc"), kArrivalTimeoutMs);

    kestrowtest::pickRow(unit, 2);
    QVERIFY(m_sim->sendToProgram(QByteArray::fromHex("001103000800" "00C003001D0601")));
    QTRY_COMPARE_WITH_TIMEOUT(reply->text(), QStringLiteral("00110300 8 0000C003 001D0601"), kArrivalTimeoutMs);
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
    // The bytes wait at the program's end of the line, not shown while the
    // port is not open.
    QTRY_COMPARE_WITH_TIMEOUT(waitingAtProgramEnd(m_sim->slavePath()), int(arrived.size()), kArrivalTimeoutMs);
    QCOMPARE(w->ui.StaticTextReply->text(), QString());
    QVERIFY(openPort(w));
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), shown, kArrivalTimeoutMs);
    // Then the line starts clean.
    QVERIFY(m_sim->sendToProgram("next\r]"));
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), QStringLiteral("next"), kArrivalTimeoutMs);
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
        QTRY_VERIFY_WITH_TIMEOUT(!w->ui.BevelButtonStopGo[0]->isEnabled(), kArrivalTimeoutMs);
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
    if (peerGone) {
        // The simulator closed its end and reads no more: nothing can arrive.
        QCOMPARE(m_sim->count(), received);
    } else {
        // A byte of the test's own, written at the program's end after the
        // command: once it has arrived, anything the command wrote has too.
        QVERIFY(markTheLine(m_sim->slavePath()));
        QVERIFY(m_sim->waitForBytes(int(received) + 1, kArrivalTimeoutMs));
        QCOMPARE(m_sim->bytes().mid(received).toHex(' '), QByteArray("00"));
    }
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
}

KESTROW_TEST_MAIN(TestDirectCommands)
#include "tst_directcommands.moc"
