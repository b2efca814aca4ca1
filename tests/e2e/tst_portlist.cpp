#include "CentralUnitSimulator.h"
#include "KestrowTest.h"
#include "engine/LineBusy.h"

#include "links/Serial1.h"
#include "links/SerialPorts.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include "TestMain.h"

// The port list, the port check, the line settings that reach the port, and
// the checks of the Set button, against the simulator on a pseudo-terminal.
class TestPortList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rows();
    void noPortAtAll();
    void enablingAndDashRow();
    void portCheckMessages_data();
    void portCheckMessages();
    void lineSettingsReachThePort_data();
    void lineSettingsReachThePort();
    void refusedSetting();
    void setChecks_data();
    void setChecks();
    void portThatDisappeared();
    void refusalInTheMenusLanguage();
    void publicOpenForwardsAreGuarded();

private:
    WindowMFX *fresh(const QList<engine::SerialPortInfo> &ports);
    void choose(int row);
    CentralUnitSimulator m_sim;
    QList<engine::SerialPortInfo> m_ports;
};

namespace {
const QString kGonePath = QStringLiteral("/nonexistent/ttyKestrowGone");

// Writes one zero byte into the line at the program's end of the
// simulator's pseudo-terminal, through a descriptor of the test's own: the
// line keeps order, so once the simulator has it, everything the program
// wrote before it has arrived too.
bool markTheLine(const QString &slavePath)
{
    const int fd = ::open(slavePath.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, "\0", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Nothing but the test's own byte has reached the simulator: the program
// sent nothing.
bool nothingButTheMarkArrived(CentralUnitSimulator &sim)
{
    return markTheLine(sim.slavePath())
        && kestrowtest::waitUntil([&sim] { return sim.bytes().endsWith('\0'); }, 10000)
        && sim.bytes() == QByteArray(1, '\0');
}
}

void TestPortList::initTestCase()
{
    QVERIFY(m_sim.start());
    m_ports = {{QStringLiteral("cusim"), m_sim.slavePath()}, {QStringLiteral("gone"), kGonePath}};
    const auto ports = m_ports;
    engine::SetSerialPortEnumerator([ports] { return ports; });
    kestrowtest::startProgram(0);
}

void TestPortList::init()
{
    App::instance()->gLanguage = 0;
    kestrowtest::resetRecords();
    m_sim.clear();
}

void TestPortList::cleanupTestCase()
{
    if (WindowMFX *w = WindowMFX::existing())
        w->Serial1()->close();
}

WindowMFX *TestPortList::fresh(const QList<engine::SerialPortInfo> &ports)
{
    engine::SetSerialPortEnumerator([ports] { return ports; });
    if (WindowMFX *w = WindowMFX::existing()) {
        w->Serial1()->close();
        w->close();
    }
    return WindowMFX::instance();
}

void TestPortList::choose(int row)
{
    QComboBox *list = WindowMFX::instance()->ui.PopupMenuPort;
    kestrowtest::pickRow(list, row);
}

void TestPortList::rows()
{
    App::instance()->gLanguage = 1;
    WindowMFX *w = fresh(m_ports);
    QComboBox *list = w->ui.PopupMenuPort;
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(0), QString::fromUtf8("selectioner d'interface série"));
    QCOMPARE(list->itemText(1), QStringLiteral("-"));
    QCOMPARE(list->itemText(2), QStringLiteral("cusim"));
    QCOMPARE(list->itemText(3), QStringLiteral("gone"));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(w->GetSelectedSerialPortIndex(), -1);
    choose(3);
    QCOMPARE(w->GetSelectedSerialPortIndex(), 1);
    QCOMPARE(w->GetSelectedD2xxPortIndex(), -1);
    choose(2);
    QCOMPARE(w->GetSelectedSerialPortIndex(), 0);
    // After a change of language the old prompt row is no port either.
    App::instance()->gLanguage = 0;
    choose(0);
    QCOMPARE(w->GetSelectedSerialPortIndex(), -2);
    QCOMPARE(w->GetSelectedD2xxPortIndex(), -1);
}

void TestPortList::noPortAtAll()
{
    WindowMFX *w = fresh({});
    QCOMPARE(w->ui.PopupMenuPort->count(), 1);
    QCOMPARE(w->ui.PopupMenuPort->itemText(0), QStringLiteral("no serial port found"));
    QCOMPARE(w->GetSelectedSerialPortIndex(), -1);
    QCOMPARE(w->GetSelectedD2xxPortIndex(), -1);
    QVERIFY(!w->ui.PushButtonApply->isEnabled());
    QVERIFY(!w->ui.PushButtonResetPort->isEnabled());
    fresh(m_ports);
}

void TestPortList::enablingAndDashRow()
{
    WindowMFX *w = fresh(m_ports);
    QVERIFY(!w->ui.PushButtonApply->isEnabled());
    choose(1);
    QVERIFY(w->ui.PushButtonApply->isEnabled());
    QVERIFY(w->ui.PushButtonResetPort->isEnabled());
    // The port check on the "-" row does nothing at all.
    w->ui.StaticTextMessage->setText(QStringLiteral("before"));
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("before"));
    QCOMPARE(kestrowtest::beeps(), 0);
    // A working port enables the track buttons and the GFP group until
    // another row is chosen.
    choose(2);
    w->ui.PushButtonResetPort->click();
    for (int i = 0; i < 3; ++i)
        QVERIFY(w->ui.BevelButtonStopGo[i]->isEnabled());
    QVERIFY(w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    // Picking the row that is already chosen changes nothing.
    choose(2);
    QVERIFY(w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    choose(0);
    QVERIFY(!w->ui.PushButtonApply->isEnabled());
    QVERIFY(!w->ui.PushButtonResetPort->isEnabled());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!w->ui.BevelButtonStopGo[i]->isEnabled());
    QVERIFY(!w->ui.GroupBoxCCSchnitteGFP->isEnabled());
}

void TestPortList::portCheckMessages_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");
    QTest::newRow("English working") << 0 << 2 << "Port is working." << "";
    QTest::newRow("French working") << 1 << 2 << QString::fromUtf8("L'interface est opérationelle.") << "";
    QTest::newRow("German working") << 2 << 2 << "Schnittstelle ist einsatzbereit." << "";
    QTest::newRow("Dutch working") << 4 << 2 << "Port is working." << "";
    QTest::newRow("English gone") << 0 << 3 << "Warning: Port is not working." << "Could not open gone";
    QTest::newRow("French gone") << 1 << 3 << QString::fromUtf8("Attention: L'interface n'est pas opérationelle.")
                                 << "Could not open gone";
    QTest::newRow("German gone") << 2 << 3 << "Warnung: Schnittstelle ist nicht einsatzbereit."
                                 << "Could not open gone";
}

void TestPortList::portCheckMessages()
{
    QFETCH(int, language);
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(QString, box);
    WindowMFX *w = WindowMFX::instance();
    choose(row);
    App::instance()->gLanguage = language;
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), message);
    const QStringList boxes = kestrowtest::messageBoxes();
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        // The port's name first, then why it did not open.
        QCOMPARE(boxes.first().section(QLatin1Char('\n'), 0, 0), box);
        QVERIFY2(boxes.first().contains(kGonePath), qPrintable(boxes.first()));
    }
    // The row that is gone never opens another port in its place.
    if (row == 3)
        QCOMPARE(m_sim.count(), 0);
}

void TestPortList::lineSettingsReachThePort_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<int>("baudRow");
    QTest::addColumn<int>("stopRow");
    QTest::addColumn<bool>("cts");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStopBits");
    QTest::newRow("2400 2 CTS") << 4 << 2 << true << int(B2400) << true;
    QTest::newRow("57600 1") << 13 << 0 << false << int(B57600) << false;
    QTest::newRow("500000 1.5 CTS") << 17 << 1 << true << int(B500000) << true;
    QTest::newRow("300 2") << 0 << 2 << false << int(B300) << true;
    QTest::newRow("115200 1 CTS") << 14 << 0 << true << int(B115200) << false;
}

void TestPortList::lineSettingsReachThePort()
{
    QFETCH(int, baudRow);
    QFETCH(int, stopRow);
    QFETCH(bool, cts);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);
    WindowMFX *w = WindowMFX::instance();
    choose(2);
    w->ui.PopupMenuBaud->setCurrentIndex(baudRow);
    w->ui.PopupMenuStopp->setCurrentIndex(stopRow);
    w->ui.CheckBoxCTSon->setChecked(cts);
    // Opening the port that is already open applies the new settings.
    w->ui.PushButtonResetPort->click();
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Port is working."));
    const termios t = m_sim.masterTermios();
    QCOMPARE(int(cfgetospeed(&t)), speed);
    QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(t.c_cflag & CRTSCTS), cts);
    QCOMPARE(int(t.c_cflag & CSIZE), int(CS8));
    QVERIFY(!(t.c_cflag & PARENB));
    w->ui.CheckBoxCTSon->setChecked(true);
    w->ui.PopupMenuBaud->setCurrentIndex(4);
    w->ui.PopupMenuStopp->setCurrentIndex(2);
}

void TestPortList::refusedSetting()
{
    // A pseudo-terminal takes 8 data bits only.
    WindowMFX *w = WindowMFX::instance();
    choose(2);
    w->ui.PopupMenuData->setCurrentIndex(2);
    w->ui.PushButtonResetPort->click();
    const QStringList boxes = kestrowtest::messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Could not open cusim"));
    QVERIFY2(boxes.first().contains(QStringLiteral("7 data bits")), qPrintable(boxes.first()));
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Warning: Port is not working."));
    QVERIFY(!w->Serial1()->isOpen());
    w->ui.PopupMenuData->setCurrentIndex(3);
}

void TestPortList::setChecks_data()
{
    // One entry for all rows: each takes well under a second.
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("centralUnit");
    QTest::addColumn<bool>("beep");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("valueAfter");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("empty register") << "" << "7" << 2 << 0 << true << false << "7" << false;
    QTest::newRow("register 0") << "0" << "7" << 2 << 0 << true << false << "7" << false;
    QTest::newRow("register abc") << "abc" << "7" << 2 << 0 << true << false << "7" << false;
    QTest::newRow("negative value") << "5" << "-5" << 2 << 0 << true << false << "-5" << false;
    QTest::newRow("dash row") << "5" << "7" << 1 << 0 << true << false << "7" << false;
    QTest::newRow("prompt row") << "5" << "7" << 0 << 0 << true << false << "7" << false;
    // What the central unit cannot carry is refused before anything changes.
    QTest::newRow("register 300") << "300" << "7" << 2 << 0 << true << false << "7" << false;
    QTest::newRow("value 300") << "5" << "300" << 2 << 0 << true << false << "300" << false;
    QTest::newRow("register 2000") << "2000" << "300" << 2 << 0 << true << false << "300" << false;
    QTest::newRow("Intellibox register 256") << "256" << "0" << 2 << 1 << true << false << "0" << false;
    QTest::newRow("CC-Schnitte-2 register 1025") << "1025" << "0" << 2 << 2 << true << false << "0" << false;
    QTest::newRow("CC-Schnitte-2 value 256") << "1024" << "256" << 2 << 2 << true << false << "256" << false;
    QTest::newRow("picked row") << "01 - Decoder address" << "7" << 2 << 0 << false << true << "7" << true;
    // A value field that holds something but no number is refused, never
    // written as 0 or 80; an empty one is 0, and 80 with the box ticked.
    QTest::newRow("value abc") << "5" << "abc" << 2 << 0 << true << false << "abc" << false;
    QTest::newRow("value 5 after a no-break space")
        << "5" << QString::fromUtf8("\xC2\xA0" "5") << 2 << 0 << true << false << QString::fromUtf8("\xC2\xA0" "5")
        << false;
    QTest::newRow("empty value") << "5" << "" << 2 << 0 << false << true << "80" << true;
    QTest::newRow("zero with text") << "5" << "0 - amnesia" << 2 << 0 << false << true << "80" << true;
}

void TestPortList::setChecks()
{
    QFETCH(QString, reg);
    QFETCH(QString, value);
    QFETCH(int, row);
    QFETCH(int, centralUnit);
    QFETCH(bool, beep);
    QFETCH(bool, asked);
    QFETCH(QString, valueAfter);
    QFETCH(bool, cleared);
    WindowMFX *w = WindowMFX::instance();
    choose(row);
    w->ui.PopupMenuDevice->setCurrentIndex(centralUnit);
    w->ui.EditFieldRegV->setText(reg);
    w->ui.EditFieldValue->setText(value);
    w->ui.StaticTextMessage->setText(QStringLiteral("before"));
    const int rows = w->ui.ListBoxResults->topLevelItemCount();
    QString question;
    if (asked)
        kestrowtest::answerNextQuestion(QStringLiteral("PushButtonCancel"), &question);
    // Set is disabled on the prompt row; its handler still refuses it.
    if (w->ui.PushButtonApply->isEnabled())
        w->ui.PushButtonApply->click();
    else
        w->PushButtonApply_Action();
    QCOMPARE(kestrowtest::beeps(), beep ? 1 : 0);
    QCOMPARE(!question.isEmpty(), asked);
    QCOMPARE(w->ui.EditFieldValue->text(), valueAfter);
    QCOMPARE(w->ui.StaticTextMessage->text(), cleared ? QString() : QStringLiteral("before"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), rows);
    QVERIFY(kestrowtest::messageBoxes().isEmpty());
    QVERIFY2(nothingButTheMarkArrived(m_sim), qPrintable(m_sim.bytes().toHex(' ')));
    w->ui.PopupMenuDevice->setCurrentIndex(0);
}

// Why the port did not open is said in the language chosen in the menu at
// the moment the box is built; the engine's own first lines stay English.
// The port's lock file names a running program called ModemManager.
void TestPortList::refusalInTheMenusLanguage()
{
    WindowMFX *w = fresh(m_ports);
    int ready[2];
    int release[2];
    QVERIFY(::pipe(ready) == 0);
    QVERIFY(::pipe(release) == 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const char answer = ::prctl(PR_SET_NAME, "ModemManager", 0, 0, 0) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char byte;
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    const auto end = qScopeGuard([&] {
        ::close(ready[0]);
        ::close(release[1]);
        if (holder > 0)
            ::waitpid(holder, nullptr, 0);
    });
    QVERIFY(holder > 0);
    // Not before the holder has its name: on a starved machine the child
    // may not have run yet, and the program would read the test's name.
    char answer = 'n';
    ssize_t got;
    while ((got = ::read(ready[0], &answer, 1)) < 0 && errno == EINTR) {
    }
    QVERIFY2(got == 1 && answer == 'y', "the holder did not take its name");
    // The lock file as Qt writes it; its program is the test's own (the
    // holder is a fork of it), so Qt takes the lock for a live one.
    const QString lockPath = QStringLiteral("/var/lock/LCK..") + m_sim.slavePath().mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
    QFile lock(lockPath);
    QVERIFY2(lock.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(lockPath));
    const auto removeLock = qScopeGuard([&] { QFile::remove(lockPath); });
    QVERIFY(lock.write(QByteArray::number(holder) + '\n'
                       + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                       + QSysInfo::machineHostName().toUtf8() + '\n')
            > 0);
    lock.close();

    const QString port = QStringLiteral("Could not open cusim\n\nThe port %1 could not be opened: Permission "
                                        "error while locking the device.\n\n")
                             .arg(m_sim.slavePath());
    const QStringList languages{QStringLiteral("LanguageItemGerman"), QStringLiteral("LanguageItemEnglish")};
    const QStringList messages{QStringLiteral("Warnung: Schnittstelle ist nicht einsatzbereit."),
                               QStringLiteral("Warning: Port is not working.")};
    const QStringList causes{
        QStringLiteral("ModemManager (Prozess %1) benutzt die Schnittstelle. ModemManager prüft jede serielle "
                       "Schnittstelle nach dem Einstecken einige Sekunden lang auf ein Modem: einen Moment warten "
                       "und es erneut versuchen. Belegt ModemManager die Schnittstelle immer wieder und wird kein "
                       "Modem benutzt, ihn ganz abschalten mit\n\n    sudo systemctl disable --now ModemManager"),
        QStringLiteral("ModemManager (process %1) is using the port. ModemManager tries each serial port for a few "
                       "seconds after it is plugged in, looking for a modem: wait a moment and try again. If "
                       "ModemManager keeps taking the port and no modem is used, switch it off with\n\n"
                       "    sudo systemctl disable --now ModemManager")};
    choose(2);
    for (int i = 0; i < languages.size(); ++i) {
        kestrowtest::resetRecords();
        QAction *item = MenuBar1::instance()->item(languages[i]);
        QVERIFY2(item && item->isEnabled(), qPrintable(languages[i]));
        item->trigger();
        w->ui.PushButtonResetPort->click();
        QCOMPARE(w->ui.StaticTextMessage->text(), messages[i]);
        QCOMPARE(kestrowtest::messageBoxes(), QStringList{port + causes[i].arg(holder)});
    }
    QVERIFY2(nothingButTheMarkArrived(m_sim), "the program wrote into the line");
}

void TestPortList::portThatDisappeared()
{
    WindowMFX *w = fresh(m_ports);
    choose(2);
    // The system no longer offers the port the row was made for.
    engine::SetSerialPortEnumerator([this] { return QList<engine::SerialPortInfo>{m_ports.at(1)}; });
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.EditFieldValue->setText(QStringLiteral("80"));
    w->ui.PushButtonApply->click();
    w->ui.PushButtonResetPort->click();
    const QString box = QStringLiteral("Could not open cusim\n\nThe port is no longer available.");
    QCOMPARE(kestrowtest::messageBoxes(), QStringList({box, box}));
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("Warning: Port is not working."));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QVERIFY2(nothingButTheMarkArrived(m_sim), qPrintable(m_sim.bytes().toHex(' ')));
    engine::SetSerialPortEnumerator([ports = m_ports] { return ports; });
}

// The window's public forwards that open a port keep off a line in use, as
// the port check does.
void TestPortList::publicOpenForwardsAreGuarded()
{
    WindowMFX *w = fresh(m_ports);
    w->ui.CheckBoxDoBreak->setChecked(false);
    {
        engine::LineBusy busy;
        QVERIFY(!w->SetPortBreak(0));
        QVERIFY(!w->Serial1()->isOpen());
        QCOMPARE(kestrowtest::beeps(), 1);
    }
    QVERIFY(w->SetPortBreak(0));
    QVERIFY(w->Serial1()->isOpen());
    QVERIFY(!engine::LineBusy::held());
    w->ui.CheckBoxDoBreak->setChecked(true);
}

KESTROW_TEST_MAIN(TestPortList)
#include "tst_portlist.moc"
