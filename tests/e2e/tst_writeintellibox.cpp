// A register written through the real main window and the real serial port
// to a simulated Intellibox on the other end of a pseudo-terminal.
#include "CentralUnitSimulator.h"
#include "KestrowTest.h"
#include "SequenceTables.h"
#include "WakeLateness.h"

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
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr double kNsPerTick = 1e9 / 60;

// What the simulator received, byte by byte, as the sequence tables compare it.
QList<seqtables::Seen> seenBy(const CentralUnitSimulator &sim)
{
    QList<seqtables::Seen> seen;
    for (const CentralUnitSimulator::Received &r : sim.received())
        seen.append({QByteArray(1, char(r.byte)), r.ns / kNsPerTick, r.ctsFlowControl});
    return seen;
}

} // namespace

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
    void prepare(const QString &reg, const QString &value);
    QStringList clickSetRecordingMessages();

    CentralUnitSimulator *m_sim = nullptr;
};

void TestWriteIntellibox::initTestCase()
{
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
    if (WindowMFX *w = WindowMFX::existing())
        w->Serial1()->close();
    delete m_sim;
}

WindowMFX *TestWriteIntellibox::window()
{
    return WindowMFX::instance();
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
    const WakeLateness machine;

    const QStringList shown = clickSetRecordingMessages();

    // The answer to the cold start reached the reply area through the
    // port's data events during the wait after it (the area was emptied
    // when the write began).
    QCOMPARE(replyAtOverride, QStringLiteral("OK"));

    const QList<seqtables::Write> want = seqtables::writesOf(seqtables::kIntelliboxWriteOverride);
    QVERIFY(m_sim->waitForBytes(want.size(), 2000));
    const QString problem = mismatch(seenBy(*m_sim), want, seqtables::kPseudoTerminal, machine.worstTicks());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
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
    QVERIFY(w->Serial1()->ctsFlowControl());
    QCOMPARE(kestrowtest::beeps(), 0);
    QCOMPARE(kestrowtest::unansweredQuestions(), 0);
}

void TestWriteIntellibox::portLostDuringTheColdStart()
{
    prepare(QStringLiteral("5"), QStringLiteral("80"));
    WindowMFX *w = window();
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (m_sim->count() >= 4) {
            poll.stop();
            m_sim->closeMaster();
        }
    });
    poll.start();
    const qint32 start = framework::Ticks();
    w->ui.PushButtonApply->click();
    // Over soon after the loss, not at the end of the ten-second wait.
    QVERIFY2(framework::Ticks() - start < 120, qPrintable(QString::number(framework::Ticks() - start)));
    QCOMPARE(w->ui.StaticTextMessage->text(),
             QStringLiteral("The write failed: the port was disconnected. Nothing more was sent."));
    // The message area empties when the pointer leaves Set; the box keeps the
    // failure in view.
    QCOMPARE(kestrowtest::messageBoxes(),
             QStringList{QStringLiteral("The write failed: the port was disconnected. Nothing more was sent.")});
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(w->Serial1()->ctsFlowControl());
    QVERIFY(!engine::LineBusy::held());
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

QTEST_MAIN(TestWriteIntellibox)
#include "tst_writeintellibox.moc"
