// The decoder-type buttons, the register, value and address fields and the
// pick lists beside them, through the real window; how the window's pop-up
// lists open and that none of them turns on the mouse wheel.
#include "KestrowTest.h"

#include "links/SerialPorts.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include "TestMain.h"

namespace {

// Passed to open() in place of a type, it leaves no type button checked.
constexpr int kNoType = -1; // no decoder type selected
// Rows of PopupMenuDevice, as pickRow selects them.
constexpr int k6021 = 0, kIntellibox = 1, kCCSchnitte2 = 2;
// Indices into RadioButtonFXorMFX, which GetMfxTypeSelected also reports after a click.
constexpr int kFX = 0, kM4 = 1, kMLD = 2, kDCC = 3;

// A snapshot of every row text, so that a list can be compared before and after an action.
QStringList rowsOf(const QComboBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->itemText(i);
    return rows;
}

} // namespace

class TestPickLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void decoderType_data();
    void decoderType();
    void addressFollowsDecoderType_data();
    void addressFollowsDecoderType();
    void typedRegister_data();
    void typedRegister();
    void pickedRegister_data();
    void pickedRegister();
    void pickedValue_data();
    void pickedValue();
    void valueListKeepsItsRows();
    void longListsOpenBounded_data();
    void longListsOpenBounded();
    void rowsOpenWhole_data();
    void rowsOpenWhole();
    void wheelChangesNoList_data();
    void wheelChangesNoList();
    void cleanupTestCase();

private:
    // A new window in that language, with that central unit and decoder type.
    WindowMFX *open(int language, int unit, int type);
    // Picks a device row, through pickRow, on whatever window instance() returns.
    void choose(int unit);
    // A real mouse click, so that the window's click handling runs; the visibility check fails if
    // the button is hidden, which is why open() chooses the CC-Schnitte-2 unit before clicking
    // DCC.
    void clickType(int type);
    // Checks that the row exists before picking it, so a missing row fails here instead of
    // silently picking nothing.
    void pick(QComboBox *list, int row);
};

void TestPickLists::initTestCase()
{
    // Every row opens a new window, and a new window lists the serial ports
    // afresh: the system's listing walks every tty through udev, which was
    // most of this program's time (and more under the sanitizers). These
    // lists do not depend on the ports, so the window is given none.
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    kestrowtest::startProgram(0);
}

// Closes any open window so that each test row starts from a freshly built window in the given
// language.
WindowMFX *TestPickLists::open(int language, int unit, int type)
{
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    App::instance()->gLanguage = language;
    WindowMFX *w = WindowMFX::instance();
    if (type == kNoType) {
        // Leaving the CC-Schnitte-2 deselects DCC and selects nothing else.
        choose(kCCSchnitte2);
        clickType(kDCC);
        // Leaving the CC-Schnitte-2 for its own unit would not happen, so that unit ends on the
        // 6021 instead; open(0, kIntellibox, kNoType) chooses units 2, then DCC, then 1.
        choose(unit == kCCSchnitte2 ? k6021 : unit);
    } else {
        // DCC forces the CC-Schnitte-2 unit: open(0, k6021, kDCC) still ends on unit 2, since
        // clickType needs the DCC button visible.
        choose(unit == kCCSchnitte2 || type == kDCC ? kCCSchnitte2 : unit);
        clickType(type);
    }
    return w;
}

void TestPickLists::choose(int unit)
{
    QComboBox *device = WindowMFX::instance()->ui.PopupMenuDevice;
    kestrowtest::pickRow(device, unit);
}

void TestPickLists::clickType(int type)
{
    QRadioButton *button = WindowMFX::instance()->ui.RadioButtonFXorMFX[type];
    QVERIFY(button->isVisibleTo(WindowMFX::instance()));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
}

void TestPickLists::pick(QComboBox *list, int row)
{
    QVERIFY(row < list->count());
    kestrowtest::pickRow(list, row);
}

// Per language and type, the register list's count, first and last rows and the two labels: FX
// gives 4 rows, +fx/M4 24, mLD/mSD 28 and DCC 42, and only DCC relabels the fields to CV and DCC
// address.
void TestPickLists::decoderType_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("regLabel");
    QTest::addColumn<QString>("addrLabel");

    QTest::newRow("FX en") << 0 << kFX << 4 << "01 - Decoder address" << "08 - Decoder-Reset to factory defaults"
                           << "RegV:" << "MM2-addr.:";
    QTest::newRow("+fx/M4 en") << 0 << kM4 << 24 << "01 - Decoder address"
                               << "79 - Maximum speed in analogue mode AC" << "RegV:" << "MM2-addr.:";
    QTest::newRow("mLD/mSD en") << 0 << kMLD << 28 << "01 - Decoder address"
                                << "79 - Maximum speed in analogue mode AC" << "RegV:" << "MM2-addr.:";
    QTest::newRow("DCC en") << 0 << kDCC << 42 << "01 - Decoder address" << "94 - Speed table" << "CV:"
                            << "DCC-addr.:";
    QTest::newRow("FX fr") << 1 << kFX << 4 << "01 - Adresse digitale" << "08 - Decoder-Reset" << "RegV:"
                           << "MM2-Adr.:";
    QTest::newRow("DCC fr") << 1 << kDCC << 42 << "01 - Adresse digitale" << "94 - Table de vitesse" << "CV:"
                            << "DCC-Adr.:";
    QTest::newRow("mLD/mSD de") << 2 << kMLD << 28 << "01 - Lokadresse"
                                << QString::fromUtf8("79 - Höchstgeschwindigkeit Analogbetrieb AC") << "RegV:"
                                << "MM2-Adr.:";
    QTest::newRow("DCC de") << 2 << kDCC << 42 << "01 - Lokadresse" << "94 - Geschwindigkeitkennlinie" << "CV:"
                            << "DCC-Adr.:";
    QTest::newRow("FX nl") << 4 << kFX << 4 << "01 - Adres" << "08 - Decoder resetten" << "RegV:" << "MM2-Adr.:";
    QTest::newRow("+fx/M4 nl") << 4 << kM4 << 24 << "01 - Adres (hoofadres)" << "79 - Maximumsnelheid AC analoog"
                               << "RegV:" << "MM2-Adr.:";
    QTest::newRow("DCC nl") << 4 << kDCC << 42 << "01 - Adres (hoofadres)" << "94 - Snelheidstabel" << "CV:"
                            << "DCC-Adr.:";
}

// A click on a decoder type relabels the window and rebuilds the register
// list; the fields and the value list stay as they are.
void TestPickLists::decoderType()
{
    QFETCH(int, language);
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, regLabel);
    QFETCH(QString, addrLabel);

    // Start from the other side of DCC, so that the labels must change.
    WindowMFX *w = open(language, kCCSchnitte2, type == kDCC ? kM4 : kDCC);
    w->ui.EditFieldRegV->setText(QStringLiteral("05"));
    w->ui.EditFieldValue->setText(QStringLiteral("7"));
    // Setting register "05" has already built 63 value rows; the same count after the click shows
    // that the type change does not touch the value list.
    QCOMPARE(w->ui.ComboBoxValue->count(), 63);
    clickType(type);

    QCOMPARE(w->GetMfxTypeSelected(), type);
    QComboBox *regs = w->ui.ComboBoxRegV;
    QCOMPARE(regs->count(), count);
    QCOMPARE(regs->itemText(0), first);
    QCOMPARE(regs->itemText(count - 1), last);
    // The rebuilt register list has no row selected.
    QCOMPARE(regs->currentIndex(), -1);
    QCOMPARE(w->ui.StaticTextRegV->text(), regLabel);
    QCOMPARE(w->ui.StaticTextMM2Addr->text(), addrLabel);
    // The result column heading is the register label without its colon: "CV:" gives "CV".
    QCOMPARE(w->ui.ListBoxResults->headerItem()->text(0), regLabel.chopped(1));
    QCOMPARE(w->ui.EditFieldRegV->text(), QStringLiteral("05"));
    QCOMPARE(w->ui.EditFieldValue->text(), QStringLiteral("7"));
    QCOMPARE(w->ui.ComboBoxValue->count(), 63);
}

// Switching to DCC turns 80 or an entered 12 into 3; switching to any other type turns a text of
// exactly "3" into 80, even a 3 typed under FX, and leaves "12", "80", empty and "03" alone, since
// the match is on the text, not the number.
void TestPickLists::addressFollowsDecoderType_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("after");

    QTest::newRow("DCC from 80") << kM4 << "80" << kDCC << "3";
    QTest::newRow("DCC over an entered address") << kFX << "12" << kDCC << "3";
    QTest::newRow("DCC again") << kDCC << "3" << kDCC << "3";
    QTest::newRow("+fx/M4 after DCC") << kDCC << "3" << kM4 << "80";
    QTest::newRow("FX after DCC") << kDCC << "3" << kFX << "80";
    QTest::newRow("mLD/mSD after DCC") << kDCC << "3" << kMLD << "80";
    QTest::newRow("a 3 typed without DCC") << kFX << "3" << kMLD << "80";
    QTest::newRow("an entered address stays") << kDCC << "12" << kFX << "12";
    QTest::newRow("80 stays") << kDCC << "80" << kM4 << "80";
    QTest::newRow("empty stays") << kDCC << "" << kMLD << "";
    QTest::newRow("03 is not 3") << kDCC << "03" << kFX << "03";
}

void TestPickLists::addressFollowsDecoderType()
{
    QFETCH(int, from);
    QFETCH(QString, before);
    QFETCH(int, to);
    QFETCH(QString, after);

    // The CC-Schnitte-2 unit is used for every row so that the DCC button is available both before
    // and after.
    WindowMFX *w = open(0, kCCSchnitte2, from);
    w->ui.EditFieldMM2Addr->setText(before);
    clickType(to);
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), after);
}

// The value list that typing a register builds, by unit and type: the same register can give rows
// under one type and none under another, and register 1 lists 80 addresses on the 6021 and 255 on
// the other units, even with no type.
void TestPickLists::typedRegister_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("05, +fx/M4") << 0 << k6021 << kM4 << "05" << 63 << "1" << "63";
    QTest::newRow("05, DCC") << 0 << kCCSchnitte2 << kDCC << "05" << 63 << "1" << "63";
    // "3abc" gives the same 63 rows as register 3, so only the leading number of the text counts.
    QTest::newRow("3 and more, FX") << 0 << k6021 << kFX << "3abc" << 63 << "1" << "63";
    QTest::newRow("2, +fx/M4") << 0 << k6021 << kM4 << "2" << 63 << "1" << "63";
    QTest::newRow("2, FX") << 0 << k6021 << kFX << "2" << 0 << "" << "";
    QTest::newRow("52, mLD/mSD") << 0 << k6021 << kMLD << "52" << 64 << "0 - AUX5+AUX6" << "63";
    QTest::newRow("52, FX") << 0 << k6021 << kFX << "52" << 0 << "" << "";
    QTest::newRow("52, DCC") << 0 << kCCSchnitte2 << kDCC << "52" << 0 << "" << "";
    QTest::newRow("52, mLD/mSD, nl") << 4 << kIntellibox << kMLD << "52" << 64 << "0 - AUX5+AUX6" << "63";
    QTest::newRow("1, 6021, FX") << 0 << k6021 << kFX << "1" << 80 << "1" << "80";
    QTest::newRow("1, 6021, mLD/mSD") << 0 << k6021 << kMLD << "1" << 80 << "1" << "80";
    QTest::newRow("1, Intellibox, +fx/M4") << 0 << kIntellibox << kM4 << "1" << 255 << "1" << "255";
    QTest::newRow("1, Intellibox, no type") << 0 << kIntellibox << kNoType << "1" << 255 << "1" << "255";
    QTest::newRow("1, 6021, no type") << 0 << k6021 << kNoType << "1" << 80 << "1" << "80";
    QTest::newRow("1, CC-Schnitte-2, DCC") << 0 << kCCSchnitte2 << kDCC << "1" << 255 << "1" << "255";
    QTest::newRow("17, DCC") << 0 << kCCSchnitte2 << kDCC << "17" << 0 << "" << "";
    QTest::newRow("17, mLD/mSD, 6021") << 0 << k6021 << kMLD << "17" << 80 << "1" << "80";
    QTest::newRow("74, mLD/mSD, CC-Schnitte-2") << 0 << kCCSchnitte2 << kMLD << "74" << 255 << "1" << "255";
    QTest::newRow("73, +fx/M4, de") << 2 << k6021 << kM4 << "73" << 3 << "0 - Alles vergessen"
                                    << "7 - Geschwindigkeit und Funktionsstatus merken und nach Reset mit ABV "
                                       "wieder anfahren";
    QTest::newRow("73, mLD/mSD, fr") << 1 << k6021 << kMLD << "73" << 3 << "0 - oublier tout"
                                     << QString::fromUtf8("7 - retenir la vitesse et l'état des fonctions et "
                                                          "démarrer avec la vitesse d'apres un reset");
    QTest::newRow("73, FX") << 0 << k6021 << kFX << "73" << 0 << "" << "";
    QTest::newRow("64, +fx/M4") << 0 << k6021 << kM4 << "64" << 63 << "1" << "63";
    QTest::newRow("65, +fx/M4") << 0 << k6021 << kM4 << "65" << 0 << "" << "";
    QTest::newRow("8, FX") << 0 << k6021 << kFX << "8" << 0 << "" << "";
    QTest::newRow("letters") << 0 << k6021 << kM4 << "abc" << 0 << "" << "";
    QTest::newRow("cleared") << 0 << k6021 << kM4 << "" << 0 << "" << "";
    QTest::newRow("negative") << 0 << k6021 << kM4 << "-1" << 0 << "" << "";
    // 4294967297 is 2^32 + 1; wrapped to 32 bits it would read as register 1, which lists
    // addresses, so the empty list shows the number is refused whole.
    QTest::newRow("beyond 32 bits") << 0 << k6021 << kM4 << "99999999999" << 0 << "" << "";
    QTest::newRow("1 beyond 32 bits") << 0 << k6021 << kM4 << "4294967297" << 0 << "" << "";
}

// Typing into the register field rebuilds the value list at every key; no
// value row is picked and the value field keeps its text.
void TestPickLists::typedRegister()
{
    QFETCH(int, language);
    QFETCH(int, unit);
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    WindowMFX *w = open(language, unit, type);
    QLineEdit *field = w->ui.EditFieldRegV;
    QComboBox *values = w->ui.ComboBoxValue;
    // A new window's value list is empty until a register is entered.
    QCOMPARE(values->count(), 0);
    w->ui.EditFieldValue->setText(QStringLiteral("42"));
    // Whatever the field held before is typed over.
    field->setText(QStringLiteral("5"));
    // The list is filled before typing, so a count of 0 afterwards means typing emptied it, not
    // that it was never filled.
    QCOMPARE(values->count(), 63);
    // With all text selected, the typed keys replace it, and for the empty row Backspace deletes
    // it.
    field->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, typed);
    // The field kept every key, so the list below was built from exactly the typed text.
    QCOMPARE(field->text(), typed);

    QCOMPARE(values->count(), count);
    if (count > 0) {
        QCOMPARE(values->itemText(0), first);
        QCOMPARE(values->itemText(count - 1), last);
    }
    QCOMPARE(values->currentIndex(), -1);
    QCOMPARE(w->ui.EditFieldValue->text(), QStringLiteral("42"));
}

// Row is an index into the type's register list and field the full text it must put in the
// register field; count and first describe the value list built from that register.
void TestPickLists::pickedRegister_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");

    QTest::newRow("FX 03") << 0 << k6021 << kFX << 1 << "03 - Acceleration and deceleration rate" << 63 << "1";
    QTest::newRow("FX 08") << 0 << k6021 << kFX << 3 << "08 - Decoder-Reset to factory defaults" << 0 << "";
    QTest::newRow("FX 01, 6021") << 0 << k6021 << kFX << 0 << "01 - Decoder address" << 80 << "1";
    QTest::newRow("+fx/M4 01, Intellibox") << 0 << kIntellibox << kM4 << 0 << "01 - Decoder address" << 255 << "1";
    QTest::newRow("+fx/M4 73") << 0 << k6021 << kM4 << 18 << "73 - Storage options" << 3 << "0 - amnesia";
    QTest::newRow("+fx/M4 62 nl") << 4 << k6021 << kM4 << 15 << "62 - Random interval max." << 63 << "1";
    QTest::newRow("mLD/mSD 52 de") << 2 << k6021 << kMLD << 12 << "52 - Motortyp" << 64 << "0 - AUX5+AUX6";
    QTest::newRow("mLD/mSD 74, Intellibox")
        << 0 << kIntellibox << kMLD << 22 << "74 - Storage options 'direction of travel'" << 255 << "1";
    QTest::newRow("DCC 03") << 0 << kCCSchnitte2 << kDCC << 2 << "03 - Acceleration rate" << 63 << "1";
    QTest::newRow("DCC 17") << 0 << kCCSchnitte2 << kDCC << 8 << "17 - Long address" << 0 << "";
    QTest::newRow("DCC 29") << 0 << kCCSchnitte2 << kDCC << 12 << "29" << 0 << "";
    QTest::newRow("DCC 73 speed table") << 0 << kCCSchnitte2 << kDCC << 20 << "73 - Speed table" << 0 << "";
}

// Picking a register row puts the whole row into the register field and
// builds that register's values.
void TestPickLists::pickedRegister()
{
    QFETCH(int, language);
    QFETCH(int, unit);
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(int, count);
    QFETCH(QString, first);

    // The register field is first set to other text, which picking a row must replace.
    WindowMFX *w = open(language, unit, type);
    w->ui.EditFieldValue->setText(QStringLiteral("42"));
    w->ui.EditFieldRegV->setText(QStringLiteral("what was typed"));
    pick(w->ui.ComboBoxRegV, row);

    QCOMPARE(w->ui.EditFieldRegV->text(), field);
    QComboBox *values = w->ui.ComboBoxValue;
    QCOMPARE(values->count(), count);
    if (count > 0)
        QCOMPARE(values->itemText(0), first);
    QCOMPARE(values->currentIndex(), -1);
    QCOMPARE(w->ui.EditFieldValue->text(), QStringLiteral("42"));
}

// Row indexes the value list built from regV; value is the number picked. Address lists start at
// 1, so row 79 gives 80 and row 254 gives 255, while the motor-type rows start at 0, so row 51
// gives 51.
void TestPickLists::pickedValue_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("regV");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");

    QTest::newRow("storage option 7") << 0 << k6021 << kM4 << "73" << 2 << "7";
    // The register field holds a description after the number, and the value list is still built
    // from the leading 73.
    QTest::newRow("storage option 3, fr") << 1 << k6021 << kMLD << "73 - Enregistrer" << 1 << "3";
    QTest::newRow("storage option 0, de") << 2 << k6021 << kM4 << "73" << 0 << "0";
    QTest::newRow("motor type 0") << 0 << k6021 << kMLD << "52" << 0 << "0";
    QTest::newRow("motor type 8, bare") << 0 << k6021 << kMLD << "52" << 8 << "8";
    QTest::newRow("motor type 51, nl") << 4 << k6021 << kMLD << "52" << 51 << "51";
    QTest::newRow("motor type 63") << 0 << k6021 << kMLD << "52" << 63 << "63";
    QTest::newRow("address 80, 6021") << 0 << k6021 << kFX << "01" << 79 << "80";
    QTest::newRow("address 255, Intellibox") << 0 << kIntellibox << kFX << "1" << 254 << "255";
    QTest::newRow("address 255, CC-Schnitte-2") << 0 << kCCSchnitte2 << kDCC << "1" << 254 << "255";
    QTest::newRow("speed 1") << 0 << k6021 << kFX << "5" << 0 << "1";
    QTest::newRow("speed 63") << 0 << k6021 << kFX << "5" << 62 << "63";
}

// Picking a value row puts its number, without the description, into the
// value field; the register field and the value list stay.
void TestPickLists::pickedValue()
{
    QFETCH(int, language);
    QFETCH(int, unit);
    QFETCH(int, type);
    QFETCH(QString, regV);
    QFETCH(int, row);
    QFETCH(QString, value);

    WindowMFX *w = open(language, unit, type);
    w->ui.EditFieldRegV->setText(regV);
    w->ui.EditFieldValue->setText(QStringLiteral("what was typed"));
    QComboBox *values = w->ui.ComboBoxValue;
    // Rows taken before picking, to prove the pick leaves the list as it was.
    const QStringList before = rowsOf(values);
    pick(values, row);

    QCOMPARE(w->ui.EditFieldValue->text(), value);
    QCOMPARE(w->ui.EditFieldRegV->text(), regV);
    QCOMPARE(rowsOf(values), before);
}

// The value list is rebuilt only from the register field: a new decoder
// type, language or central unit leaves its rows as they were built.
void TestPickLists::valueListKeepsItsRows()
{
    WindowMFX *w = open(0, k6021, kMLD);
    QComboBox *values = w->ui.ComboBoxValue;
    // Register 52 under mLD/mSD builds 64 motor-type rows.
    w->ui.EditFieldRegV->setText(QStringLiteral("52"));
    const QStringList motorTypes = rowsOf(values);
    QCOMPARE(motorTypes.size(), 64);
    QCOMPARE(motorTypes.at(2), QStringLiteral("2 - non regulated motor"));

    clickType(kFX);
    QCOMPARE(rowsOf(values), motorTypes);
    App::instance()->gLanguage = 2;
    App::instance()->AdjustMenusToLanguage();
    QCOMPARE(rowsOf(values), motorTypes);
    // The next key builds the list for the type and language of now.
    QTest::keyClick(w->ui.EditFieldRegV, Qt::Key_End);
    // End then Backspace leaves "5", and typing "2" gives "52" again, now under FX, where register
    // 52 has no values, so the list empties.
    QTest::keyClick(w->ui.EditFieldRegV, Qt::Key_Backspace);
    QTest::keyClicks(w->ui.EditFieldRegV, QStringLiteral("2"));
    QCOMPARE(values->count(), 0);
    clickType(kMLD);
    // Back under mLD/mSD and with German set, a register text carrying a description rebuilds the
    // list in German.
    w->ui.EditFieldRegV->setText(QStringLiteral("52 - Motortyp"));
    QCOMPARE(values->itemText(2), QStringLiteral("2 - ungeregelter Motor"));

    // Register 1 keeps the 6021's 80 addresses after another unit is chosen.
    w->ui.EditFieldRegV->setText(QStringLiteral("1"));
    // Register 1 lists the 6021's 80 addresses; choosing the Intellibox keeps those 80 rows until
    // the register field changes, and "01" then gives 255.
    QCOMPARE(values->count(), 80);
    choose(kIntellibox);
    QCOMPARE(values->count(), 80);
    w->ui.EditFieldRegV->setText(QStringLiteral("01"));
    QCOMPARE(values->count(), 255);
    // Resets the language to English for the tests that follow.
    App::instance()->gLanguage = 0;
    App::instance()->AdjustMenusToLanguage();
}

// Clears the port enumerator set in initTestCase and in wheelChangesNoList.
void TestPickLists::cleanupTestCase()
{
    engine::SetSerialPortEnumerator({});
}

// Each list holds enough rows to need a scroll bar: 255 values for register 1 on the
// CC-Schnitte-2, 255 addresses, 42 DCC registers.
void TestPickLists::longListsOpenBounded_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("values of register 1") << "ComboBoxValue" << 255;
    QTest::newRow("addresses") << "ComboBoxMM2Addr" << 255;
    QTest::newRow("DCC registers") << "ComboBoxRegV" << 42;
}

// A pick list of many rows opens with about twenty rows and a scroll bar, not
// as a column the height of the screen; it opens as wide as its rows.
void TestPickLists::longListsOpenBounded()
{
    QFETCH(QString, list);
    QFETCH(int, count);
    WindowMFX *w = open(0, kCCSchnitte2, kDCC);
    // Waits until the window is on screen, so the pop-up opens with real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->ui.EditFieldRegV->setText(QStringLiteral("1"));
    auto *box = qobject_cast<QComboBox *>(w->control(list));
    QVERIFY(box);
    QCOMPARE(box->count(), count);
    box->showPopup();
    QAbstractItemView *view = box->view();
    QVERIFY(kestrowtest::waitUntil([view] { return view->isVisible(); }));
    const int rowHeight = view->sizeHintForRow(0);
    // Rows in view are the viewport height divided by one row's height; a 400-pixel viewport with
    // 20-pixel rows shows 20.
    const int shown = view->viewport()->height() / rowHeight;
    const bool scrolls = view->verticalScrollBar()->isVisible();
    const int width = view->width();
    // The pop-up is closed before the checks, since a failing QVERIFY returns at once and would
    // leave it open.
    box->hidePopup();
    QVERIFY2(shown >= 15 && shown <= 21, qPrintable(QStringLiteral("%1 rows shown").arg(shown)));
    QVERIFY(scrolls);
    QVERIFY(width >= 320);
}

// For each language, the register list of each type and the values of registers 52 and 73; then
// the values of 01 and the address list in English, 26 rows in all. An empty reg keeps the
// register 1 that the test sets before the first opening.
void TestPickLists::rowsOpenWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("reg"); // the register whose values the value list holds
    const std::pair<const char *, int> languages[] = {{"en", 0}, {"fr", 1}, {"de", 2}, {"nl", 4}};
    const std::pair<const char *, int> types[] = {{"FX", kFX}, {"+fx/M4", kM4}, {"mLD/mSD", kMLD}, {"DCC", kDCC}};
    // Language is the row-name tag and code the value given to gLanguage; type and index likewise
    // for the decoder types.
    for (const auto &[language, code] : languages) {
        for (const auto &[type, index] : types)
            QTest::addRow("registers %s %s", type, language) << code << index << "ComboBoxRegV" << "";
        // The motor types and the storage options hold the longest rows.
        for (const char *reg : {"52", "73"})
            QTest::addRow("values of %s %s", reg, language) << code << kM4 << "ComboBoxValue" << reg;
    }
    QTest::newRow("values of 01") << 0 << kM4 << "ComboBoxValue" << "01";
    QTest::newRow("addresses") << 0 << kM4 << "ComboBoxMM2Addr" << "";
}

// An open pick list shows every row whole: it opens as wide as its widest
// row needs (measured in the font the list draws them in), within the
// screen, and shows twenty rows at a time. The width follows the rows the
// list holds now: each list was opened once before, with other rows.
void TestPickLists::rowsOpenWhole()
{
    QFETCH(int, language);
    QFETCH(int, type);
    QFETCH(QString, list);
    QFETCH(QString, reg);
    // Starts on the other of FX and DCC, so the clickType below must change the type; a DCC start
    // also chooses the CC-Schnitte-2 unit that a later DCC click needs.
    WindowMFX *w = open(0, kCCSchnitte2, type == kFX ? kDCC : kFX);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *box = qobject_cast<QComboBox *>(w->control(list));
    QVERIFY(box);
    // Register 1 fills the value list, so every list has rows to show on the first opening.
    w->ui.EditFieldRegV->setText(QStringLiteral("1"));
    QVERIFY(box->count() > 0);
    // The first opening and closing, with English rows of the starting type, so the second opening
    // must size itself for rows it has not shown before.
    box->showPopup();
    QVERIFY(kestrowtest::waitUntil([box] { return box->view()->isVisible(); }));
    box->hidePopup();
    QVERIFY(kestrowtest::waitUntil([box] { return !box->view()->isVisible(); }));

    App::instance()->gLanguage = language;
    App::instance()->AdjustMenusToLanguage();
    clickType(type);
    if (!reg.isEmpty())
        w->ui.EditFieldRegV->setText(reg);
    QVERIFY(box->count() > 0);
    box->showPopup();
    QAbstractItemView *view = box->view();
    QVERIFY(kestrowtest::waitUntil([view] { return view->isVisible(); }));
    // The item view draws a row's text within a margin on either side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics fm = view->fontMetrics();
    QStringList cut;
    int widest = 0;
    // Each row needs its text width plus a margin on both sides; a 300-pixel text with a 3-pixel
    // margin needs 306. Rows with less room are collected so that one failure names all of them.
    for (int i = 0; i < box->count(); ++i) {
        const QString row = box->itemText(i);
        const int need = fm.horizontalAdvance(row) + 2 * margin;
        widest = qMax(widest, need);
        // The row's place, as far as the view shows it.
        const int room = qMin(view->visualRect(view->model()->index(i, 0)).width(), view->viewport()->width());
        if (room < need)
            cut << QStringLiteral("\"%1\" needs %2 px, has %3").arg(row).arg(need).arg(room);
    }
    const QRect popup = view->window()->geometry();
    const QRect screen = box->screen()->availableGeometry();
    const int rowHeight = view->sizeHintForRow(0);
    const int shown = view->viewport()->height() / rowHeight;
    const bool scrolls = view->verticalScrollBar()->isVisible();
    const bool scrollsSideways = view->horizontalScrollBar()->isVisible();
    // Closed before the checks, so that a failure does not leave the pop-up open.
    box->hidePopup();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    QVERIFY(!scrollsSideways);
    QVERIFY2(screen.contains(popup), qPrintable(QStringLiteral("the list opens at %1,%2 %3 x %4")
                                                    .arg(popup.x()).arg(popup.y()).arg(popup.width())
                                                    .arg(popup.height())));
    // Up to 20 rows are shown: the 4 FX registers open without a scroll bar, the 42 DCC registers
    // show 20 rows and scroll.
    QCOMPARE(shown, qMin(box->count(), 20));
    QCOMPARE(scrolls, box->count() > 20);
    // Resets the language to English for the next row.
    App::instance()->gLanguage = 0;
    App::instance()->AdjustMenusToLanguage();
}

// Each list with the entry field it fills, or empty when the list has no such field.
void TestPickLists::wheelChangesNoList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("field");
    QTest::newRow("central unit") << "PopupMenuDevice" << "";
    QTest::newRow("port") << "PopupMenuPort" << "";
    QTest::newRow("baud") << "PopupMenuBaud" << "";
    QTest::newRow("data bits") << "PopupMenuData" << "";
    QTest::newRow("parity") << "PopupMenuParity" << "";
    QTest::newRow("stop bits") << "PopupMenuStopp" << "";
    QTest::newRow("registers") << "ComboBoxRegV" << "EditFieldRegV";
    QTest::newRow("values") << "ComboBoxValue" << "EditFieldValue";
    QTest::newRow("addresses") << "ComboBoxMM2Addr" << "EditFieldMM2Addr";
}

// A mouse wheel turned over a pop-up list, either way, leaves its choice and
// the entry field beside it as they were.
void TestPickLists::wheelChangesNoList()
{
    QFETCH(QString, list);
    QFETCH(QString, field);
    // Two fake ports give the port list rows a wheel could move to, so the count check below holds
    // for it as well.
    engine::SetSerialPortEnumerator([] {
        return QList<engine::SerialPortInfo>{{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
                                             {QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1")}};
    });
    WindowMFX *w = open(0, kCCSchnitte2, kM4);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Filling the fields builds the value list from register 05, so that list too has rows to move
    // to.
    w->ui.EditFieldRegV->setText(QStringLiteral("05"));
    w->ui.EditFieldValue->setText(QStringLiteral("7"));
    w->ui.EditFieldMM2Addr->setText(QStringLiteral("12"));
    auto *box = qobject_cast<QComboBox *>(w->control(list));
    QVERIFY(box);
    QVERIFY(box->isVisibleTo(w));
    QVERIFY(box->count() > 2);
    auto *edit = field.isEmpty() ? nullptr : qobject_cast<QLineEdit *>(w->control(field));
    const int row = box->currentIndex();
    const QString text = edit ? edit->text() : QString();
    // The unit is recorded and checked after every event, since a wheel turned over any list must
    // not change the chosen central unit.
    const int unit = w->ui.PopupMenuDevice->currentIndex();
    QCOMPARE(unit, kCCSchnitte2);

    // Each 120 is one standard notch: two notches one way and three back, with the checks after
    // every event, so a move that a later event undoes is still caught.
    for (int delta : {-120, -120, 120, 120, 120}) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        // Vertical angle delta only, no pixel delta, not inverted, at the box's centre.
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sent straight to the box, so the test does not depend on which widget is under the
        // mouse.
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), row);
        if (edit)
            QCOMPARE(edit->text(), text);
        QCOMPARE(w->ui.PopupMenuDevice->currentIndex(), unit);
    }
}

KESTROW_TEST_MAIN(TestPickLists)
#include "tst_picklists.moc"
