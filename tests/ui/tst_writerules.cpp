// The main window's own rules about a write, with the window's links
// replaced by fake ones and the engine's clock by a fake clock: a whole
// write runs in milliseconds, and what went out is checked byte by byte and
// gap by gap. (The waits themselves on a real line are the end-to-end
// tests' business.)
#include "FakeClock.h"
#include "FakeLink.h"
#include "KestrowTest.h"
#include "SequenceTables.h"

#include "engine/LineBusy.h"
#include "links/SerialPorts.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include "TestMain.h"

namespace {

// The 6021 table's writes, their gaps and CTS settings, carrying these
// bytes, one a write, instead of the table's own: a write of another
// register or value keeps the table's timing.
QList<seqtables::Write> k6021WritesWith(const QByteArray &bytes)
{
    QList<seqtables::Write> writes = seqtables::writesOf(seqtables::k6021Write);
    for (qsizetype i = 0; i < writes.size() && i < bytes.size(); ++i)
        writes[i].bytes = bytes.mid(i, 1);
    return writes;
}

} // namespace

class TestWriteRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void valueZeroUntranslated();
    void secondSetDuringAWaitIsRefused();
    void directCommandsRefusedDuringAWait();
    void ctsStuckLow();

private:
    // Closes the window and lets it go, so that its engine has let go of the
    // fake links before they are replaced.
    void retireWindow();
    // The window with the 6021 chosen and the fake serial port's row picked.
    WindowMFX *window();
    // Runs `attempt` once, the first time the write waits after `tick`.
    void duringTheWaitAfter(qint32 tick, std::function<void()> attempt);

    std::unique_ptr<fakes::ScopedFakeClock> m_time;
    std::unique_ptr<fakes::FakeLink> m_serial;
    std::unique_ptr<fakes::FakeLink> m_usb;
};

void TestWriteRules::initTestCase()
{
    engine::SetSerialPortEnumerator(
        [] { return QList<engine::SerialPortInfo>{{QStringLiteral("fake"), QStringLiteral("/dev/kestrow-fake")}}; });
    WindowMFX::SetLinkMaker([this](QObject *) {
        return engine::Links{{engine::PortRef::Kind::Serial, m_serial.get()},
                             {engine::PortRef::Kind::Usb, m_usb.get()}};
    });
    init();
    kestrowtest::startProgram(0);
}

void TestWriteRules::init()
{
    retireWindow();
    m_usb.reset();
    m_serial.reset();
    // The old clock goes first: its going puts the real clock back.
    m_time.reset();
    m_time = std::make_unique<fakes::ScopedFakeClock>();
    m_serial = std::make_unique<fakes::FakeLink>(m_time->clock);
    m_usb = std::make_unique<fakes::FakeLink>(m_time->clock);
    m_serial->open = m_usb->open = false;
    if (App::instance())
        App::instance()->gLanguage = 0;
    kestrowtest::resetRecords();
}

void TestWriteRules::cleanup()
{
    m_time->clock.onYield = {};
}

void TestWriteRules::cleanupTestCase()
{
    retireWindow();
    WindowMFX::SetLinkMaker({});
    m_usb.reset();
    m_serial.reset();
    m_time.reset();
}

void TestWriteRules::retireWindow()
{
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

WindowMFX *TestWriteRules::window()
{
    WindowMFX *w = WindowMFX::instance();
    kestrowtest::pickRow(w->ui.PopupMenuDevice, 0);
    if (w->ui.PopupMenuPort->itemText(2) != QStringLiteral("fake"))
        return nullptr;
    kestrowtest::pickRow(w->ui.PopupMenuPort, 2);
    kestrowtest::resetRecords();
    return w;
}

void TestWriteRules::duringTheWaitAfter(qint32 tick, std::function<void()> attempt)
{
    fakes::FakeClock &clock = m_time->clock;
    clock.onYield = [&clock, tick, attempt = std::move(attempt)]() mutable {
        if (attempt && clock.now >= tick && engine::LineBusy::held()) {
            const std::function<void()> once = std::move(attempt);
            attempt = {};
            once();
        }
    };
}

void TestWriteRules::valueZeroUntranslated()
{
    WindowMFX *w = window();
    QVERIFY(w);
    w->ui.CheckBoxTranslateZero->setChecked(false);
    w->ui.EditFieldRegV->setText(QStringLiteral("01 - Decoder address"));
    w->ui.EditFieldValue->setText(QStringLiteral("0"));
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));

    w->ui.PushButtonApply->click();

    // Stop, stop, the turn for address 80, go, register 1 and value 0 as
    // addresses, stop, go; every gap as in the table.
    const QByteArray sent = QByteArray::fromHex("61 61 00 50 0f 50 60 00 50 00 01 0f 01 00 01 0f 00 00 00 61 60");
    QCOMPARE(m_serial->all().toHex(' '), sent.toHex(' '));
    const QString problem = seqtables::mismatch(m_serial->seen(), k6021WritesWith(sent), seqtables::kFakeLink);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("01 - Decoder address"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("0"));
    QCOMPARE(w->ui.EditFieldValue->text(), QStringLiteral("0"));
    QCOMPARE(kestrowtest::unansweredQuestions(), 0);
}

void TestWriteRules::secondSetDuringAWaitIsRefused()
{
    WindowMFX *w = window();
    QVERIFY(w);
    w->ui.EditFieldRegV->setText(QStringLiteral("3"));
    w->ui.EditFieldValue->setText(QStringLiteral("7"));
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));
    bool closedDuringWrite = true;
    int beeps = -1;
    // While the write waits after its go command, the user tries everything
    // else that uses the line.
    duringTheWaitAfter(90, [&] {
        const int before = kestrowtest::beeps();
        w->ui.PushButtonApply->click();
        w->ui.PushButtonResetPort->click();
        closedDuringWrite = w->close();
        QTest::mouseClick(w->ui.PopupMenuPort, Qt::LeftButton);
        beeps = kestrowtest::beeps() - before;
    });

    w->ui.PushButtonApply->click();

    QCOMPARE(beeps, 4);
    QVERIFY(!closedDuringWrite);
    QCOMPARE(WindowMFX::existing(), w);
    // The one write, whole: register 3, value 7, every gap as in the table
    // (the refused attempts neither paused nor stretched it).
    const QByteArray sent = QByteArray::fromHex("61 61 00 50 0f 50 60 00 50 00 03 0f 03 00 03 0f 07 00 07 61 60");
    QCOMPARE(m_serial->all().toHex(' '), sent.toHex(' '));
    const QString problem = seqtables::mismatch(m_serial->seen(), k6021WritesWith(sent), seqtables::kFakeLink);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_serial->opened.size(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(0), QStringLiteral("3"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItem(0)->text(1), QStringLiteral("7"));
    QVERIFY(!engine::LineBusy::held());
}

void TestWriteRules::directCommandsRefusedDuringAWait()
{
    WindowMFX *w = window();
    QVERIFY(w);
    w->ui.EditFieldRegV->setText(QString::number(seqtables::k6021Register));
    w->ui.EditFieldValue->setText(QString::number(seqtables::k6021Value));
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));
    QStringList refusedBy;
    duringTheWaitAfter(90, [&] {
        const std::pair<const char *, std::function<void()>> attempts[] = {
            {"Stop", [w] { w->ui.BevelButtonStopGo[0]->click(); }},
            {"Go", [w] { w->ui.BevelButtonStopGo[1]->click(); }},
            {"GFP box", [w] { QTest::mouseClick(w->ui.CheckBoxGFPProtocols[1], Qt::LeftButton); }},
            {"GFP box from code", [w] { w->ui.CheckBoxGFPProtocols[2]->click(); }},
            {"central-unit menu", [w] { QTest::mouseClick(w->ui.PopupMenuDevice, Qt::LeftButton); }},
        };
        for (const auto &[name, attempt] : attempts) {
            const int before = kestrowtest::beeps();
            attempt();
            if (kestrowtest::beeps() == before + 1)
                refusedBy << QString::fromLatin1(name);
        }
    });

    w->ui.PushButtonApply->click();

    QCOMPARE(refusedBy, QStringList({QStringLiteral("Stop"), QStringLiteral("Go"), QStringLiteral("GFP box"),
                                     QStringLiteral("GFP box from code"), QStringLiteral("central-unit menu")}));
    // The write went out as it would have without them, every gap exact.
    const QString problem =
        seqtables::mismatch(m_serial->seen(), seqtables::writesOf(seqtables::k6021Write), seqtables::kFakeLink);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 1);
    QVERIFY(w->ui.CheckBoxGFPProtocols[1]->isChecked());
    QVERIFY(w->ui.CheckBoxGFPProtocols[2]->isChecked());
    QCOMPARE(w->ui.PopupMenuDevice->currentIndex(), 0);
    QCOMPARE(kestrowtest::beeps(), 5);
}

void TestWriteRules::ctsStuckLow()
{
    WindowMFX *w = window();
    QVERIFY(w);
    // CTS drops once the turn and go bytes (sent with CTS flow control off)
    // are out, and never comes back.
    m_serial->reportsCts = true;
    m_serial->onWrite = [this](const QByteArray &all) {
        if (all.size() >= 7)
            m_serial->cts = false;
    };
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("80"));
    kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));

    w->ui.PushButtonApply->click();

    // The table's writes up to the one that CTS holds back, with their gaps.
    QCOMPARE(m_serial->all().toHex(' '), QByteArray("61 61 00 50 0f 50 60"));
    const QString problem = seqtables::mismatch(
        m_serial->seen(), seqtables::writesOf(seqtables::k6021Write).mid(0, 7), seqtables::kFakeLink);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    const QString failure = QStringLiteral("The write failed: The interface did not signal that it was ready to "
                                           "receive (CTS stayed low). Nothing more was sent.");
    QCOMPARE(w->ui.StaticTextMessage->text(), failure);
    QCOMPARE(kestrowtest::messageBoxes(), QStringList{failure});
    // CTS flow control is back on, as the CTS box says.
    QVERIFY(m_serial->ctsFlow);
    QVERIFY(!w->WeAreInProgrammingMode);
    QVERIFY(!engine::LineBusy::held());
}

KESTROW_TEST_MAIN(TestWriteRules)
#include "tst_writerules.moc"
