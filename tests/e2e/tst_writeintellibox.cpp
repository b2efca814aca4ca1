// A register written through the real main window and the real serial port
// to a simulated Intellibox on the other end of a pseudo-terminal.
#include "CentralUnitSimulator.h"
#include "KestrowTest.h"

#include "engine/LineBusy.h"
#include "engine/Serial1.h"
#include "engine/SerialPorts.h"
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

// One expected byte: its value, the ticks since the byte before, and whether
// CTS flow control was on when it arrived.
struct Byte {
    quint8 value;
    int gap;
    bool cts;
};

// A text line as the Intellibox gets it: its characters one tick apart, then
// the carriage return, the first character `gap` ticks after the byte before.
QList<Byte> line(const char *text, int gap)
{
    QList<Byte> out;
    for (const char *c = text; *c; ++c)
        out.append({quint8(*c), c == text ? gap : 1, true});
    out.append({13, 1, true});
    return out;
}

QList<Byte> bytes(std::initializer_list<std::pair<int, int>> valueAndGap, bool cts = true)
{
    QList<Byte> out;
    for (const auto &[value, gap] : valueAndGap)
        out.append({quint8(value), gap, cts});
    return out;
}

} // namespace

class TestWriteIntellibox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void writesRegisterWithOverride();
    void precheckComposesTheAnswers();
    void portLostDuringTheColdStart();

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
    prepare(QStringLiteral("5"), QStringLiteral("80"));
    WindowMFX *w = window();
    QVERIFY(!w->ui.CheckBoxIBoverrideSO->isHidden());
    w->ui.CheckBoxIBoverrideSO->setChecked(true);
    QStringList questions;
    kestrowtest::answerQuestions({QStringLiteral("PushButtonOkay"), QStringLiteral("PushButtonOkay")}, &questions);

    const QStringList shown = clickSetRecordingMessages();

    QList<Byte> want;
    want << line("X@@", 0)                            // cold start
         << line("XID1", 600) << line("XNR0", 60)     // special options overridden
         << line("XPT1", 60)                          // programming track on (after the questions)
         << bytes({{0, 60}, {80, 10}, {15, 10}, {80, 10}}) // turn for address 80
         << line("XPT0", 60)                          // programming track off
         << bytes({{0, 60}, {80, 10}, {0, 10}, {5, 10}, {15, 10}, {5, 10}})   // register 5
         << bytes({{0, 120}, {5, 10}, {15, 10}, {80, 10}, {0, 10}, {80, 10}}) // value 80
         << bytes({{97, 120}}) << bytes({{96, 60}}, false) // stop, go with CTS off
         << line("XPT1", 10);                         // programming track on again
    QVERIFY(m_sim->waitForBytes(want.size(), 2000));
    const QList<CentralUnitSimulator::Received> got = m_sim->received();
    QCOMPARE(got.size(), want.size());
    // A byte may be read up to a tick late by the simulator, which shortens
    // the gap after it; the waits themselves are checked exactly elsewhere.
    constexpr double kNsPerTick = 1e9 / 60;
    for (int i = 0; i < got.size(); ++i) {
        QVERIFY2(got[i].byte == want[i].value, qPrintable(QStringLiteral("byte %1 is %2, expected %3")
                                                               .arg(i).arg(got[i].byte).arg(want[i].value)));
        QVERIFY2(got[i].ctsFlowControl == want[i].cts,
                 qPrintable(QStringLiteral("byte %1: CTS flow control %2").arg(i).arg(got[i].ctsFlowControl)));
        if (i == 0)
            continue;
        const double gap = (got[i].ns - got[i - 1].ns) / kNsPerTick;
        QVERIFY2(gap >= want[i].gap - 1 && gap <= want[i].gap + 6,
                 qPrintable(QStringLiteral("byte %1: %2 ticks after the previous, expected %3")
                                .arg(i).arg(gap).arg(want[i].gap)));
    }
    QCOMPARE(m_sim->lines(), QList<QByteArray>({"X@@", "XID1", "XNR0", "XPT1", "XPT0", "XPT1"}));
    QCOMPARE(questions,
             QStringList({QStringLiteral("Please set manually the loco-protocol to 'Motorola old' for addr = 80..."),
                          QStringLiteral("Please place only the loco which you want to program onto the separate "
                                         "programming track (PT) connected to the Intellibox...")}));
    QCOMPARE(shown,
             QStringList({
                 QStringLiteral("Sending IB cold-start command..."),
                 QStringLiteral("Overriding Special option 907 by sending ID1 command..."),
                 QStringLiteral("Overriding Special option 25 by sending NR1 command..."),
                 QStringLiteral("Please set manually the loco-protocol to 'Motorola old' for addr = 80..."),
                 QStringLiteral("Please place the loco which you want to program onto the separate programming "
                                "track (PT) connected to the Intellibox..."),
                 QStringLiteral("Sending PT 'on' command..."),
                 QStringLiteral("Sending TURN command for Addr=80..."),
                 QStringLiteral("Sending PT 'off' command..."),
                 QStringLiteral("Sending RegV number..."),
                 QStringLiteral("Sending new value for RegV..."),
                 QStringLiteral("Terminate decoder programming by sending STOP and GO command..."),
                 QStringLiteral("Sending PT 'on' command..."),
             }));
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

void TestWriteIntellibox::precheckComposesTheAnswers()
{
    m_sim->setIntelliboxAnswer("XSO907", "907=1");
    m_sim->setIntelliboxAnswer("XSO25", "25=0");
    m_sim->setIntelliboxDefaultAnswer({});
    m_sim->setAnswerDelayMs(300);
    prepare(QStringLiteral("5"), QStringLiteral("80"));
    WindowMFX *w = window();
    w->ui.CheckBoxIBprecheckSO->setChecked(true);
    w->ui.CheckBoxIBoverrideSO->setChecked(false);
    w->ui.StaticTextReply->setText(QStringLiteral("stale"));
    QString question;
    QString replyAtColdStart;
    QTimer watch;
    watch.setInterval(2);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (replyAtColdStart.isEmpty() && m_sim->lines().contains("X@@"))
            replyAtColdStart = w->ui.StaticTextReply->text();
    });
    watch.start();
    // Cancel when asked to set the special options by hand.
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonCancel"), &question);
    w->ui.PushButtonApply->click();
    watch.stop();
    QCOMPARE(m_sim->bytes(), QByteArray("XSO907\rXSO25\rX@@\r"));
    // The answer to the second query first, then the first.
    QCOMPARE(replyAtColdStart, QStringLiteral("25=0 - 907=1"));
    QCOMPARE(w->ui.StaticTextReply->text(), QStringLiteral("25=0 - 907=1"));
    QCOMPARE(question, QStringLiteral("You must set the IB manually: Special option 25 = 0 and Special option 907 = 1..."));
    // Three seconds after each query.
    const QList<CentralUnitSimulator::Received> got = m_sim->received();
    constexpr double kNsPerTick = 1e9 / 60;
    const double afterFirst = (got[7].ns - got[6].ns) / kNsPerTick;
    const double afterSecond = (got[13].ns - got[12].ns) / kNsPerTick;
    QVERIFY2(afterFirst >= 179.5 && afterFirst <= 186, qPrintable(QString::number(afterFirst)));
    QVERIFY2(afterSecond >= 179.5 && afterSecond <= 186, qPrintable(QString::number(afterSecond)));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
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

QTEST_MAIN(TestWriteIntellibox)
#include "tst_writeintellibox.moc"
