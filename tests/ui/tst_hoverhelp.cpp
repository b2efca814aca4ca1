// The hover help of the main window: resting the pointer on a control shows
// its help text in the message area, in the interface language; leaving the
// control empties the area; a write under way keeps its step messages.
#include "KestrowTest.h"

#include "links/SerialPorts.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include "TestMain.h"

using namespace Qt::StringLiterals;

namespace {

// Texts the tests compare against, as the user reads them.
const QString kRegister = u"Enter here the number of the register-variable (= RegV or CV) which should be modified "
                          u"or select this number out of the list."_s;
const QString kCtsOn = u"Under normal conditions CTS-flow control should be enabled."_s;
const QString kBaud2400 = u"Setting the serial port's baud rate. Must be set to 2400 baud for the Mrkl6051 Interface."_s;
const QString kBaud500000 = u"Setting the serial port's baud rate. Must be set to 500000 baud for the CC-Schnitte-2."_s;
const QString kAddressMM2 = u"If the decoder's MM2-address is known, enter it here; otherwise the default address "
                            u"'80' must be entered here."_s;
const QString kAddressDcc = u"If the decoder's DCC-address is known, enter it here; otherwise the default address '3' "
                            u"must be entered here."_s;
const QString kPrecheck = u"Prior to decoder programming the state of Special Options 25 and 907 can be retrieved."_s;
const QString kOverride = u"Prior to decoder programming overriding the state of Special Options 25 and 907 (turning "
                          u"DCC signal 'off')."_s;
const QString kDccButton = u"Select here the programming of a DCC-decoder in DCC-mode (only for CC-Schnitte-2)."_s;

// Each call hands back a newly opened main window in the given interface language, so no central
// unit, decoder type or message carries over from an earlier row. The rows use 0 for English, 1
// French, 2 German and 4 Dutch.
WindowMFX *reopen(int language)
{
    return kestrowtest::reopenMainWindow(language);
}

// Picks a row of the central-unit list as a user would: 0 is the 6021, 1 the Intellibox, 2 the
// CC-Schnitte-2.
void choose(WindowMFX *w, int unit)
{
    QComboBox *device = w->ui.PopupMenuDevice;
    kestrowtest::pickRow(device, unit);
}

// A place of the window where no control is.
void moveAway(WindowMFX *w)
{
    // Moving here leaves whatever control the pointer was on. Tests use this to empty the message
    // area, or to check that a message survives the leave.
    QTest::mouseMove(w->centralWidget(), QPoint(340, 40));
}

} // namespace

class TestHoverHelp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hoverShowsHelp_data();
    void hoverShowsHelp();
    void movingFromControlToControl();
    void controlsWithoutHelpLeaveTheMessage();
    void nothingChangesDuringAWrite();
    void variantFollowsCentralUnitAtNextHover();
    void gatesAndOrder_data();
    void gatesAndOrder();
};

void TestHoverHelp::initTestCase()
{
    // Every row opens a new window, and a new window lists the serial ports
    // afresh: the system's listing walks every tty through udev, which was
    // nearly half of this program's time under the sanitizers. The help texts
    // do not depend on the ports, so the window is given none.
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    // The empty port enumerator is installed before the program starts, so every window opened
    // afterwards already sees no serial ports.
    kestrowtest::startProgram(0);
}

void TestHoverHelp::hoverShowsHelp_data()
{
    // The control is named by its object name. The member is the index into an array of controls,
    // or -1 for a single widget. The dcc flag checks the DCC decoder type before the hover.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<QString>("text");
    // Builds one row. The first argument is only the row's label; the second is the object name
    // that w->control() looks up.
    const auto row = [](const char *name, const char *control, int member, int language, int unit, bool dcc,
                        const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(control) << member << language << unit << dcc << text;
    };
    // Central units: 0 the 6021, 1 the Intellibox, 2 the CC-Schnitte-2.
    row("StaticTextDevice", "StaticTextDevice", -1, 0, 0, false,
        u"Select the digital control unit which is connected via the serial port."_s);
    row("PopupMenuDevice fr", "PopupMenuDevice", -1, 1, 0, false, u"Selection du 'Central Unit' digital."_s);
    // In German the port label sits higher (top 48) and takes two lines.
    row("StaticTextPort de", "StaticTextPort", -1, 2, 0, false,
        u"Hier bitte zuerst die serielle Schnittstelle auswählen, an der die Digitalzentrale angeschlossen ist."_s);
    row("PopupMenuPort nl", "PopupMenuPort", -1, 4, 0, false,
        u"Eerst hebt u de seriele poort waarop de digitale controle-appraat is aangesloten te selecteren."_s);
    // The help text is still expected on a button that is disabled.
    row("PushButtonResetPort (disabled)", "PushButtonResetPort", -1, 0, 0, false,
        u"Perform a testing initialisation of the serial port. Not required, but usefull to check the serial port "
        u"itself."_s);
    row("StaticTextBaud CC-Schnitte-2", "StaticTextBaud", -1, 0, 2, false, kBaud500000);
    row("PopupMenuBaud 6021", "PopupMenuBaud", -1, 0, 0, false, kBaud2400);
    // The Intellibox expects the same baud text as the 6021. Its stop-bit and Break texts below
    // likewise name the 6051 interface.
    row("PopupMenuBaud Intellibox", "PopupMenuBaud", -1, 0, 1, false, kBaud2400);
    row("StaticTextData CC-Schnitte-2", "StaticTextData", -1, 0, 2, false,
        u"Setting the serial port's data bits. Must be set to 8 bits for the CC-Schnitte-2."_s);
    row("PopupMenuData 6021", "PopupMenuData", -1, 0, 0, false,
        u"Setting the serial port's data bits. Must be set to 8 bits for the Mrkl6051 Interface."_s);
    row("StaticTextParity 6021", "StaticTextParity", -1, 0, 0, false,
        u"Setting the serial port's parity. Must be set to 'no parity' for the Mrkl6051 Interface."_s);
    row("PopupMenuParity CC-Schnitte-2", "PopupMenuParity", -1, 0, 2, false,
        u"Setting the serial port's parity. Must be set to 'no parity' for the CC-Schnitte-2."_s);
    row("StaticTextStopp CC-Schnitte-2", "StaticTextStopp", -1, 0, 2, false,
        u"Setting the serial port's stop bits. Must be set to 1 bit1 for the CC-Schnitte-2."_s);
    row("PopupMenuStopp Intellibox", "PopupMenuStopp", -1, 0, 1, false,
        u"Setting the serial port's stop bits. Must be set to 2 bits for the Mrkl6051 Interface."_s);
    row("CheckBoxCTSon 6021", "CheckBoxCTSon", -1, 0, 0, false, kCtsOn);
    // The Dutch CTS text matches the English one for the CC-Schnitte-2. The French one instead
    // names the CC-Schnitte-2.
    row("CheckBoxCTSon nl CC-Schnitte-2", "CheckBoxCTSon", -1, 4, 2, false,
        u"Onder normale omstandigheden CTS-flow control moet worden ingeschakeld."_s);
    row("CheckBoxCTSon fr CC-Schnitte-2", "CheckBoxCTSon", -1, 1, 2, false,
        u"CTS pilotage d'interface série, valeurs norme pour CC-Schnitte-2: mise en circuit."_s);
    row("CheckBoxDoBreak fr CC-Schnitte-2", "CheckBoxDoBreak", -1, 1, 2, false,
        u"Initialisiation à l'aide de 'Break' devrait être évitée lorsque étant connecté à un CC-Schnitte-2."_s);
    row("CheckBoxDoBreak fr 6021", "CheckBoxDoBreak", -1, 1, 0, false,
        u"Initialisiation à l'aide de 'Break' est requise lorsque étant connecté à une Mrkl.-6051-Interface ou un "
        u"IB."_s);
    row("CheckBoxDoBreak Intellibox", "CheckBoxDoBreak", -1, 0, 1, false,
        u"Initialisiation using 'Break' is required when being connected to a Mrkl 6051-Interface or an IB."_s);
    row("RadioButtonFXorMFX 0", "RadioButtonFXorMFX", 0, 0, 0, false, u"Select here the programming of a FX-Decoder."_s);
    row("RadioButtonFXorMFX 1", "RadioButtonFXorMFX", 1, 0, 0, false,
        u"Select here the programming of a +fx/M4-Decoder."_s);
    row("RadioButtonFXorMFX 2 de", "RadioButtonFXorMFX", 2, 2, 0, false,
        u"Programmierung eines mLD/mSD-Decoder auswählen."_s);
    // This row needs unit 2, since the DCC button is hidden for the other central units and
    // hoverShowsHelp only accepts shown controls.
    row("RadioButtonFXorMFX 3", "RadioButtonFXorMFX", 3, 0, 2, false, kDccButton);
    row("StaticTextRegV", "StaticTextRegV", -1, 0, 0, false, kRegister);
    row("EditFieldRegV", "EditFieldRegV", -1, 0, 0, false, kRegister);
    row("ComboBoxRegV", "ComboBoxRegV", -1, 0, 0, false, kRegister);
    const QString value = u"Enter here the value which should be send to the RegV or select one out of the list."_s;
    row("StaticTextValue", "StaticTextValue", -1, 0, 0, false, value);
    row("EditFieldValue", "EditFieldValue", -1, 0, 0, false, value);
    row("ComboBoxValue", "ComboBoxValue", -1, 0, 0, false, value);
    // The address label, field and list are shown only for the CC-Schnitte-2. Only the edit-field
    // row checks the DCC decoder type, and it then expects the DCC text with default address 3
    // instead of 80.
    row("StaticTextMM2Addr", "StaticTextMM2Addr", -1, 0, 2, false, kAddressMM2);
    row("EditFieldMM2Addr DCC", "EditFieldMM2Addr", -1, 0, 2, true, kAddressDcc);
    row("ComboBoxMM2Addr", "ComboBoxMM2Addr", -1, 0, 2, false, kAddressMM2);
    // These two rows pick the Intellibox, the only central unit that shows the Special Options
    // boxes.
    row("CheckBoxIBprecheckSO", "CheckBoxIBprecheckSO", -1, 0, 1, false, kPrecheck);
    row("CheckBoxIBoverrideSO", "CheckBoxIBoverrideSO", -1, 0, 1, false, kOverride);
    row("PushButtonApply (disabled)", "PushButtonApply", -1, 0, 0, false,
        u"Pushing this button will start the decoder programming."_s);
    row("BevelButtonStopGo 0", "BevelButtonStopGo", 0, 0, 0, false,
        u"Setting the digital central unit to 'Stop'. Only possible if the central unit was initialized."_s);
    row("BevelButtonStopGo 1", "BevelButtonStopGo", 1, 0, 0, false,
        u"Setting the digital central unit to 'Go'. Only possible if the central unit was initialized."_s);
    // The F0 button and the GFP group below are CC-Schnitte-2 controls, so their rows choose unit
    // 2.
    row("BevelButtonStopGo 2", "BevelButtonStopGo", 2, 0, 2, false,
        u"Send 'F0'-command for the selected MM2-address. Only possible if the central unit was initialized."_s);
    row("GroupBoxCCSchnitteGFP", "GroupBoxCCSchnitteGFP", -1, 0, 2, false,
        u"Send the protocol-selection-command through the CC-Schnitte-2 to the GFP of the connected unit. Only "
        u"possible if the central unit was initialized."_s);
}

void TestHoverHelp::hoverShowsHelp()
{
    QFETCH(QString, control);
    QFETCH(int, member);
    QFETCH(int, language);
    QFETCH(int, unit);
    QFETCH(bool, dcc);
    QFETCH(QString, text);
    WindowMFX *w = reopen(language);
    // Rows for unit 0 skip the pick and take the central unit the reopened window starts with.
    if (unit != 0)
        choose(w, unit);
    // The decoder type is set before the pointer enters, because the help variant is chosen at the
    // moment of the hover.
    if (dcc)
        w->ui.RadioButtonFXorMFX[3]->setChecked(true);
    moveAway(w);
    // An empty area before the hover shows that the text compared below comes from this hover and
    // nothing earlier.
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());

    // A null result means the name or member did not match any control, and the row fails here,
    // not with a crash.
    QWidget *c = w->control(control, member);
    QVERIFY(c);
    QVERIFY2(!c->isHidden(), "the control is shown for this central unit");
    // The GFP group is entered on its own frame, not on a protocol box.
    QTest::mouseMove(c, control == "GroupBoxCCSchnitteGFP" ? QPoint(3, 3) : QPoint());
    QCOMPARE(w->ui.StaticTextMessage->text(), text);

    moveAway(w);
    // Leaving the control must empty the area again, so the next row starts from a clean message.
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
}

void TestHoverHelp::movingFromControlToControl()
{
    WindowMFX *w = reopen(0);
    moveAway(w);
    QTest::mouseMove(w->ui.EditFieldRegV);
    QCOMPARE(w->ui.StaticTextMessage->text(), kRegister);
    // The first control is left before the next is entered.
    QTest::mouseMove(w->ui.CheckBoxCTSon);
    QCOMPARE(w->ui.StaticTextMessage->text(), kCtsOn);
    // The port check's result goes as soon as the pointer leaves its button.
    QTest::mouseMove(w->ui.PushButtonResetPort);
    // Written while the pointer rests on the port-check button, as a port check would.
    // ListBoxResults has no help of its own, so an empty area proves that leaving the button
    // cleared the message.
    w->ui.StaticTextMessage->setText(u"Port is working."_s);
    QTest::mouseMove(w->ui.ListBoxResults);
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
}

void TestHoverHelp::controlsWithoutHelpLeaveTheMessage()
{
    WindowMFX *w = reopen(0);
    moveAway(w);
    const QString shown = u"Port is working."_s;
    // The message is set after the pointer is moved away, so no pending leave can clear it. Each
    // control must neither replace it on entry nor empty it on exit.
    w->ui.StaticTextMessage->setText(shown);
    for (QWidget *c : {static_cast<QWidget *>(w->ui.ListBoxResults), static_cast<QWidget *>(w->ui.StaticTextMessage),
                       static_cast<QWidget *>(w->ui.StaticTextReply),
                       static_cast<QWidget *>(w->ui.CheckBoxTranslateZero)}) {
        QTest::mouseMove(c);
        QVERIFY2(w->ui.StaticTextMessage->text() == shown, qPrintable(c->objectName()));
        moveAway(w);
        QVERIFY2(w->ui.StaticTextMessage->text() == shown, qPrintable(c->objectName()));
    }
}

void TestHoverHelp::nothingChangesDuringAWrite()
{
    WindowMFX *w = reopen(0);
    moveAway(w);
    // Programming mode must be on before DisplayInfoText(1). Step 1 is then the STOP step, whose
    // message every later check expects to stay unchanged.
    w->ShowProgrammingMode(true);
    QVERIFY(w->WeAreInProgrammingMode);
    w->DisplayInfoText(1);
    const QString step = u"Sending STOP command..."_s;
    QCOMPARE(w->ui.StaticTextMessage->text(), step);
    QTest::mouseMove(w->ui.EditFieldRegV);
    QCOMPARE(w->ui.StaticTextMessage->text(), step);
    QTest::mouseMove(w->ui.CheckBoxCTSon);
    QCOMPARE(w->ui.StaticTextMessage->text(), step);
    moveAway(w);
    QCOMPARE(w->ui.StaticTextMessage->text(), step);
    // A direct call at (-1,-1) lies outside every help region. Outside programming mode such a
    // call would empty the area, as the gate rows with empty text show; here the step message must
    // stay.
    w->DisplayHelpTexts(-1, -1);
    QCOMPARE(w->ui.StaticTextMessage->text(), step);

    // Once programming mode ends, hovering gives help again. The final move away leaves the window
    // without a message.
    w->ShowProgrammingMode(false);
    QTest::mouseMove(w->ui.EditFieldRegV);
    QCOMPARE(w->ui.StaticTextMessage->text(), kRegister);
    moveAway(w);
}

void TestHoverHelp::variantFollowsCentralUnitAtNextHover()
{
    WindowMFX *w = reopen(0);
    moveAway(w);
    QTest::mouseMove(w->ui.PopupMenuBaud);
    QCOMPARE(w->ui.StaticTextMessage->text(), kBaud2400);
    choose(w, 2);
    // Switching to the CC-Schnitte-2 while the pointer rests on the baud list keeps the 2400 text.
    // The new text appears only after leaving and entering again.
    QCOMPARE(w->ui.StaticTextMessage->text(), kBaud2400);
    moveAway(w);
    QTest::mouseMove(w->ui.PopupMenuBaud);
    QCOMPARE(w->ui.StaticTextMessage->text(), kBaud500000);
    moveAway(w);
}

void TestHoverHelp::gatesAndOrder_data()
{
    // Each row calls DisplayHelpTexts at a point and expects the help of the first region there
    // whose control is shown, or an empty area when no such region exists.
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("showIntelliboxBoxes");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("text");
    // CheckBoxIBprecheckSO's point lies in the address region as well.
    QTest::newRow("(22,212) Intellibox") << 1 << false << QPoint(22, 212) << kPrecheck;
    // The same point gives the address help for the CC-Schnitte-2 and nothing for the 6021, where
    // neither the address controls nor the Intellibox boxes are shown.
    QTest::newRow("(22,212) CC-Schnitte-2") << 2 << false << QPoint(22, 212) << kAddressMM2;
    QTest::newRow("(22,212) 6021") << 0 << false << QPoint(22, 212) << QString();
    // No central unit shows the address controls and the Intellibox boxes together, so this row
    // shows the boxes by hand. The address region then wins, as it is checked before the precheck
    // box.
    QTest::newRow("(22,212) address and boxes shown: address first") << 2 << true << QPoint(22, 212) << kAddressMM2;
    // This point gets no help text for the CC-Schnitte-2.
    QTest::newRow("(22,230) CC-Schnitte-2") << 2 << false << QPoint(22, 230) << QString();
    QTest::newRow("(22,260) Intellibox") << 1 << false << QPoint(22, 260) << kOverride;
    QTest::newRow("(22,260) 6021") << 0 << false << QPoint(22, 260) << QString();
    // The DCC button's region has no gate.
    QTest::newRow("(296,82) DCC button hidden") << 0 << false << QPoint(296, 82) << kDccButton;
    // A point just to the right of the central-unit list gets no help text.
    QTest::newRow("(280,12) just right of the central-unit list") << 0 << false << QPoint(280, 12) << QString();
}

void TestHoverHelp::gatesAndOrder()
{
    QFETCH(int, unit);
    QFETCH(bool, showIntelliboxBoxes);
    QFETCH(QPoint, point);
    QFETCH(QString, text);
    WindowMFX *w = reopen(0);
    choose(w, unit);
    // The boxes are shown after the choice, so the choice cannot hide them again before the call.
    if (showIntelliboxBoxes) {
        w->ui.CheckBoxIBprecheckSO->show();
        w->ui.CheckBoxIBoverrideSO->show();
    }
    // A non-empty message is set first, so that rows expecting an empty string prove the call
    // itself emptied the area.
    w->ui.StaticTextMessage->setText(u"Port is working."_s);
    w->DisplayHelpTexts(point.x(), point.y());
    QCOMPARE(w->ui.StaticTextMessage->text(), text);
}

KESTROW_TEST_MAIN(TestHoverHelp)
#include "tst_hoverhelp.moc"
