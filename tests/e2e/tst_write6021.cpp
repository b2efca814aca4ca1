#include "CentralUnitSimulator.h"
#include "KestrowTest.h"
#include "MainThreadLateness.h"
#include "RecordingLink.h"
#include "SequenceTables.h"

#include "engine/LineBusy.h"
#include "units/Sequence6021.h"
#include "links/Serial1.h"
#include "links/SerialPorts.h"
#include "framework/Ticks.h"
#include "mainwindow/ProgressWheel.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include "TestMain.h"

// A register written through the real main window and the real serial port
// to the simulated 6050/6051 interface on the other end of a pseudo-terminal.
class TestWrite6021 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Runs for about 10 s
    void writesRegisterEndToEnd();
    void cancelSendsNothingAfterOpening();
    void peerClosingMidSequence();

private:
    WindowMFX *window();
    // The window's serial port, inside the recorder of its writes.
    engine::Serial1 *serial();
    void choosePortRow(int row);
    // Clicks Set and records every text the message area shows meanwhile.
    QStringList clickSetRecordingMessages();

    CentralUnitSimulator *m_sim = nullptr;
    QString m_slave;
    QPointer<RecordingLink> m_recorder;
};

void TestWrite6021::initTestCase()
{
    m_sim = new CentralUnitSimulator;
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorText()));
    m_slave = m_sim->slavePath();
    const QString slave = m_slave;
    engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
    kestrowtest::recordSerialWrites([this] { return bool(m_sim->masterTermios().c_cflag & CRTSCTS); },
                                    [this](RecordingLink *recorder) { m_recorder = recorder; });
    kestrowtest::startProgram(0);
}

void TestWrite6021::init()
{
    App::instance()->gLanguage = 0;
    if (!m_sim->isRunning()) {
        // A test closed the peer: start a new one and a new window for it.
        delete m_sim;
        m_sim = new CentralUnitSimulator;
        QVERIFY(m_sim->start());
        m_slave = m_sim->slavePath();
        const QString slave = m_slave;
        engine::SetSerialPortEnumerator(
            [slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
        if (WindowMFX *w = WindowMFX::existing())
            w->close();
    }
    window();
    serial()->setClearToSendSource({});
    m_sim->clear();
    m_recorder->clear();
    kestrowtest::resetRecords();
}

void TestWrite6021::cleanupTestCase()
{
    if (WindowMFX::existing())
        serial()->close();
    delete m_sim;
}

WindowMFX *TestWrite6021::window()
{
    return WindowMFX::instance();
}

engine::Serial1 *TestWrite6021::serial()
{
    return static_cast<engine::Serial1 *>(m_recorder->inner());
}

void TestWrite6021::choosePortRow(int row)
{
    QComboBox *ports = window()->ui.PopupMenuPort;
    kestrowtest::pickRow(ports, row);
}

QStringList TestWrite6021::clickSetRecordingMessages()
{
    return kestrowtest::clickRecordingMessages(window()->ui.PushButtonApply, window()->ui.StaticTextMessage);
}

void TestWrite6021::writesRegisterEndToEnd()
{
    WindowMFX *w = window();
    QCOMPARE(w->ui.PopupMenuPort->itemText(2), QStringLiteral("cusim"));
    choosePortRow(2);
    QVERIFY(w->ui.PushButtonApply->isEnabled());
    w->ui.EditFieldRegV->setText(QString::number(seqtables::k6021Register));
    w->ui.EditFieldValue->setText(QString::number(seqtables::k6021Value));
    QString question;
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"), &question);
    MainThreadLateness mainThread;

    const QStringList shown = clickSetRecordingMessages();
    mainThread.stop();

    const QList<seqtables::Write> want = seqtables::writesOf(seqtables::k6021Write);
    // Every byte reached the other end, whole and in order.
    QVERIFY(m_sim->waitForBytes(int(seqtables::bytesOf(want).size()), 10000));
    QCOMPARE(m_sim->bytes().toHex(' '), seqtables::bytesOf(want).toHex(' '));
    QCOMPARE(question, seqtables::questionsOf(seqtables::k6021Write).value(0));
    // Each byte with its gap in ticks, stamped as the program wrote it, and
    // whether CTS flow control was on on the line (the pseudo-terminal's
    // CRTSCTS) as it went out.
    const seqtables::Judgement gaps =
        seqtables::judge(m_recorder->seen(), want, seqtables::kSerialPort, mainThread.during());
    QVERIFY2(gaps.problem.isEmpty(), qPrintable(gaps.problem));

    QCOMPARE(shown, seqtables::stepsOf(seqtables::k6021Steps));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("5"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("80"));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(w->ui.ProgressWheelProgramming->isHidden());
    QVERIFY(!engine::LineBusy::held());
    // The port stays open, its CTS setting as before.
    QVERIFY(serial()->isOpen());
    QVERIFY(serial()->ctsFlowControl());
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    QCOMPARE(kestrowtest::beeps(), 0);
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(gaps);
}

void TestWrite6021::cancelSendsNothingAfterOpening()
{
    WindowMFX *w = window();
    choosePortRow(2);
    const int rows = w->ui.ListBoxResults->topLevelItemCount();
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("0"));
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonCancel"));
    w->ui.PushButtonApply->click();
    QVERIFY(m_recorder->writes().isEmpty());
    QCOMPARE(m_sim->count(), 0);
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), rows);
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    QVERIFY(!w->WeAreInProgrammingMode);
    // The translation took place before the question.
    QCOMPARE(w->ui.EditFieldValue->text(), QStringLiteral("80"));
}

void TestWrite6021::peerClosingMidSequence()
{
    WindowMFX *w = window();
    choosePortRow(2);
    const int rows = w->ui.ListBoxResults->topLevelItemCount();
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("80"));
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));
    // The peer goes in the register step, with some 400 ticks of the
    // sequence still to come.
    qint64 closedAt = -1;
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (m_sim->count() >= 10) {
            poll.stop();
            m_sim->closeMaster();
            closedAt = framework::MonotonicNanoseconds();
        }
    });
    poll.start();
    MainThreadLateness mainThread;
    w->ui.PushButtonApply->click();
    const qint64 endedAt = framework::MonotonicNanoseconds();
    mainThread.stop();
    QVERIFY(closedAt >= 0);
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), rows);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!serial()->isOpen());
    const QString message = w->ui.StaticTextMessage->text();
    QVERIFY2(message.startsWith(QStringLiteral("The write failed")), qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("Nothing more was sent.")));
    QVERIFY(!engine::LineBusy::held());
    // It ends soon after the loss (at the latest when the next byte, 120
    // ticks on, finds the port gone), not after the whole sequence.
    const seqtables::Judgement soon = judgeEndedSoon(QStringLiteral("the time from the loss to the write's end"),
                                                     closedAt, endedAt, 120, mainThread);
    QVERIFY2(soon.problem.isEmpty(), qPrintable(soon.problem));
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(soon);
}

KESTROW_TEST_MAIN(TestWrite6021)
#include "tst_write6021.moc"
