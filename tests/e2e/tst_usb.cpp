// The USB link end to end: the real main window, the real engine and the
// real D2XX wrapper, with the fake D2XX library in place of FTDI's. What the
// program did is read from the fake's log of calls: the bytes of each
// FT_Write, the gaps between them, the flow-control mode in force, the
// break, and the handle each call passed.
#include "fakeftd2xx/FakeFtd2xxControl.h"
#include "KestrowTest.h"
#include "SequenceTables.h"
#include "MainThreadLateness.h"

#include "devices/FTDId2xx.h"
#include "engine/LineBusy.h"
#include "links/OpenFailure.h"
#include "links/SerialPorts.h"
#include "framework/Ticks.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "auxwindows/WindowCV29.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include "TestMain.h"

namespace {

using framework::kNsPerTick;
using Log = std::vector<FakeFtd2xx::Entry>;

QStringList argsOf(const FakeFtd2xx::Entry &e)
{
    return QString::fromStdString(e.args).split(QStringLiteral(", "));
}

// One FT_Write as the fake saw it: the bytes, the size asked for, its time
// (on the program's clock), the flow-control mode set last before it (""
// when none in the log), and whether CTS was asked for since the write
// before.
struct UsbWrite {
    QByteArray bytes;
    int size = 0;
    qint64 ns = 0;
    QString mode;
    bool paced = false;
};

QList<UsbWrite> writesIn(const Log &log)
{
    QList<UsbWrite> out;
    QString mode;
    bool asked = false;
    for (const FakeFtd2xx::Entry &e : log) {
        if (e.function == "FT_SetFlowControl" && e.status == 0) {
            mode = argsOf(e).value(1);
        } else if (e.function == "FT_GetModemStatus") {
            asked = true;
        } else if (e.function == "FT_Write") {
            const QStringList a = argsOf(e);
            out.append({QByteArray::fromHex(a.value(1).toLatin1()), a.value(2).toInt(), e.timeNs, mode, asked});
            asked = false;
        }
    }
    return out;
}

// The modes the program set, in order.
QStringList flowModesIn(const Log &log)
{
    QStringList modes;
    for (const FakeFtd2xx::Entry &e : log)
        if (e.function == "FT_SetFlowControl")
            modes << argsOf(e).value(1);
    return modes;
}

bool takesHandle(const std::string &function)
{
    return function != "FT_Open" && function != "FT_OpenEx" && function != "FT_CreateDeviceInfoList"
        && function != "FT_GetDeviceInfoDetail" && function != "FT_GetVIDPID" && function != "FT_SetVIDPID";
}

bool above4GiB(const QString &handle)
{
    bool ok = false;
    const quint64 value = handle.startsWith(QStringLiteral("0x")) ? handle.mid(2).toULongLong(&ok, 16) : 0;
    return ok && value > 0xFFFFFFFFULL;
}

// What is wrong with the handles: every call that takes one passes the
// handle of the latest successful open (`held` before the first open in the
// log), and that handle is a pointer above 4 GiB. Empty when all is well.
QString handleProblem(const Log &log, const std::string &held)
{
    QString current = QString::fromStdString(held);
    int calls = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const FakeFtd2xx::Entry &e = log[i];
        if ((e.function == "FT_OpenEx" || e.function == "FT_Open") && e.status == 0) {
            current = QString::fromStdString(e.result);
            continue;
        }
        if (!takesHandle(e.function))
            continue;
        ++calls;
        const QString passed = argsOf(e).value(0);
        if (passed != current)
            return QStringLiteral("call %1 (%2) passed %3, the handle held is %4")
                .arg(i).arg(QString::fromStdString(e.function), passed, current);
        if (!above4GiB(passed))
            return QStringLiteral("call %1 (%2) passed %3, not a pointer above 4 GiB")
                .arg(i).arg(QString::fromStdString(e.function), passed);
    }
    return calls > 0 ? QString() : QStringLiteral("no call passed a handle");
}

// The writes as the sequence tables compare them: the time in ticks, the
// flow control in force, and whether CTS was read since the write before.
QList<seqtables::Seen> seenIn(const QList<UsbWrite> &writes)
{
    QList<seqtables::Seen> out;
    for (const UsbWrite &w : writes)
        out.append({w.size == w.bytes.size() ? w.bytes : QByteArray("size ") + QByteArray::number(w.size),
                    w.ns / kNsPerTick, w.mode == QLatin1String("0x0100"), w.paced});
    return out;
}

void choose(QComboBox *list, int row)
{
    kestrowtest::pickRow(list, row);
}

QStringList rowsOf(const QComboBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->itemText(i);
    return rows;
}

const char *const kStopLine = "Sending STOP command...";
const char *const kGoLine = "Sending GO command...";

} // namespace

class TestUsb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void portList();
    void portCheck();
    // Runs for about 10 s
    void write6021();
    // Runs for about 24 s
    void writeIntelliboxWithOverride();
    void writeCCSchnitte2();
    void directCommands_data();
    void directCommands();
    void shortWriteEndsTheWrite();
    void unpluggedAdapterEndsTheWrite();
    void adapterLostDuringAWrite_data();
    void adapterLostDuringAWrite();
    void replugWorksAtTheFirstCheck_data();
    void replugWorksAtTheFirstCheck();
    void refusedTimeoutsFailTheCheck();
    void adapterHeldBySerialDriver();
    void rowKeepsItsAdapter();
    void closedWindowLetsItsAdapterGo();

private:
    // A new main window with that central unit and port row chosen (not
    // opened), CTS flow control ticked; the fake's log cleared.
    WindowMFX *freshWindow(int unitRow, int portRow);
    void closeWindow();
    Log log() const { return m_fake->log(); }
    std::string handleOf(int device) const { return FakeFtd2xx::handleText(m_fake->state(device).handle); }
    QList<UsbWrite> writes() const { return writesIn(log()); }

    std::unique_ptr<FakeFtd2xx> m_fake;
};

void TestUsb::initTestCase()
{
    m_fake = std::make_unique<FakeFtd2xx>(FAKE_FTD2XX_PATH);
    QVERIFY(m_fake->ok());
    m_fake->reset();
    QCOMPARE(m_fake->addDevice("FT1234AB", "USB <-> Serial", 0), 0);
    QCOMPARE(m_fake->addDevice("FT9999ZZ", "Adapter 2", 0), 1);
    // No serial port: the USB rows follow the prompt and the separator.
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    // The driver object is made at start-up, with this path.
    App::setD2xxLibraryPath(QStringLiteral(FAKE_FTD2XX_PATH));
    kestrowtest::startProgram(0);
    QVERIFY(App::instance()->gFTDId2xxDriver);
}

void TestUsb::init()
{
    App::instance()->gLanguage = 0;
    for (int device : {0, 1}) {
        m_fake->setResponder(device, FAKE_RESPONDER_NONE, 0);
        m_fake->setIntelliboxDefault(device, "OK");
        m_fake->setCts(device, 1);
        m_fake->clearWritten(device);
    }
    m_fake->logClear();
    kestrowtest::resetRecords();
}

void TestUsb::cleanupTestCase()
{
    closeWindow();
}

void TestUsb::closeWindow()
{
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

WindowMFX *TestUsb::freshWindow(int unitRow, int portRow)
{
    closeWindow();
    WindowMFX *w = kestrowtest::reopenMainWindow(0);
    choose(w->ui.PopupMenuDevice, unitRow);
    choose(w->ui.PopupMenuPort, portRow);
    w->ui.CheckBoxCTSon->setChecked(true);
    // The new window is painted now, not in the first wait of what the test
    // times.
    QCoreApplication::processEvents();
    kestrowtest::resetRecords();
    m_fake->logClear();
    return w;
}

// --- the port list ---------------------------------------------------------

void TestUsb::portList()
{
    WindowMFX *w = freshWindow(0, 0);
    QCOMPARE(rowsOf(w->ui.PopupMenuPort),
             QStringList({QStringLiteral("select a serial port"), QStringLiteral("-"),
                          QStringLiteral("D2XX: FT1234AB  USB <-> Serial"), QStringLiteral("D2XX: FT9999ZZ  Adapter 2")}));
    QVERIFY(kestrowtest::messageBoxes().isEmpty());

    // A driver object without its library lists no adapter and says nothing.
    closeWindow();
    App *app = App::instance();
    FTDId2xx missing(QStringLiteral("/nonexistent/libftd2xx.so"));
    struct Restore {
        App *app;
        FTDId2xx *driver;
        ~Restore() { app->gFTDId2xxDriver = driver; }
    } restore{app, app->gFTDId2xxDriver};
    app->gFTDId2xxDriver = &missing;
    WindowMFX *bare = WindowMFX::instance();
    QCOMPARE(rowsOf(bare->ui.PopupMenuPort), QStringList({QStringLiteral("no serial port found")}));
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    QCOMPARE(kestrowtest::beeps(), 0);
    closeWindow();
}

// --- the port check --------------------------------------------------------

void TestUsb::portCheck()
{
    // The first open of the run: no adapter is held yet.
    WindowMFX *w = freshWindow(0, 2);
    QVERIFY(w->ui.CheckBoxDoBreak->isChecked());
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    MainThreadLateness mainThread;

    w->ui.PushButtonResetPort->click();
    mainThread.stop();

    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    QVERIFY(w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(w->ui.BevelButtonStopGo[1]->isEnabled());
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    Log calls = log();
    // The set-up calls in order, each without its handle (checked below);
    // listing and polling left out.
    QStringList setup;
    const FakeFtd2xx::Entry *breakOn = nullptr;
    const FakeFtd2xx::Entry *breakOff = nullptr;
    for (const FakeFtd2xx::Entry &e : calls) {
        const QString f = QString::fromStdString(e.function);
        if (f == "FT_CreateDeviceInfoList" || f == "FT_GetDeviceInfoDetail" || f == "FT_GetQueueStatus"
            || f == "FT_GetStatus" || f == "FT_Read" || f == "FT_GetModemStatus")
            continue;
        QStringList args = argsOf(e);
        if (takesHandle(e.function))
            args.removeFirst();
        setup << (f == "FT_SetTimeouts" ? f : (f + QLatin1Char(' ') + args.join(QStringLiteral(", "))).trimmed());
        if (f == "FT_SetBreakOn")
            breakOn = &e;
        if (f == "FT_SetBreakOff")
            breakOff = &e;
    }
    QCOMPARE(setup, QStringList({
                        QStringLiteral("FT_OpenEx FT1234AB, 1"),
                        QStringLiteral("FT_ResetDevice"),
                        QStringLiteral("FT_SetBaudRate 2400"),
                        QStringLiteral("FT_SetDataCharacteristics 8, 2, 0"),
                        QStringLiteral("FT_SetFlowControl 0x0100, 0, 0"),
                        QStringLiteral("FT_Purge 3"),
                        QStringLiteral("FT_SetTimeouts"),
                        QStringLiteral("FT_SetBreakOn"),
                        QStringLiteral("FT_SetBreakOff"),
                    }));
    // The break lasts its ten ticks, and no longer than a gap of ten ticks
    // may (an overshoot excused only by what the machine took from the main
    // thread).
    const double inBreak = (breakOff->timeNs - breakOn->timeNs) / kNsPerTick;
    QVERIFY2(inBreak >= 10, qPrintable(QStringLiteral("a break of %1 ticks, expected 10 at least").arg(inBreak)));
    seqtables::Judgement breakJudged;
    seqtables::judgeBound(breakJudged, QStringLiteral("the break"), inBreak, 10 + seqtables::kUsb.lateTicks, [&] {
        return mainThread.latenessBetween(breakOn->timeNs / kNsPerTick, breakOff->timeNs / kNsPerTick);
    });
    QVERIFY2(breakJudged.problem.isEmpty(), qPrintable(breakJudged.problem));
    const std::string first = m_fake->calls("FT_OpenEx").at(0).result;
    const QString handles = handleProblem(calls, "0x0");
    QVERIFY2(handles.isEmpty(), qPrintable(handles));

    // A speed the adapter refuses: the open fails and says where.
    m_fake->logClear();
    m_fake->failNext("FT_SetBaudRate", 4);
    w->ui.PushButtonResetPort->click();
    QCOMPARE(kestrowtest::messageBoxes().size(), 1);
    QCOMPARE(kestrowtest::messageBoxes().first().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Could not open D2XX: FT1234AB  USB <-> Serial"));
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Warning: Port is not working."));
    QCOMPARE(m_fake->calls("FT_SetBreakOn").size(), size_t(0));
    // The direct commands do not use an adapter whose open failed.
    w->ActionNothalt();
    w->ActionFreigabe();
    QCOMPARE(kestrowtest::beeps(), 2);
    QCOMPARE(m_fake->calls("FT_Write").size(), size_t(0));

    // The next check works again, on the handle held or on a new one.
    m_fake->logClear();
    kestrowtest::resetRecords();
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    const QString again = handleProblem(log(), first);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    std::string held = m_fake->calls("FT_OpenEx").empty() ? first : m_fake->calls("FT_OpenEx").back().result;

    // Another adapter: the one held is closed before the other is opened;
    // and back.
    for (const auto &[row, serial] : {std::pair{3, "FT9999ZZ"}, std::pair{2, "FT1234AB"}}) {
        m_fake->logClear();
        choose(w->ui.PopupMenuPort, row);
        w->ui.PushButtonResetPort->click();
        QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
        QStringList lifecycle;
        for (const FakeFtd2xx::Entry &e : log())
            if (e.function == "FT_Close" || e.function == "FT_OpenEx")
                lifecycle << QString::fromStdString(e.function + " " + e.args);
        QCOMPARE(lifecycle, QStringList({QStringLiteral("FT_Close ") + QString::fromStdString(held),
                                         QStringLiteral("FT_OpenEx %1, 1").arg(QLatin1String(serial))}));
        const QString handles = handleProblem(log(), held);
        QVERIFY2(handles.isEmpty(), qPrintable(handles));
        held = m_fake->calls("FT_OpenEx").at(0).result;
    }
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(breakJudged);
}

// --- the register writes ---------------------------------------------------

// The 6021 and Intellibox sequences switch CTS flow control off for the
// bytes the interface takes while it holds CTS low (the 6021's turn and go
// commands, and the final go of both). The adapter does so here: USB bytes
// are paced only while the link's flow control is on, as serial bytes are,
// and not by the CTS box (ticked in both writes below), or they would wait
// for a CTS that never comes and the write would fail.

void TestUsb::write6021()
{
    WindowMFX *w = freshWindow(0, 2);
    const std::string held = handleOf(0);
    m_fake->ctsLowWhileFlowOff(0, 1);
    w->ui.EditFieldRegV->setText(QString::number(seqtables::k6021Register));
    w->ui.EditFieldValue->setText(QString::number(seqtables::k6021Value));
    QString question;
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"), &question);
    MainThreadLateness mainThread;
    const qint64 clicked = framework::MonotonicNanoseconds();

    const QStringList shown = kestrowtest::clickRecordingMessages(w->ui.PushButtonApply, w->ui.StaticTextMessage);
    const qint64 ended = framework::MonotonicNanoseconds();
    mainThread.stop();

    const Log calls = log();
    // The log's times are on the clock the main thread's lateness is
    // measured on: the writes lie within the click.
    const QList<UsbWrite> made = writesIn(calls);
    QVERIFY(!made.isEmpty());
    QVERIFY2(made.first().ns >= clicked && made.last().ns <= ended,
             qPrintable(QStringLiteral("writes from %1 to %2 ns, the click from %3 to %4 ns")
                            .arg(made.first().ns).arg(made.last().ns).arg(clicked).arg(ended)));
    const seqtables::Judgement gaps = seqtables::judge(
        seenIn(writesIn(calls)), seqtables::writesOf(seqtables::k6021Write), seqtables::kUsb, mainThread.during());
    QVERIFY2(gaps.problem.isEmpty(), qPrintable(gaps.problem));
    QCOMPARE(flowModesIn(calls), QStringList({"0x0100", "0x0000", "0x0100", "0x0000", "0x0100"}));
    QCOMPARE(m_fake->state(0).flowMode, quint16(0x0100));
    const QString handles = handleProblem(calls, held);
    QVERIFY2(handles.isEmpty(), qPrintable(handles));

    QVERIFY(w->ui.CheckBoxCTSon->isChecked());

    QCOMPARE(QStringList{question}, seqtables::questionsOf(seqtables::k6021Write));
    QCOMPARE(shown, seqtables::stepsOf(seqtables::k6021Steps));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("5"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("80"));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!engine::LineBusy::held());
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    QCOMPARE(kestrowtest::beeps(), 0);
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(gaps);
}

void TestUsb::writeIntelliboxWithOverride()
{
    WindowMFX *w = freshWindow(1, 2);
    const std::string held = handleOf(0);
    m_fake->setResponder(0, FAKE_RESPONDER_INTELLIBOX, 50);
    m_fake->ctsLowWhileFlowOff(0, 1);
    w->ui.EditFieldRegV->setText(QString::number(seqtables::kIntelliboxRegister));
    w->ui.EditFieldValue->setText(QString::number(seqtables::kIntelliboxValue));
    QVERIFY(!w->ui.CheckBoxIBoverrideSO->isHidden());
    w->ui.CheckBoxIBoverrideSO->setChecked(true);
    w->ui.CheckBoxIBprecheckSO->setChecked(false);
    w->ui.StaticTextReply->setText(QStringLiteral("stale"));
    QStringList questions;
    kestrowtest::answerQuestions({QStringLiteral("PushButtonOkay"), QStringLiteral("PushButtonOkay")}, &questions);
    // The reply area as the first override command goes out, ten seconds
    // after the cold start.
    QString replyAtOverride;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QByteArray::fromStdString(m_fake->written(0)).contains("XI")) {
            watch.stop();
            replyAtOverride = w->ui.StaticTextReply->text();
        }
    });
    watch.start();
    MainThreadLateness mainThread;

    w->ui.PushButtonApply->click();
    mainThread.stop();

    // The answer to the cold start was read from the adapter during the wait
    // after it (the area was emptied when the write began).
    QCOMPARE(replyAtOverride, QStringLiteral("OK"));
    const Log calls = log();
    const seqtables::Judgement gaps =
        seqtables::judge(seenIn(writesIn(calls)), seqtables::writesOf(seqtables::kIntelliboxWriteOverride),
                         seqtables::kUsb, mainThread.during());
    QVERIFY2(gaps.problem.isEmpty(), qPrintable(gaps.problem));
    QCOMPARE(flowModesIn(calls), QStringList({"0x0100", "0x0000", "0x0100"}));
    const QString handles = handleProblem(calls, held);
    QVERIFY2(handles.isEmpty(), qPrintable(handles));
    QVERIFY(w->ui.CheckBoxCTSon->isChecked());
    QCOMPARE(questions, seqtables::questionsOf(seqtables::kIntelliboxWriteOverride));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    // The last answer, to the final "XPT1", stays.
    QTRY_COMPARE_WITH_TIMEOUT(w->ui.StaticTextReply->text(), QStringLiteral("OK"), 2000);
    QVERIFY(!w->WeAreInProgrammingMode);
    QCOMPARE(kestrowtest::beeps(), 0);
    QCOMPARE(kestrowtest::unansweredQuestions(), 0);
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(gaps);
}

void TestUsb::writeCCSchnitte2()
{
    WindowMFX *w = freshWindow(2, 2);
    const std::string held = handleOf(0);
    m_fake->setResponder(0, FAKE_RESPONDER_CCSCHNITTE2, 0);
    w->ui.RadioButtonFXorMFX[3]->click();
    w->ui.EditFieldMM2Addr->setText(QStringLiteral("3"));
    w->ui.EditFieldRegV->setText(QStringLiteral("29"));
    w->ui.EditFieldValue->setText(QStringLiteral("6"));
    QString question;
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"), &question);
    MainThreadLateness mainThread;

    w->ui.PushButtonApply->click();
    mainThread.stop();

    // The go frame, then the write for loc id 0xC000 + 3: one FT_Write each.
    const seqtables::Judgement gaps = seqtables::judge(
        seenIn(writes()), seqtables::writesOf(seqtables::kCCSchnitte2Write), seqtables::kUsb, mainThread.during());
    QVERIFY2(gaps.problem.isEmpty(), qPrintable(gaps.problem));
    // The answer already queued right after the frame is shown at once.
    QCOMPARE(w->ui.StaticTextReply->text(), QStringLiteral("00110300 8 0000C003 001D0600"));
    QCOMPARE(QStringList{question}, seqtables::questionsOf(seqtables::kCCSchnitte2Write));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("29"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("6"));
    const QString handles = handleProblem(log(), held);
    QVERIFY2(handles.isEmpty(), qPrintable(handles));
    QCOMPARE(kestrowtest::beeps(), 0);
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(gaps);
}

// --- direct commands -------------------------------------------------------

void TestUsb::directCommands_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<int>("unitRow");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<QByteArray>("go");
    QTest::newRow("6021") << 0 << QByteArray("61") << QByteArray("60");
    QTest::newRow("CC-Schnitte-2") << 2 << QByteArray("00000300050000000000000000")
                                   << QByteArray("00000300050000000001000000");
}

void TestUsb::directCommands()
{
    QFETCH(int, unitRow);
    QFETCH(QByteArray, stop);
    QFETCH(QByteArray, go);
    // A new window's link has never been opened, even though the program
    // holds an adapter that an earlier window opened: beep, nothing written.
    WindowMFX *w = freshWindow(unitRow, 2);
    w->ui.CheckBoxDoBreak->setChecked(false);
    w->ActionNothalt();
    QCOMPARE(kestrowtest::beeps(), 1);
    QCOMPARE(m_fake->calls("FT_Write").size(), size_t(0));
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());

    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    const std::string held = handleOf(0);
    const struct {
        int button;
        QByteArray bytes;
        const char *message;
    } commands[] = {{0, stop, kStopLine}, {1, go, kGoLine}};
    for (const auto &c : commands) {
        m_fake->logClear();
        w->ui.BevelButtonStopGo[c.button]->click();
        QCOMPARE(w->ui.StaticTextMessage->text(), QString::fromLatin1(c.message));
        const QList<UsbWrite> got = writes();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].bytes.toHex(), c.bytes);
        const QString handles = handleProblem(log(), held);
        QVERIFY2(handles.isEmpty(), qPrintable(handles));
    }
    QCOMPARE(kestrowtest::beeps(), 1);
}

// --- failures --------------------------------------------------------------

void TestUsb::shortWriteEndsTheWrite()
{
    WindowMFX *w = freshWindow(0, 2);
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("80"));
    // The fourth byte (the 80 of the turn, sent with flow control off) is
    // not taken.
    m_fake->shortWrite(m_fake->callCount("FT_Write") + 4, 0);
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));

    w->ui.PushButtonApply->click();

    const Log calls = log();
    QCOMPARE(writesIn(calls).size(), 4);
    QCOMPARE(QByteArray::fromStdString(m_fake->written(0)).toHex(), QByteArray("616100"));
    const QString message = w->ui.StaticTextMessage->text();
    QVERIFY2(message.startsWith(QStringLiteral("The write failed")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("Nothing more was sent.")), qPrintable(message));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    // Flow control is back as the user set it.
    QCOMPARE(flowModesIn(calls), QStringList({"0x0100", "0x0000", "0x0100"}));
    QCOMPARE(m_fake->state(0).flowMode, quint16(0x0100));
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!engine::LineBusy::held());
}

void TestUsb::unpluggedAdapterEndsTheWrite()
{
    // The second adapter: it stays unplugged for the rest of the run.
    WindowMFX *w = freshWindow(0, 3);
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("80"));
    const int writesBefore = m_fake->callCount("FT_Write");
    qint64 unpluggedAt = -1;
    QTimer watch;
    watch.setInterval(2);
    // Pulled out during the second's wait after the two stop bytes.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (m_fake->callCount("FT_Write") - writesBefore >= 2) {
            watch.stop();
            m_fake->unplug(1);
            unpluggedAt = framework::MonotonicNanoseconds();
        }
    });
    watch.start();
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));
    MainThreadLateness mainThread;

    w->ui.PushButtonApply->click();
    const qint64 endedAt = framework::MonotonicNanoseconds();
    mainThread.stop();

    QVERIFY(unpluggedAt >= 0);
    QCOMPARE(QByteArray::fromStdString(m_fake->written(1)).toHex(), QByteArray("6161"));
    QCOMPARE(w->ui.StaticTextMessage->text(),
             QStringLiteral("The write failed: the port was disconnected. Nothing more was sent."));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(!w->ui.BevelButtonStopGo[1]->isEnabled());
    QVERIFY(!engine::LineBusy::held());
    // And nothing goes to the gone adapter afterwards.
    const int beeps = kestrowtest::beeps();
    w->ActionNothalt();
    QCOMPARE(kestrowtest::beeps(), beeps + 1);
    QCOMPARE(QByteArray::fromStdString(m_fake->written(1)).toHex(), QByteArray("6161"));
    // The write ended soon after the unplugging (the adapter is polled every
    // few milliseconds; the wait it was in lasts 60 ticks).
    const seqtables::Judgement soon = judgeEndedSoon(QStringLiteral("the time from the unplugging to the write's end"),
                                                     unpluggedAt, endedAt, 30, mainThread);
    QVERIFY2(soon.problem.isEmpty(), qPrintable(soon.problem));
    KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    KESTROW_SKIP_IF_NOT_JUDGED(soon);
}


void TestUsb::adapterLostDuringAWrite_data()
{
    QTest::addColumn<QString>("failing"); // the D2XX function that fails once with status 4
    QTest::addColumn<int>("call");        // which call of it, counted from the Set
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("message");
    // The third byte (the first sent with flow control off) is refused.
    QTest::newRow("FT_Write refused")
        << "FT_Write" << 3 << QByteArray("6161")
        << "The write failed: The adapter FT1234AB failed while writing: The D2XX function FT_Write failed with "
           "status 4. Nothing more was sent.";
    // The CTS wait before the second stop byte cannot read the modem status.
    QTest::newRow("modem status unreadable")
        << "FT_GetModemStatus" << 2 << QByteArray("61")
        << "The write failed: The adapter FT1234AB failed while reading its modem lines: The D2XX function "
           "FT_GetModemStatus failed with status 4. Nothing more was sent.";
}

// Whichever call the adapter refuses, the write ends at once and the link
// closes the adapter: each failure is injected once only, so the idle check,
// which finds the adapter well, never notices anything. The adapter is still
// listed, so the message says that it failed, not that it was disconnected.
void TestUsb::adapterLostDuringAWrite()
{
    QFETCH(QString, failing);
    QFETCH(int, call);
    QFETCH(QByteArray, written);
    QFETCH(QString, message);
    WindowMFX *w = freshWindow(0, 2);
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    const std::string held = handleOf(0);
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("80"));
    m_fake->clearWritten(0);
    const QByteArray function = failing.toLatin1();
    m_fake->fail(function.constData(), m_fake->callCount(function.constData()) + call, 4);
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));
    w->ui.PushButtonApply->click();

    QCOMPARE(QByteArray::fromStdString(m_fake->written(0)).toHex(), written);
    QCOMPARE(w->ui.StaticTextMessage->text(), message);
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(!w->ui.BevelButtonStopGo[1]->isEnabled());
    // The failed handle was closed, once.
    const auto closes = m_fake->calls("FT_Close");
    QCOMPARE(closes.size(), size_t(1));
    QCOMPARE(closes[0].args, held);
    QVERIFY(!engine::LineBusy::held());
    QVERIFY(!w->WeAreInProgrammingMode);
}

void TestUsb::replugWorksAtTheFirstCheck_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<bool>("byStop"); // else noticed by the idle check
    QTest::newRow("noticed by the idle check") << false;
    QTest::newRow("noticed by the stop command's FT_Write") << true;
}

// An adapter pulled out and plugged in again is opened afresh: the first
// port check after it works.
void TestUsb::replugWorksAtTheFirstCheck()
{
    QFETCH(bool, byStop);
    WindowMFX *w = freshWindow(0, 2);
    w->ui.CheckBoxDoBreak->setChecked(false);
    // Without flow control the stop byte is written without a CTS read.
    w->ui.CheckBoxCTSon->setChecked(false);
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    const std::string dead = handleOf(0);

    m_fake->unplug(0);
    if (byStop) {
        w->ui.BevelButtonStopGo[0]->click();
        QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->ui.BevelButtonStopGo[0]->isEnabled(), 2000);
    m_fake->replug(0);
    m_fake->logClear();
    kestrowtest::resetRecords();

    w->ui.PushButtonResetPort->click();

    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    QVERIFY2(kestrowtest::messageBoxes().isEmpty(), qPrintable(kestrowtest::messageBoxes().join(u'|')));
    QVERIFY(w->ui.BevelButtonStopGo[0]->isEnabled());
    QCOMPARE(m_fake->calls("FT_OpenEx").size(), size_t(1));
    for (const FakeFtd2xx::Entry &e : log())
        QVERIFY2(e.args.find(dead) == std::string::npos, e.function.c_str());
    const QString handles = handleProblem(log(), "0x0");
    QVERIFY2(handles.isEmpty(), qPrintable(handles));
}

// The adapter's timeouts bound every write; an adapter that refuses them is
// not a working port.
void TestUsb::refusedTimeoutsFailTheCheck()
{
    WindowMFX *w = freshWindow(0, 2);
    m_fake->failNext("FT_SetTimeouts", 4);
    w->ui.PushButtonResetPort->click();
    QCOMPARE(kestrowtest::messageBoxes(),
             QStringList({QStringLiteral("Could not open D2XX: FT1234AB  USB <-> Serial\n\n"
                                         "The adapter cannot bound its reads and writes: "
                                         "The D2XX function FT_SetTimeouts failed with status 4.")}));
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Warning: Port is not working."));
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
    QCOMPARE(m_fake->calls("FT_SetBreakOn").size(), size_t(0));
    // The window stays usable: the next Init Port, which the adapter takes,
    // works.
    kestrowtest::resetRecords();
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    QVERIFY2(kestrowtest::messageBoxes().isEmpty(), qPrintable(kestrowtest::messageBoxes().join(u'|')));
    QVERIFY(w->ui.BevelButtonStopGo[0]->isEnabled());
}

// An adapter that the kernel's serial driver holds does not open: the box
// keeps the library's words and names the serial port it is (sysfs under a
// root of the test's own says so).
void TestUsb::adapterHeldBySerialDriver()
{
    QTemporaryDir root(QStringLiteral("/dev/shm/kestrow-usb-XXXXXX"));
    QVERIFY2(root.isValid(), "no folder under /dev/shm");
    const QString devices = root.path() + QStringLiteral("/sys/bus/usb/devices/");
    QVERIFY(QDir().mkpath(devices + QStringLiteral("1-1")));
    QVERIFY(QDir().mkpath(devices + QStringLiteral("1-1:1.0/ttyUSB9")));
    QVERIFY(QFile::link(QStringLiteral("/sys/bus/usb-serial/drivers/ftdi_sio"), devices + QStringLiteral("1-1:1.0/driver")));
    for (const auto &[name, text] : {std::pair{"idVendor", "0403\n"}, {"serial", "FT1234AB\n"}, {"busnum", "1\n"}, {"devnum", "5\n"}}) {
        QFile file(devices + QStringLiteral("1-1/") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) > 0);
    }
    engine::SetSystemRoot(root.path());
    const auto systemAgain = qScopeGuard([] { engine::SetSystemRoot(QString()); });

    WindowMFX *w = freshWindow(0, 2);
    m_fake->failNext("FT_OpenEx", 3);
    w->ui.PushButtonResetPort->click();
    QCOMPARE(kestrowtest::messageBoxes(),
             QStringList({QStringLiteral("Could not open D2XX: FT1234AB  USB <-> Serial\n\n"
                                         "The adapter FT1234AB did not open: "
                                         "The D2XX function FT_OpenEx failed with status 3.\n\n"
                                         "The kernel's serial driver ftdi_sio holds the adapter: it is the "
                                         "serial port ttyUSB9 in the port list. Choose ttyUSB9, or free the "
                                         "adapter for D2XX with\n\n    sudo rmmod ftdi_sio\n\n"
                                         "This takes away every FTDI serial port, not only ttyUSB9, until an "
                                         "FTDI adapter is plugged in again or the computer is restarted.")}));
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Warning: Port is not working."));
    QCOMPARE(m_fake->calls("FT_SetBreakOn").size(), size_t(0));
    QCOMPARE(m_fake->calls("FT_Write").size(), size_t(0));
    // The window stays usable: once the driver lets the adapter go, the next
    // Init Port works.
    kestrowtest::resetRecords();
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    QVERIFY2(kestrowtest::messageBoxes().isEmpty(), qPrintable(kestrowtest::messageBoxes().join(u'|')));
    QVERIFY(w->ui.BevelButtonStopGo[0]->isEnabled());
}

// Row 2 holds the first adapter, whether or not the second one was
// unplugged earlier in the run.
void TestUsb::rowKeepsItsAdapter()
{
    WindowMFX *w = freshWindow(0, 2);
    QCOMPARE(w->ui.PopupMenuPort->itemText(2), QStringLiteral("D2XX: FT1234AB  USB <-> Serial"));
    // The row's adapter goes; another one comes and takes its place in the
    // library's list.
    m_fake->unplug(0);
    m_fake->addDevice("FT5555CC", "Newcomer", 0);
    m_fake->logClear();
    w->ui.PushButtonResetPort->click();
    QCOMPARE(kestrowtest::messageBoxes(),
             QStringList({QStringLiteral("Could not open D2XX: FT1234AB  USB <-> Serial\n\n"
                                         "The adapter is no longer connected.")}));
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Warning: Port is not working."));
    QVERIFY(m_fake->calls("FT_OpenEx").empty());
}

// A main window that closes lets its adapter go: a calculator keeps the
// program running, the adapter is pulled out and plugged in again, and the
// main window opened again from the calculator's File menu finds it at its
// first port check.
void TestUsb::closedWindowLetsItsAdapterGo()
{
    WindowMFX *w = freshWindow(0, 2);
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    const std::string held = handleOf(0);
    MenuBar1::instance()->item(QStringLiteral("HelpMenuDCCCV29"))->trigger();
    QVERIFY(WindowCV29::existing());

    closeWindow();

    QCOMPARE(m_fake->calls("FT_OpenEx").size(), size_t(1));
    const auto closes = m_fake->calls("FT_Close");
    QCOMPARE(closes.size(), size_t(1));
    QCOMPARE(closes[0].args, held);
    QCOMPARE(m_fake->state(0).open, 0);

    m_fake->unplug(0);
    m_fake->replug(0);
    m_fake->logClear();
    kestrowtest::resetRecords();
    WindowCV29::existing()->activateWindow();
    MenuBar1::instance()->item(QStringLiteral("FileMenuMFX"))->trigger();
    WindowMFX *again = WindowMFX::existing();
    QVERIFY(again);
    choose(again->ui.PopupMenuPort, 2);
    again->ui.PushButtonResetPort->click();

    QCOMPARE(again->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    QVERIFY2(kestrowtest::messageBoxes().isEmpty(), qPrintable(kestrowtest::messageBoxes().join(u'|')));
    QCOMPARE(m_fake->calls("FT_OpenEx").size(), size_t(1));
    const QString handles = handleProblem(log(), "0x0");
    QVERIFY2(handles.isEmpty(), qPrintable(handles));
    WindowCV29::existing()->close();
}

KESTROW_TEST_MAIN(TestUsb)
#include "tst_usb.moc"
