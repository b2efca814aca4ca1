// Choosing the central unit: which controls show, the line settings it
// proposes, the address list, and the decoder type when DCC is hidden.
#include "KestrowTest.h"

#include "links/PortRef.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include "TestMain.h"

class TestCentralUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void choice_data();
    void choice();
    void ccSchnitte2WithSixteenSpeeds();
    void leavingCCSchnitte2DeselectsDcc();
    void addressList();
    void directCommandsWaitForAnOpenPort();
    void repickingTheChosenUnitChangesNothing();
    void failedPortCheckLeavesNothingToClick();

private:
    WindowMFX *fresh();
    void choose(int unit);
};

void TestCentralUnit::initTestCase()
{
    kestrowtest::startProgram(0);
}

void TestCentralUnit::init()
{
    kestrowtest::resetRecords();
}

WindowMFX *TestCentralUnit::fresh()
{
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    return WindowMFX::instance();
}

void TestCentralUnit::choose(int unit)
{
    QComboBox *device = WindowMFX::instance()->ui.PopupMenuDevice;
    kestrowtest::pickRow(device, unit);
}

void TestCentralUnit::choice_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("ibBoxes");
    QTest::addColumn<bool>("ccs2Controls");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("doBreak");
    QTest::addColumn<bool>("translateZero");
    // The speed rows: 4 is 2400 baud, 7 is 19200, 17 is 500000.
    QTest::newRow("6021") << 1 << 0 << false << false << 4 << 3 << 0 << 2 << true << true;
    QTest::newRow("Intellibox keeps the speed") << 0 << 1 << true << false << 7 << 3 << 0 << 2 << true << true;
    QTest::newRow("Intellibox after CC-Schnitte-2") << 2 << 1 << true << false << 17 << 3 << 0 << 2 << true << false;
    QTest::newRow("CC-Schnitte-2") << 0 << 2 << false << true << 17 << 3 << 0 << 0 << false << false;
    QTest::newRow("6021 after CC-Schnitte-2") << 2 << 0 << false << false << 4 << 3 << 0 << 2 << true << false;
}

void TestCentralUnit::choice()
{
    QFETCH(int, before);
    QFETCH(int, unit);
    QFETCH(bool, ibBoxes);
    QFETCH(bool, ccs2Controls);
    QFETCH(int, baud);
    QFETCH(int, data);
    QFETCH(int, parity);
    QFETCH(int, stop);
    QFETCH(bool, doBreak);
    QFETCH(bool, translateZero);
    WindowMFX *w = fresh();
    QCOMPARE(w->ui.PopupMenuBaud->count(), 20);
    choose(before);
    // Settings the choice must overwrite, or leave alone.
    w->ui.PopupMenuBaud->setCurrentIndex(before == 2 ? 17 : 7);
    w->ui.PopupMenuData->setCurrentIndex(0);
    w->ui.PopupMenuParity->setCurrentIndex(2);
    w->ui.PopupMenuStopp->setCurrentIndex(1);
    w->ui.CheckBoxCTSon->setChecked(false);
    choose(unit);
    QCOMPARE(!w->ui.CheckBoxIBprecheckSO->isHidden(), ibBoxes);
    QCOMPARE(!w->ui.CheckBoxIBoverrideSO->isHidden(), ibBoxes);
    for (QWidget *c : {static_cast<QWidget *>(w->ui.StaticTextMM2Addr), static_cast<QWidget *>(w->ui.EditFieldMM2Addr),
                       static_cast<QWidget *>(w->ui.ComboBoxMM2Addr),
                       static_cast<QWidget *>(w->ui.RadioButtonFXorMFX[3]),
                       static_cast<QWidget *>(w->ui.BevelButtonStopGo[2]),
                       static_cast<QWidget *>(w->ui.GroupBoxCCSchnitteGFP)})
        QVERIFY2(!c->isHidden() == ccs2Controls, qPrintable(c->objectName()));
    QCOMPARE(w->ui.PopupMenuBaud->currentIndex(), baud);
    QCOMPARE(w->ui.PopupMenuData->currentIndex(), data);
    QCOMPARE(w->ui.PopupMenuParity->currentIndex(), parity);
    QCOMPARE(w->ui.PopupMenuStopp->currentIndex(), stop);
    QCOMPARE(w->ui.CheckBoxDoBreak->isChecked(), doBreak);
    QCOMPARE(w->ui.CheckBoxTranslateZero->isChecked(), translateZero);
    // The CTS box is never touched; Stop, Go, F0 and the protocols wait for a port.
    QVERIFY(!w->ui.CheckBoxCTSon->isChecked());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!w->ui.BevelButtonStopGo[i]->isEnabled());
    QVERIFY(!w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    QCOMPARE(w->IsCCSchnitte2(), unit == 2);
}

void TestCentralUnit::ccSchnitte2WithSixteenSpeeds()
{
    WindowMFX *w = fresh();
    while (w->ui.PopupMenuBaud->count() > 16)
        w->ui.PopupMenuBaud->removeItem(16);
    w->ui.PopupMenuStopp->setCurrentIndex(1);
    choose(2);
    // No speed chosen (read as 2400 baud); the rest as it was.
    QCOMPARE(w->ui.PopupMenuBaud->currentIndex(), -1);
    QCOMPARE(w->GetActualBaud(), 4);
    QCOMPARE(w->ui.PopupMenuStopp->currentIndex(), 1);
    QVERIFY(w->ui.CheckBoxDoBreak->isChecked());
    QVERIFY(!w->ui.CheckBoxTranslateZero->isChecked());
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("80"));
}

void TestCentralUnit::leavingCCSchnitte2DeselectsDcc()
{
    WindowMFX *w = fresh();
    choose(2);
    w->ui.RadioButtonFXorMFX[3]->click();
    QCOMPARE(w->GetMfxTypeSelected(), 3);
    w->AdjustDCCDependedToLanguage();
    QCOMPARE(w->ui.StaticTextRegV->text(), QStringLiteral("CV:"));
    choose(1);
    QCOMPARE(w->GetMfxTypeSelected(), -1);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!w->ui.RadioButtonFXorMFX[i]->isChecked());
    QCOMPARE(w->ui.StaticTextRegV->text(), QStringLiteral("RegV:"));
    QCOMPARE(w->ui.StaticTextMM2Addr->text(), QStringLiteral("MM2-addr.:"));
    QCOMPARE(w->ui.ListBoxResults->headerItem()->text(0), QStringLiteral("RegV"));
    // A decoder type can be chosen again afterwards.
    w->ui.RadioButtonFXorMFX[0]->click();
    QCOMPARE(w->GetMfxTypeSelected(), 0);
    // No central unit chosen at all is not the CC-Schnitte-2.
    w->ui.PopupMenuDevice->setCurrentIndex(-1);
    QVERIFY(!w->IsCCSchnitte2());
}

void TestCentralUnit::addressList()
{
    WindowMFX *w = fresh();
    QCOMPARE(w->ui.ComboBoxMM2Addr->count(), 0);
    choose(2);
    choose(0);
    choose(2);
    QComboBox *list = w->ui.ComboBoxMM2Addr;
    QCOMPARE(list->count(), 255);
    QCOMPARE(list->itemText(0), QStringLiteral("1"));
    QCOMPARE(list->itemText(254), QStringLiteral("255"));
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("80"));
    // Picking a row puts it into the field; another language leaves the list alone.
    kestrowtest::pickRow(list, 2);
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("3"));
    App::instance()->gLanguage = 2;
    w->SetWindowGerman();
    QCOMPARE(list->count(), 255);
    App::instance()->gLanguage = 0;
    // An empty field reads as 80, or 3 for a DCC decoder, and is filled in.
    w->ui.EditFieldMM2Addr->clear();
    QCOMPARE(w->GetUserDefinedMM2Address(), 80);
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("80"));
    w->ui.RadioButtonFXorMFX[3]->click();
    w->ui.EditFieldMM2Addr->clear();
    QCOMPARE(w->GetUserDefinedMM2Address(), 3);
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("3"));
    w->ui.EditFieldMM2Addr->setText(QStringLiteral("12abc"));
    QCOMPARE(w->GetUserDefinedMM2Address(), 12);
}

void TestCentralUnit::directCommandsWaitForAnOpenPort()
{
    WindowMFX *w = fresh();
    choose(2);
    // Without an open port every direct command beeps and shows nothing.
    w->ui.StaticTextMessage->setText(QStringLiteral("before"));
    w->ui.EditFieldMM2Addr->clear();
    w->ActionNothalt();
    w->ActionFreigabe();
    w->ActionSendF0(true);
    w->ActionGFPProtocols();
    QCOMPARE(kestrowtest::beeps(), 4);
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("before"));
    // F0 finds that there is no line before it reads the address, so the
    // empty field is not filled in.
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QString());
    // The F0 button keeps its pressed state even so, and toggles per click.
    QVERIFY(!w->ui.BevelButtonStopGo[2]->isChecked());
    w->BevelButtonStopGo_Action(2);
    QVERIFY(w->ui.BevelButtonStopGo[2]->isChecked());
    w->BevelButtonStopGo_Action(2);
    QVERIFY(!w->ui.BevelButtonStopGo[2]->isChecked());
    // Each picture button is one pixel narrower than the form's 39.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->ui.BevelButtonStopGo[i]->width(), 38);
}

void TestCentralUnit::repickingTheChosenUnitChangesNothing()
{
    WindowMFX *w = fresh();
    choose(2);
    w->ui.EditFieldMM2Addr->setText(QStringLiteral("12"));
    w->ui.CheckBoxTranslateZero->setChecked(true);
    w->ui.PopupMenuBaud->setCurrentIndex(5);
    w->EnableDirectCommands(true); // as after opening the port
    choose(2);
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("12"));
    QVERIFY(w->ui.CheckBoxTranslateZero->isChecked());
    QCOMPARE(w->ui.PopupMenuBaud->currentIndex(), 5);
    QVERIFY(w->ui.BevelButtonStopGo[0]->isEnabled());
    QVERIFY(w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    // Another row does change them.
    choose(0);
    QCOMPARE(w->ui.PopupMenuBaud->currentIndex(), 4);
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isEnabled());
}

// A port check that fails after the direct commands were enabled disables
// them: F0 then keeps its pressed state and a protocol box its tick, however
// often they are clicked.
void TestCentralUnit::failedPortCheckLeavesNothingToClick()
{
    WindowMFX *w = fresh();
    choose(2);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->EnableDirectCommands(true); // as after opening a port
    engine::PortRef gone;
    gone.kind = engine::PortRef::Kind::Serial;
    gone.name = QStringLiteral("ttyKestrowGone");
    gone.path = QStringLiteral("/nonexistent/ttyKestrowGone");
    gone.present = true;
    const std::optional<bool> opened = w->programmer().checkPort(gone, engine::LineSettings());
    QVERIFY(opened && !*opened);
    QCOMPARE(kestrowtest::messageBoxes().size(), 1);
    QVERIFY(kestrowtest::messageBoxes().first().startsWith(QStringLiteral("Could not open ttyKestrowGone")));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!w->ui.BevelButtonStopGo[i]->isEnabled());
    QVERIFY(!w->ui.GroupBoxCCSchnitteGFP->isEnabled());
    const bool ticked = w->ui.CheckBoxGFPProtocols[0]->isChecked();
    QTest::mouseClick(w->ui.BevelButtonStopGo[2], Qt::LeftButton);
    QTest::mouseClick(w->ui.CheckBoxGFPProtocols[0], Qt::LeftButton);
    QVERIFY(!w->ui.BevelButtonStopGo[2]->isChecked());
    QCOMPARE(w->ui.CheckBoxGFPProtocols[0]->isChecked(), ticked);
}

KESTROW_TEST_MAIN(TestCentralUnit)
#include "tst_centralunit.moc"
