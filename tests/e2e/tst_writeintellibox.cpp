// A register written through the real main window and the real serial port
// to a simulated Intellibox on the other end of a pseudo-terminal.
#include "CentralUnitSimulator.h"
#include "KestrowTest.h"
#include "MainThreadLateness.h"
#include "RecordingLink.h"
#include "SequenceTables.h"

#include "engine/Host.h"
#include "engine/LineBusy.h"
#include "links/Serial1.h"
#include "links/SerialPorts.h"
#include "framework/Ticks.h"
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
#include <QToolButton>
#include <QTreeWidget>
#include "TestMain.h"

class TestWriteIntellibox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Runs for about 24 s
    void writesRegisterWithOverride();
    void portLostDuringTheColdStart();
    void specialOptionBoxesReachTheSequence();

private:
    WindowMFX *window();
    // The window's serial port, inside the recorder of its writes.
    engine::Serial1 *serial();
    void prepare(const QString &reg, const QString &value);
    QStringList clickSetRecordingMessages();

    CentralUnitSimulator *m_sim = nullptr;
    QPointer<RecordingLink> m_recorder;
};

void TestWriteIntellibox::initTestCase()
{
    kestrowtest::recordSerialWrites([this] { return bool(m_sim->masterTermios().c_cflag & CRTSCTS); },
                                    [this](RecordingLink *recorder) { m_recorder = recorder; });
    kestrowtest::startProgram(0);
}

void TestWriteIntellibox::init()
{
    // A fresh Intellibox and a fresh window for it in every test.
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    delete m_sim;
    m_sim = new CentralUnitSimulator(CentralUnitSimulator::Mode::Intellibox);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorText()));
    const QString slave = m_sim->slavePath();
    engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
    kestrowtest::resetRecords();
}

void TestWriteIntellibox::cleanupTestCase()
{
    if (WindowMFX::existing())
        serial()->close();
    delete m_sim;
}

WindowMFX *TestWriteIntellibox::window()
{
    return WindowMFX::instance();
}

engine::Serial1 *TestWriteIntellibox::serial()
{
    return static_cast<engine::Serial1 *>(m_recorder->inner());
}

void TestWriteIntellibox::prepare(const QString &reg, const QString &value)
{
    WindowMFX *w = window();
    QComboBox *device = w->ui.PopupMenuDevice;
    kestrowtest::pickRow(device, 1);
    QComboBox *ports = w->ui.PopupMenuPort;
    QCOMPARE(ports->itemText(2), QStringLiteral("cusim"));
    kestrowtest::pickRow(ports, 2);
    w->ui.EditFieldRegV->setText(reg);
    w->ui.EditFieldValue->setText(value);
}

QStringList TestWriteIntellibox::clickSetRecordingMessages()
{
    return kestrowtest::clickRecordingMessages(window()->ui.PushButtonApply, window()->ui.StaticTextMessage);
}

void TestWriteIntellibox::writesRegisterWithOverride()
{
    prepare(QString::number(seqtables::kIntelliboxRegister), QString::number(seqtables::kIntelliboxValue));
    WindowMFX *w = window();
    QVERIFY(!w->ui.CheckBoxIBoverrideSO->isHidden());
    w->ui.CheckBoxIBoverrideSO->setChecked(true);
    w->ui.StaticTextReply->setText(QStringLiteral("stale"));
    QStringList questions;
    kestrowtest::answerQuestions({QStringLiteral("PushButtonOkay"), QStringLiteral("PushButtonOkay")}, &questions);
    // The reply area as the first override command arrives, ten seconds
    // after the cold start.
    QString replyAtOverride;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (m_sim->bytes().contains("XI")) {
            watch.stop();
            replyAtOverride = w->ui.StaticTextReply->text();
        }
    });
    watch.start();
    MainThreadLateness mainThread;

    const QStringList shown = clickSetRecordingMessages();
    mainThread.stop();

    // The answer to the cold start reached the reply area through the
    // port's data events during the wait after it (the area was emptied
    // when the write began).
    QCOMPARE(replyAtOverride, QStringLiteral("OK"));

    const QList<seqtables::Write> want = seqtables::writesOf(seqtables::kIntelliboxWriteOverride);
    // Every byte reached the other end, whole and in order.
    QVERIFY(m_sim->waitForBytes(int(seqtables::bytesOf(want).size()), 10000));
    QCOMPARE(m_sim->bytes(), seqtables::bytesOf(want));
    // Each write with its gap, stamped as the program made it.
    const seqtables::Judgement gaps =
        seqtables::judge(m_recorder->seen(), want, seqtables::kSerialPort, mainThread.during());
    QVERIFY2(gaps.problem.isEmpty(), qPrintable(gaps.problem));
    QCOMPARE(m_sim->lines(), QList<QByteArray>({"X@@", "XID1", "XNR0", "XPT1", "XPT0", "XPT1"}));
    QCOMPARE(questions, seqtables::questionsOf(seqtables::kIntelliboxWriteOverride));
    QCOMPARE(shown, seqtables::stepsOf(seqtables::kIntelliboxOverrideSteps));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("5"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("80"));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    // The last answer, to the final "XPT1", stays in the reply area.
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), QStringLiteral("OK"), 2000);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!engine::LineBusy::held());
    QVERIFY(serial()->ctsFlowControl());
    QCOMPARE(kestrowtest::beeps(), 0);
    QCOMPARE(kestrowtest::unansweredQuestions(), 0);
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(gaps);
}

void TestWriteIntellibox::portLostDuringTheColdStart()
{
    prepare(QStringLiteral("5"), QStringLiteral("80"));
    WindowMFX *w = window();
    qint64 closedAt = -1;
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (m_sim->count() >= 4) {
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
    QCOMPARE(w->ui.StaticTextMessage->text(),
             QStringLiteral("The write failed: the port was disconnected. Nothing more was sent."));
    // The message area empties when the pointer leaves Set; the box keeps the
    // failure in view.
    QCOMPARE(kestrowtest::messageBoxes(),
             QStringList{QStringLiteral("The write failed: the port was disconnected. Nothing more was sent.")});
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(serial()->ctsFlowControl());
    QVERIFY(!engine::LineBusy::held());
    // Over soon after the loss, not at the end of the ten-second wait after
    // the cold start.
    const seqtables::Judgement soon = judgeEndedSoon(QStringLiteral("the time from the loss to the write's end"),
                                                     closedAt, endedAt, 60, mainThread);
    QVERIFY2(soon.problem.isEmpty(), qPrintable(soon.problem));
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(soon);
}

// The two special-option boxes reach the sequence: the override box is
// what the engine reads when it chooses between the override commands and
// the question, and with the check box ticked the queries go out first.
// (Each choice runs whole through the engine on a fake link.)
void TestWriteIntellibox::specialOptionBoxesReachTheSequence()
{
    prepare(QStringLiteral("5"), QStringLiteral("80"));
    WindowMFX *w = window();
    for (bool ticked : {true, false}) {
        w->ui.CheckBoxIBoverrideSO->setChecked(ticked);
        QCOMPARE(w->ReadFlag(engine::Flag::OverrideSpecialOptions), ticked);
    }
    w->ui.CheckBoxIBprecheckSO->setChecked(true);
    // The port goes once the first query is through, and the write ends.
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (m_sim->bytes().contains('\r')) {
            poll.stop();
            m_sim->closeMaster();
        }
    });
    poll.start();
    w->ui.PushButtonApply->click();
    QCOMPARE(m_sim->bytes(), QByteArray("XSO907\r"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QVERIFY(!engine::LineBusy::held());
}

KESTROW_TEST_MAIN(TestWriteIntellibox)
#include "tst_writeintellibox.moc"
