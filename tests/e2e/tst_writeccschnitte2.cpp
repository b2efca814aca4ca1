// A register written through the real main window and the real serial port
// to a simulated CC-Schnitte-2 on the other end of a pseudo-terminal.
#include "CentralUnitSimulator.h"
#include "KestrowTest.h"
#include "MainThreadLateness.h"
#include "RecordingLink.h"
#include "SequenceTables.h"

#include "engine/LineBusy.h"
#include "links/Serial1.h"
#include "links/SerialPorts.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include "TestMain.h"

// Every test starts from a new simulator in CC-Schnitte-2 mode and a closed window, so the port,
// the results list and the recorded writes of one test never carry over into the next.
class TestWriteCCSchnitte2 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void writesDccRegister();
    void cancelSendsOnlyTheGoFrame();
    void addressesAndRefusals_data();
    void addressesAndRefusals();
    void portLostDuringTheQuestion();

private:
    WindowMFX *window();
    // The window's serial port, inside the recorder of its writes.
    engine::Serial1 *serial();
    void prepare(const QString &reg, const QString &value, bool dcc, const QString &address);
    QStringList clickSetRecordingMessages();

    CentralUnitSimulator *m_sim = nullptr;
    QPointer<RecordingLink> m_recorder;
};

void TestWriteCCSchnitte2::initTestCase()
{
    // Both lambdas capture this, so the CTS source reads the CRTSCTS flag of whatever simulator
    // m_sim holds when it is called, including the ones init() creates later; the second lambda
    // keeps the recorder of the window's serial port in m_recorder.
    kestrowtest::recordSerialWrites([this] { return bool(m_sim->masterTermios().c_cflag & CRTSCTS); },
                                    [this](RecordingLink *recorder) { m_recorder = recorder; });
    kestrowtest::startProgram(0);
}

void TestWriteCCSchnitte2::init()
{
    // The window is closed before its simulator is deleted, so its port is never left pointing at
    // a pseudo-terminal that is already gone.
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    // On the first run m_sim is still nullptr, and deleting it does nothing.
    delete m_sim;
    m_sim = new CentralUnitSimulator(CentralUnitSimulator::Mode::CCSchnitte2);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorText()));
    const QString slave = m_sim->slavePath();
    // The enumerator lists a single port, "cusim", on the new slave path; it has to be replaced
    // here because every test gets a new pseudo-terminal with its own path.
    engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
    // Clears the recorded beeps and messages, so the counts the tests compare (0 or 1 beeps) cover
    // only the current test.
    kestrowtest::resetRecords();
}

void TestWriteCCSchnitte2::cleanupTestCase()
{
    // serial() goes through m_recorder, so it is only called while a window exists.
    if (WindowMFX::existing())
        serial()->close();
    delete m_sim;
}

WindowMFX *TestWriteCCSchnitte2::window()
{
    return WindowMFX::instance();
}

engine::Serial1 *TestWriteCCSchnitte2::serial()
{
    // The cast relies on the recorder wrapping an engine::Serial1; m_recorder must already have
    // been set by the callback from initTestCase.
    return static_cast<engine::Serial1 *>(m_recorder->inner());
}

void TestWriteCCSchnitte2::prepare(const QString &reg, const QString &value, bool dcc, const QString &address)
{
    WindowMFX *w = window();
    QComboBox *device = w->ui.PopupMenuDevice;
    // Row 2 of the device list is the entry this test drives as the CC-Schnitte-2.
    kestrowtest::pickRow(device, 2);
    QComboBox *ports = w->ui.PopupMenuPort;
    // If this comparison fails, it returns only from prepare(); QtTest still records the failure,
    // but the calling test goes on.
    QCOMPARE(ports->itemText(2), QStringLiteral("cusim"));
    kestrowtest::pickRow(ports, 2);
    // dcc picks radio button 3 and MM2 picks button 1.
    w->ui.RadioButtonFXorMFX[dcc ? 3 : 1]->click();
    w->ui.EditFieldMM2Addr->setText(address);
    w->ui.EditFieldRegV->setText(reg);
    w->ui.EditFieldValue->setText(value);
}

QStringList TestWriteCCSchnitte2::clickSetRecordingMessages()
{
    return kestrowtest::clickRecordingMessages(window()->ui.PushButtonApply, window()->ui.StaticTextMessage);
}

void TestWriteCCSchnitte2::writesDccRegister()
{
    prepare(QString::number(seqtables::kCCSchnitte2Register), QString::number(seqtables::kCCSchnitte2Value), true,
            QString::number(seqtables::kCCSchnitte2Address));
    WindowMFX *w = window();
    QString question;
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"), &question);
    // Measures how late the main thread runs during the click; judge() and
    // KESTROW_VERIFY_NO_OWN_STALLS use the figures taken between here and stop().
    MainThreadLateness mainThread;
    const QStringList shown = clickSetRecordingMessages();
    mainThread.stop();

    const QList<seqtables::Write> want = seqtables::writesOf(seqtables::kCCSchnitte2Write);
    // The go frame, then the write for loc id 0xC000 + 3, each frame one
    // write; every byte reached the other end, whole and in order.
    QVERIFY(m_sim->waitForBytes(int(seqtables::bytesOf(want).size()), 10000));
    QCOMPARE(m_sim->bytes().toHex(' '), seqtables::bytesOf(want).toHex(' '));
    const seqtables::Judgement gaps =
        seqtables::judge(m_recorder->seen(), want, seqtables::kSerialPort, mainThread.during());
    QVERIFY2(gaps.problem.isEmpty(), qPrintable(gaps.problem));
    // Two frames: the go frame and then the register frame.
    QCOMPARE(m_sim->frames().size(), 2);
    QCOMPARE(question, seqtables::questionsOf(seqtables::kCCSchnitte2Write).value(0));
    QCOMPARE(shown, seqtables::stepsOf(seqtables::kCCSchnitte2Steps));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("29"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("6"));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    // The answer to the register frame, in hexadecimal.
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), QStringLiteral("00110300 8 0000C003 001D0600"), 2000);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!engine::LineBusy::held());
    QCOMPARE(kestrowtest::beeps(), 0);
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(gaps);
}

void TestWriteCCSchnitte2::cancelSendsOnlyTheGoFrame()
{
    prepare(QStringLiteral("1"), QStringLiteral("4"), false, QStringLiteral("3"));
    WindowMFX *w = window();
    // Language 4 is set only for this click, and it is reset before any comparison so that a
    // failing comparison cannot leave it set for later tests.
    App::instance()->gLanguage = 4; // Dutch users are asked in English
    QString question;
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonCancel"), &question);
    w->ui.PushButtonApply->click();
    App::instance()->gLanguage = 0;
    // The go frame goes out before the answer is looked at, and nothing
    // after it.
    const QByteArray go = seqtables::bytesOf(seqtables::writesIfCancelled(seqtables::kCCSchnitte2Write, 0));
    // A single recorded write: the go frame alone, because the register frame is never built after
    // Cancel.
    QCOMPARE(m_recorder->writes().size(), 1);
    QCOMPARE(m_recorder->writes().value(0).bytes, go);
    // 13 bytes is the size of one frame; the register frames in the data table are 13 bytes as
    // well, and two frames make the 26 bytes awaited in addressesAndRefusals.
    QVERIFY(m_sim->waitForBytes(13, 10000));
    QCOMPARE(m_sim->bytes(), go);
    QCOMPARE(question, seqtables::questionsOf(seqtables::kCCSchnitte2Write).value(0));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
}

// The rows mark the limits: register 1024 and value 255 are sent, while register 1025 and value
// 256 are refused. An MM2 address of 0 or 1024, a DCC address of 16384, and "abc" are refused as
// well, while the full DCC loc id 49157 is accepted.
void TestWriteCCSchnitte2::addressesAndRefusals_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<QString>("address");
    // addressAfter is the text the address box holds after the click; an empty address becomes 80
    // for MM2 and 3 for DCC.
    QTest::addColumn<QByteArray>("registerFrame"); // empty: refused with a beep, nothing sent
    QTest::addColumn<QString>("addressAfter");
    QTest::newRow("MM2 address 80, register 1024")
        << "1024" << "255" << false << "80" << QByteArray::fromHex("00100300080000005004 00FF00") << "80";
    QTest::newRow("empty address is 80") << "1" << "4" << false << "" << QByteArray::fromHex("00100300080000005000 010400")
                                         << "80";
    QTest::newRow("empty DCC address is 3") << "1" << "4" << true << "" << QByteArray::fromHex("001003000800 00C0030001 0400")
                                            << "3";
    QTest::newRow("DCC loc id typed in full") << "1" << "4" << true << "49157"
                                              << QByteArray::fromHex("001003000800 00C0050001 0400") << "49157";
    // The 0-to-80 box is clear for the CC-Schnitte-2: an empty value is 0.
    QTest::newRow("empty value is 0") << "1" << "" << false << "80" << QByteArray::fromHex("00100300080000005000 010000")
                                      << "80";
    QTest::newRow("address 0") << "1" << "4" << false << "0" << QByteArray() << "0";
    QTest::newRow("address abc") << "1" << "4" << false << "abc" << QByteArray() << "abc";
    QTest::newRow("MM2 address 1024") << "1" << "4" << false << "1024" << QByteArray() << "1024";
    QTest::newRow("DCC address 16384") << "1" << "4" << true << "16384" << QByteArray() << "16384";
    QTest::newRow("register 1025") << "1025" << "4" << false << "80" << QByteArray() << "80";
    QTest::newRow("value 256") << "1" << "256" << false << "80" << QByteArray() << "80";
}

void TestWriteCCSchnitte2::addressesAndRefusals()
{
    QFETCH(QString, reg);
    QFETCH(QString, value);
    QFETCH(bool, dcc);
    QFETCH(QString, address);
    QFETCH(QByteArray, registerFrame);
    QFETCH(QString, addressAfter);
    prepare(reg, value, dcc, address);
    WindowMFX *w = window();
    // "before" is set as a marker, so a refused row can show that the message area was left
    // unchanged.
    w->ui.StaticTextMessage->setText(QStringLiteral("before"));
    // The question is answered only on rows that are expected to send; refused rows never get as
    // far as asking.
    if (!registerFrame.isEmpty())
        kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));
    w->ui.PushButtonApply->click();
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), addressAfter);
    if (registerFrame.isEmpty()) {
        QCOMPARE(kestrowtest::beeps(), 1);
        QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("before"));
        QVERIFY(m_recorder->writes().isEmpty());
        QCOMPARE(m_sim->count(), 0);
        QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
        // A refusal leaves the port unopened, not just unwritten.
        QVERIFY(!serial()->isOpen());
    } else {
        // 26 bytes means the go frame plus the 13-byte register frame, which frames() then returns
        // at index 1.
        QVERIFY(m_sim->waitForBytes(26, 10000));
        QCOMPARE(m_sim->frames().value(1), registerFrame);
        QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
        QCOMPARE(kestrowtest::beeps(), 0);
    }
}

void TestWriteCCSchnitte2::portLostDuringTheQuestion()
{
    prepare(QStringLiteral("29"), QStringLiteral("6"), true, QStringLiteral("3"));
    WindowMFX *w = window();
    // The peer goes away while the question is open; then the user goes on.
    QTimer answer;
    // Polls every 5 ms, and does nothing until a modal dialog is open.
    answer.setInterval(5);
    bool closed = false;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // On the first tick with the question open, the peer is closed; later ticks wait until the
        // program itself has closed the port, and only then press Okay, so the loss is always
        // noticed before the answer.
        if (!closed) {
            m_sim->closeMaster();
            closed = true;
            return;
        }
        if (!serial()->isOpen()) {
            answer.stop();
            modal->findChild<QAbstractButton *>(QStringLiteral("PushButtonOkay"))->click();
        }
    });
    answer.start();
    w->ui.PushButtonApply->click();
    // This proves the question dialog appeared at all; without it, the timer would never have
    // closed the peer.
    QVERIFY(closed);
    QCOMPARE(w->ui.StaticTextMessage->text(),
             QStringLiteral("The write failed: the port was disconnected. Nothing more was sent."));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    // After the loss, the stop/go button and the GFP group are disabled.
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(!w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    QVERIFY(!engine::LineBusy::held());
}

KESTROW_TEST_MAIN(TestWriteCCSchnitte2)
#include "tst_writeccschnitte2.moc"
