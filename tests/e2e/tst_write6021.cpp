#include "CentralUnitSimulator.h"
#include "KestrowTest.h"
#include "SequenceTables.h"
#include "WakeLateness.h"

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
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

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
    void choosePortRow(int row);
    // Clicks Set and records every text the message area shows meanwhile.
    QStringList clickSetRecordingMessages();

    CentralUnitSimulator *m_sim = nullptr;
    QString m_slave;
};

void TestWrite6021::initTestCase()
{
    m_sim = new CentralUnitSimulator;
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorText()));
    m_slave = m_sim->slavePath();
    const QString slave = m_slave;
    engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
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
    window()->Serial1()->setClearToSendSource({});
    m_sim->clear();
    kestrowtest::resetRecords();
}

void TestWrite6021::cleanupTestCase()
{
    if (WindowMFX *w = WindowMFX::existing())
        w->Serial1()->close();
    delete m_sim;
}

WindowMFX *TestWrite6021::window()
{
    return WindowMFX::instance();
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
    const WakeLateness machine;

    const QStringList shown = clickSetRecordingMessages();

    const QList<seqtables::Write> want = seqtables::writesOf(seqtables::k6021Write);
    QVERIFY(m_sim->waitForBytes(want.size(), 2000));
    QCOMPARE(question, seqtables::questionsOf(seqtables::k6021Write).value(0));
    // Each byte with its gap in ticks and whether CTS flow control was on
    // while it went out (the pseudo-terminal's CRTSCTS).
    constexpr double kNsPerTick = 1e9 / 60;
    QList<seqtables::Seen> seen;
    const QList<CentralUnitSimulator::Received> got = m_sim->received();
    for (const CentralUnitSimulator::Received &r : got)
        seen.append({QByteArray(1, char(r.byte)), r.ns / kNsPerTick, r.ctsFlowControl});
    const QString problem = mismatch(seen, want, seqtables::kPseudoTerminal, machine.worstTicks());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // From the first byte to the last: at least the table's ticks (the first
    // byte's stamp may be late), and not much more in all.
    const double total = (got.last().ns - got.first().ns) / kNsPerTick;
    const int ticks = seqtables::ticksOf(want);
    const double lateness = seqtables::kWakeUpsPerGap * machine.worstTicks();
    QVERIFY2(total >= ticks - seqtables::kStampJitterTicks - lateness && total <= ticks + 30 + lateness,
             qPrintable(QStringLiteral("%1 ticks from the first byte to the last, expected %2 (the machine woke "
                                       "threads up to %3 ticks late)")
                            .arg(total).arg(ticks).arg(machine.worstTicks())));

    QCOMPARE(shown, seqtables::stepsOf(seqtables::k6021Steps));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("5"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("80"));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(w->ui.ProgressWheelProgramming->isHidden());
    QVERIFY(!engine::LineBusy::held());
    // The port stays open, its CTS setting as before.
    QVERIFY(w->Serial1()->isOpen());
    QVERIFY(w->Serial1()->ctsFlowControl());
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    QCOMPARE(kestrowtest::beeps(), 0);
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
    QTest::qWait(200);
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
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (m_sim->count() >= 10) {
            poll.stop();
            m_sim->closeMaster();
        }
    });
    poll.start();
    const qint32 start = framework::Ticks();
    w->ui.PushButtonApply->click();
    // It ends soon after the loss, not after the whole sequence.
    QVERIFY(framework::Ticks() - start < 480);
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), rows);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!w->Serial1()->isOpen());
    const QString message = w->ui.StaticTextMessage->text();
    QVERIFY2(message.startsWith(QStringLiteral("The write failed")), qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("Nothing more was sent.")));
    QVERIFY(!engine::LineBusy::held());
}

QTEST_MAIN(TestWrite6021)
#include "tst_write6021.moc"
