/*
 * Drives the program's auxiliary windows, the CV29 and long-address calculators, the hints window
 * and the About box, through their menu items and widgets. It checks that each command shows
 * exactly one window, reuses it while open and builds a new one after a close. It also checks that
 * texts follow the chosen language and that the calculators produce the expected values. Helpers
 * in the anonymous namespace find open windows through each class's existing(), trigger MenuBar1
 * items by name and type into fields. cleanup closes every auxiliary window, flushes deferred
 * deletes, returns to English and brings the main window to the front, so each row starts from the
 * same state.
 */
#include "KestrowTest.h"

#include "auxwindows/WindowAbout.h"
#include "auxwindows/WindowCV29.h"
#include "auxwindows/WindowCVlongCalc.h"
#include "auxwindows/WindowFAQ.h"
#include "framework/Menus.h"
#include "framework/Version.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include "TestMain.h"

namespace {

// The auxiliary window of that name that the program holds open, or nullptr.
QMainWindow *openWindow(const QString &name)
{
    // Only these four names are known; any other name gives nullptr, the same answer as for a
    // closed window.
    if (name == QLatin1String("WindowCV29"))
        return WindowCV29::existing();
    if (name == QLatin1String("WindowCVlongCalc"))
        return WindowCVlongCalc::existing();
    if (name == QLatin1String("WindowFAQ"))
        return WindowFAQ::existing();
    if (name == QLatin1String("WindowAbout"))
        return WindowAbout::existing();
    return nullptr;
}

// The visible top-level windows of that name.
int visibleWindowsNamed(const QString &name)
{
    int n = 0;
    // Matches objectName among all top-level widgets and skips hidden ones, so a second visible
    // window of the same name would make the count 2.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            ++n;
    }
    return n;
}

// QVERIFY2 returns only from this helper, so a missing or disabled item records a failure while
// the caller carries on; the item name is the failure message.
void choose(const char *itemName)
{
    QAction *item = MenuBar1::instance()->item(QString::fromLatin1(itemName));
    QVERIFY2(item, itemName);
    QVERIFY2(item->isEnabled(), itemName);
    item->trigger();
}

void chooseLanguage(int language)
{
    // Languages are numbered 0 English, 1 French, 2 German, 4 Dutch; any other value, including 3,
    // selects English.
    switch (language) {
    case 1: choose("LanguageItemFrench"); break;
    case 2: choose("LanguageItemGerman"); break;
    case 4: choose("LanguageItemNederland"); break;
    default: choose("LanguageItemEnglish"); break;
    }
}

void closeAuxWindows()
{
    // Closed windows are freed by deferred delete, as menuItemOpensOneWindow shows, and flushing
    // those events here frees them before the next test starts.
    for (const char *name : {"WindowCV29", "WindowCVlongCalc", "WindowFAQ", "WindowAbout"}) {
        if (QMainWindow *w = openWindow(QString::fromLatin1(name)))
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The members of RadioButtonCV29 that are selected.
QList<int> selectedMembers(const WindowCV29 *w)
{
    QList<int> members;
    // Scans all twelve members in index order, so the list is ascending. The rows below read
    // member 2k+b as bit k having value b, so a full selection holds one member from each of the
    // six pairs.
    for (int i = 0; i < 12; ++i) {
        if (w->RadioButtonCV29[i]->isChecked())
            members << i;
    }
    return members;
}

// The nineteen texts of the CV29 calculator that follow the language, in the
// order in which they are written.
QStringList cv29LanguageTexts(const WindowCV29 *w)
{
    QStringList t;
    // The order must match cv29Texts_data: six group titles, members 0 to 9, then the live box,
    // the calculate button and the note. Members 10 and 11 are left out because they keep the
    // form's texts in every language.
    for (QGroupBox *box : {w->GroupBox1, w->GroupBox2, w->GroupBox3, w->GroupBox4, w->GroupBox5, w->GroupBox6})
        t << box->title();
    for (int i = 0; i < 10; ++i)
        t << w->RadioButtonCV29[i]->text();
    t << w->CheckBoxLive->text() << w->PushButtonCalc->text() << w->HinweisText1->text();
    return t;
}

// Returns nullptr when the menu built no window and also when the window did not become active in
// time, so one QVERIFY(w) in the caller covers both cases.
WindowCV29 *openCV29()
{
    choose("HelpMenuDCCCV29");
    WindowCV29 *w = WindowCV29::existing();
    if (w && !QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

// The field is emptied first; keyClicks then sends one key event per character, so handlers that
// react to changes see each step, for example "3" before "34".
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

} // namespace

class TestAuxWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void menuItemOpensOneWindow_data();
    void menuItemOpensOneWindow();
    void fileCloseClosesOnlyTheFrontWindow_data();
    void fileCloseClosesOnlyTheFrontWindow();

    void cv29Texts_data();
    void cv29Texts();
    void cv29RelabelsWhenActivated();
    void cv29RelabelsWhenShownWithoutActivation();
    void cv29FieldSetsButtons_data();
    void cv29FieldSetsButtons();
    void cv29SelectingWritesField();
    void cv29ReselectingDoesNothing();
    void cv29LiveOff();

    void longAddressTexts_data();
    void longAddressTexts();
    void longAddressButtons();

    void hintTexts_data();
    void hintTexts();
    void hintsKeepTheLanguageTheyWereBuiltIn();
    void hintsFollowTheWidth_data();
    void hintsFollowTheWidth();

    void aboutWindow_data();
    void aboutWindow();

    void captionsFit_data();
    void captionsFit();
};

// Puts the program in English and recomputes which menu items are enabled, because choose()
// refuses disabled items.
void TestAuxWindows::initTestCase()
{
    kestrowtest::startProgram(0);
    App::instance()->_LanguageItemEnglish_Action();
    framework::MenuHandlers::instance().updateEnabling();
}

// Runs after every row, also after a failed one; with the main window active again, the next
// choose() starts from the same front window.
void TestAuxWindows::cleanup()
{
    closeAuxWindows();
    App::instance()->_LanguageItemEnglish_Action();
    WindowMFX::instance()->Show();
    QVERIFY(QTest::qWaitForWindowActive(WindowMFX::instance()));
}

// The window column is used both with openWindow and as the objectName in visibleWindowsNamed, so
// each window's objectName must equal these names.
void TestAuxWindows::menuItemOpensOneWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("About") << "AboutMenuItem" << "WindowAbout";
    QTest::newRow("Hints") << "HelpMenuTipps" << "WindowFAQ";
    QTest::newRow("CV29") << "HelpMenuDCCCV29" << "WindowCV29";
    QTest::newRow("long address") << "HelpMenuDCCLongAdr" << "WindowCVlongCalc";
}

void TestAuxWindows::menuItemOpensOneWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    // cleanup has closed and deleted every auxiliary window, so none may exist yet.
    QVERIFY(!openWindow(window));
    choose(item.toLatin1().constData());
    QPointer<QMainWindow> first = openWindow(window);
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowActive(first));

    // Another window in front; the command brings the same window back.
    WindowMFX::instance()->Show();
    QVERIFY(QTest::qWaitForWindowActive(WindowMFX::instance()));
    choose(item.toLatin1().constData());
    // The same pointer shows that the command raised the open window and did not build a second
    // one.
    QCOMPARE(openWindow(window), first.data());
    QVERIFY(QTest::qWaitForWindowActive(first));
    QCOMPARE(visibleWindowsNamed(window), 1);

    // A closed window is forgotten at once; the next command builds a new one.
    QVERIFY(first->close());
    QVERIFY(!openWindow(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    choose(item.toLatin1().constData());
    QVERIFY(openWindow(window));
    QVERIFY(openWindow(window)->isVisible());
    QCOMPARE(visibleWindowsNamed(window), 1);
}

void TestAuxWindows::fileCloseClosesOnlyTheFrontWindow_data()
{
    // Uses the same four menu item and window pairs.
    menuItemOpensOneWindow_data();
}

void TestAuxWindows::fileCloseClosesOnlyTheFrontWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    choose(item.toLatin1().constData());
    QMainWindow *w = openWindow(window);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Enabling is recomputed before it is read, as in initTestCase.
    framework::MenuHandlers::instance().updateEnabling();
    QVERIFY(FileMenuClose()->isEnabled());

    // With the main window in front, File > Close closes the main window and
    // leaves this one alone.
    WindowMFX::instance()->Show();
    QVERIFY(QTest::qWaitForWindowActive(WindowMFX::instance()));
    FileMenuClose()->trigger();
    // The main window is gone right after the trigger, with no deferred-delete flush needed, while
    // the auxiliary window stays open and visible.
    QVERIFY(!WindowMFX::existing());
    QCOMPARE(openWindow(window), w);
    QVERIFY(w->isVisible());
    // Called for its effect: existing() returns a main window again afterwards, and the Ctrl+W
    // step checks that this window survives.
    WindowMFX::instance();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    // Ctrl+W with this window in front closes it, and only it.
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!openWindow(window));
    QVERIFY(WindowMFX::existing());
    QVERIFY(WindowMFX::existing()->isVisible());
}

// Each list holds nineteen texts in the order of cv29LanguageTexts: six bit titles, two option
// texts for each of bits 0 to 4, then the live box, the calculate button and the note.
void TestAuxWindows::cv29Texts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << 0 << QStringList{
        "Bit 0: direction of loco movement", "Bit 1: speed steps", "Bit 2: analogue operation",
        "Bit 3: bidirectional operation (Railcom)", "Bit 4: speed curve selection", "Bit 5: addressing mode",
        "normal direction", "reverse direction", "14 speed steps", "28 / 128 speed steps", "deny", "allow",
        "Railcom off", "Railcom on", "use CV #2, #5, #6", "use CV #67 - #96",
        "Live", "Calculate", "(Bit 6 is reserved; Bit 7 must be set to 0 for locomotive-decoders)"};
    QTest::newRow("French") << 1 << QStringList{
        "Bit 0: direction du mouvement", "Bit 1: étapes de vitesse", "Bit 2: opération analogue",
        "Bit 3: opération bi-directionnelle", "Bit 4: choix de courbe de vitesse", "Bit 5: adressant mode",
        "direction normale", "direction d'inversion", "14 étapes", "28 / 128 étapes", "niez", "laiss",
        "arrêtez Railcom", "allumez Railcom", "utilise CV #2, #5, #6", "utilise CV #67 - #96",
        "de phase", "Calculer", "(Bit 6 reservé; Bit 7 doit être 0 pour loco-décodeurs)"};
    QTest::newRow("German") << 2 << QStringList{
        "Bit 0: Richtungsverhalten", "Bit 1: Fahrstufensystem", "Bit 2: Analogbetrieb",
        "Bit 3: Bi-Direktionale Kommunikation", "Bit 4: Auswahl der Motorkennlinie", "Bit 5: Form der Lokadresse",
        "normal", "vertauscht", "14 Fahrstufen", "28 / 128 Fahrstufen", "ausschalten", "erlauben",
        "Railcom ausschalten", "Railcom einschalten", "aus CV #2, #5, #6", "aus CV #67 - #96",
        "Live", "Berechne", "(Bit 6 reserviert; Bit 7 muss auf 0 gesetzt sein für Lok-Decoder)"};
    QTest::newRow("Dutch") << 4 << QStringList{
        "Bit 0: richting van beweging", "Bit 1: snelheids stappen", "Bit 2: analoge verrichting",
        "Bit 3: tweerichtings verrichting (Railcom)", "Bit 4: selectie van de snelheidskromme",
        "Bit 5: toespraak wijze",
        "normale richting", "omgekeerde richting", "14 stappen", "28 / 128 stappen", "ontken", "vergunning",
        "draai Railcom weg", "gebruik Railcom", "gebruik CV #2, #5, #6", "gebruik CV #67 - #96",
        "leef", "Berekenen",
        "(Bit 6 is gereserveerd; Bit 7 moet aan 0 voor voortbewegings-decoders worden geplaatst)"};
}

void TestAuxWindows::cv29Texts()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    chooseLanguage(language);
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    const QStringList got = cv29LanguageTexts(w);
    // Sizes are compared first, so a list that is too short or too long fails before the
    // entry-by-entry checks, which name the first text that differs.
    QCOMPARE(got.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(got[i], texts[i]);
    // These keep the form's texts in every language.
    QCOMPARE(w->windowTitle(), QStringLiteral("DCC: CV #29"));
    QCOMPARE(w->RadioButtonCV29[10]->text(), QStringLiteral("8-bit: CV  #1"));
    QCOMPARE(w->RadioButtonCV29[11]->text(), QStringLiteral("14-bit: CV #17 + #18"));
    QCOMPARE(w->LabelCV29->text(), QStringLiteral("CV #29:"));
    // A new calculator: nothing selected, an empty field, live ticked.
    QCOMPARE(selectedMembers(w), QList<int>{});
    QCOMPARE(w->EditFieldCV29->text(), QString());
    QVERIFY(w->CheckBoxLive->isChecked());
}

// Clicking member 3 with live ticked sets bit 1 and writes "2", and every other pair takes its 0
// member: {0, 3, 4, 6, 8, 10}.
void TestAuxWindows::cv29RelabelsWhenActivated()
{
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    w->RadioButtonCV29[3]->click();
    // Live is unticked only after the value is written, so the end of the test can show that
    // relabelling does not tick it again.
    w->CheckBoxLive->click();
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("2"));

    // A language chosen while the calculator is in front shows at once (its
    // own menu bar offers the languages); relabelling changes only texts.
    choose("LanguageItemGerman");
    QCOMPARE(w->GroupBox1->title(), QStringLiteral("Bit 0: Richtungsverhalten"));
    WindowMFX::instance()->Show();
    QVERIFY(QTest::qWaitForWindowActive(WindowMFX::instance()));
    choose("HelpMenuDCCCV29");
    QCOMPARE(WindowCV29::existing(), w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->GroupBox1->title(), QStringLiteral("Bit 0: Richtungsverhalten"));
    QCOMPARE(w->HinweisText1->text(), QStringLiteral("(Bit 6 reserviert; Bit 7 muss auf 0 gesetzt sein für Lok-Decoder)"));
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("2"));
    // The selection and the field written before the language change survive, and live stays
    // unticked.
    QCOMPARE(selectedMembers(w), (QList<int>{0, 3, 4, 6, 8, 10}));
    QVERIFY(!w->CheckBoxLive->isChecked());
}

// Dutch is chosen while the main window is in front, so the calculator is built in a language it
// has not yet shown.
void TestAuxWindows::cv29RelabelsWhenShownWithoutActivation()
{
    chooseLanguage(4);
    // Built but not shown, it carries the form's texts.
    WindowCV29 *w = WindowCV29::instance();
    // These are the form's own texts, German and lower case, which differ from every list in
    // cv29Texts_data.
    QCOMPARE(w->RadioButtonCV29[0]->text(), QStringLiteral("Vorwärts"));
    QCOMPARE(w->CheckBoxLive->text(), QStringLiteral("live"));
    // Showing it relabels it at once, before any activation arrives.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
    QCOMPARE(w->RadioButtonCV29[0]->text(), QStringLiteral("normale richting"));
    QCOMPARE(w->CheckBoxLive->text(), QStringLiteral("leef"));

    // The long-address window shows the same behaviour: its title is Dutch as soon as it is shown
    // without activation.
    WindowCVlongCalc *l = WindowCVlongCalc::instance();
    l->setAttribute(Qt::WA_ShowWithoutActivating);
    l->show();
    QCOMPARE(l->windowTitle(), QStringLiteral("DCC lange adres omzetten in CVs"));
}

// value is what GetCV29RadioButtons reads back and members is its selection by member 2k+b. The
// rows reduce the typed number to its low six bits and drop a sign: "100" gives 36 = 100100b, so
// bits 2 and 5 select members 5 and 11. "64" gives 0, so every even member is selected, and "-6"
// gives 6 = 000110b, which selects members 3 and 5.
void TestAuxWindows::cv29FieldSetsButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<int>("value");
    QTest::newRow("34") << "34" << QList<int>{0, 3, 4, 6, 8, 11} << 34;
    QTest::newRow("100") << "100" << QList<int>{0, 2, 5, 6, 8, 11} << 36;
    QTest::newRow("-6") << "-6" << QList<int>{0, 3, 5, 6, 8, 10} << 6;
    QTest::newRow("64") << "64" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    QTest::newRow("63") << "63" << QList<int>{1, 3, 5, 7, 9, 11} << 63;
}

void TestAuxWindows::cv29FieldSetsButtons()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, members);
    QFETCH(int, value);
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    typeInto(w->EditFieldCV29, text);
    QCOMPARE(selectedMembers(w), members);
    // The buttons hold the reduced value while the field keeps the typed text, so the two can
    // differ, as with "100" and 36.
    QCOMPARE(w->GetCV29RadioButtons(), value);
    // The field keeps what was typed.
    QCOMPARE(w->EditFieldCV29->text(), text);
}

void TestAuxWindows::cv29SelectingWritesField()
{
    // Live ticked: the field's change fills every pair.
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    // Member 3 sets bit 1, so the field becomes "2"; member 11 then adds bit 5, so the field
    // becomes 2 + 32 = 34.
    w->RadioButtonCV29[3]->click();
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("2"));
    QCOMPARE(selectedMembers(w), (QList<int>{0, 3, 4, 6, 8, 10}));
    w->RadioButtonCV29[11]->click();
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("34"));
    // The arrow keys select within a pair, and that counts as selecting.
    w->RadioButtonCV29[11]->setFocus();
    // Left moves from member 11 to its partner 10 and clears bit 5, so the field goes from 34 back
    // to 2.
    QTest::keyClick(w->RadioButtonCV29[11], Qt::Key_Left);
    QVERIFY(w->RadioButtonCV29[10]->isChecked());
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("2"));
    // Setting the buttons from code writes nothing.
    w->SetCV29RadioButtons(5);
    QCOMPARE(selectedMembers(w), (QList<int>{1, 2, 5, 6, 8, 10}));
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("2"));
    // cleanup does not run between the two halves, so reopening builds a fresh window with live
    // ticked again, and the test unticks it.
    w->close();

    // Live not ticked: the other pairs stay without a selection.
    w = openCV29();
    QVERIFY(w);
    w->CheckBoxLive->click();
    w->RadioButtonCV29[3]->click();
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("2"));
    // With live off only the clicked member is checked, yet the field still gets the value 2.
    QCOMPARE(selectedMembers(w), QList<int>{3});
}

void TestAuxWindows::cv29ReselectingDoesNothing()
{
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    // 64 reduces to 0, so every pair shows its 0 member and the field keeps "64".
    typeInto(w->EditFieldCV29, QStringLiteral("64"));
    QCOMPARE(selectedMembers(w), (QList<int>{0, 2, 4, 6, 8, 10}));
    // Member 0 is selected already: clicking it again leaves the field.
    w->RadioButtonCV29[0]->click();
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("64"));
    // Selecting its partner writes the buttons' value.
    w->RadioButtonCV29[1]->click();
    // Member 1 sets bit 0 and nothing else, so the field is rewritten to "1".
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("1"));
}

// With live off, typing leaves the buttons alone until Calculate applies the field: 34 selects
// members 3 and 11 and leaves the text as typed.
void TestAuxWindows::cv29LiveOff()
{
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    w->CheckBoxLive->click();
    QVERIFY(!w->CheckBoxLive->isChecked());
    typeInto(w->EditFieldCV29, QStringLiteral("34"));
    QCOMPARE(selectedMembers(w), QList<int>{});
    w->PushButtonCalc->click();
    QCOMPARE(selectedMembers(w), (QList<int>{0, 3, 4, 6, 8, 11}));
    QCOMPARE(w->EditFieldCV29->text(), QStringLiteral("34"));
    // Ticking the box does nothing by itself; the next change counts.
    typeInto(w->EditFieldCV29, QStringLiteral("1"));
    QCOMPARE(selectedMembers(w), (QList<int>{0, 3, 4, 6, 8, 11}));
    w->CheckBoxLive->click();
    QCOMPARE(selectedMembers(w), (QList<int>{0, 3, 4, 6, 8, 11}));
    // The appended key makes the field "15" = 001111b, which sets bits 0 to 3 and gives members 1,
    // 3, 5 and 7, with 8 and 10 for the clear bits 4 and 5.
    QTest::keyClicks(w->EditFieldCV29, QStringLiteral("5"));
    QCOMPARE(selectedMembers(w), (QList<int>{1, 3, 5, 7, 8, 10}));
}

void TestAuxWindows::longAddressTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");  // title, label, two buttons, hint
    QTest::newRow("English") << 0 << QStringList{"DCC long address to CV calculation", "long address:",
                                                 "Calculate CVs", "Calculate addr.",
                                                 "(CV17's bits 6 + 7 must be always set to 1)"};
    QTest::newRow("French") << 1 << QStringList{"Adresse-DCC longue translater en CVs", "Adresse longue:",
                                                "Calculer CVs", "Calculer adr.", "(CV17 bits 6 + 7 doit être 1)"};
    QTest::newRow("German") << 2 << QStringList{"DCC lange Adresse in CVs umrechnen", "lange Adresse:",
                                                "Berechne CVs", "Berechne Adr.",
                                                "(CV17 Bits 6 + 7 müssen auf 1 gesetzt sein)"};
    QTest::newRow("Dutch") << 4 << QStringList{"DCC lange adres omzetten in CVs", "Lang adres:", "CVs berekenen",
                                               "Adr. berekenen",
                                               "(CV17's beetjes 6 + 7 moeten zijn plaatsen aan 1)"};
}

void TestAuxWindows::longAddressTexts()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    // The window is opened through its menu item after the language is set, so it is built in that
    // language.
    chooseLanguage(language);
    choose("HelpMenuDCCLongAdr");
    WindowCVlongCalc *w = WindowCVlongCalc::existing();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QStringList got = {w->windowTitle(), w->StaticText1->text(), w->PushButton1->text(),
                             w->PushButton2->text(), w->StaticText4->text()};
    QCOMPARE(got, texts);
    // The two CV labels and all three fields are the same in every language, and the fields start
    // empty.
    QCOMPARE(w->StaticText2->text(), QStringLiteral("CV #17:"));
    QCOMPARE(w->StaticText3->text(), QStringLiteral("CV #18:"));
    QCOMPARE(w->EditField1->text(), QString());
    QCOMPARE(w->EditField2->text(), QString());
    QCOMPARE(w->EditField3->text(), QString());
}

// PushButton1 turns the address in field 1 into CV17 and CV18; PushButton2 turns CV17 and CV18
// back into the address.
void TestAuxWindows::longAddressButtons()
{
    choose("HelpMenuDCCLongAdr");
    WindowCVlongCalc *w = WindowCVlongCalc::existing();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    typeInto(w->EditField1, QStringLiteral("1000"));
    QCOMPARE(w->EditField2->text(), QString());  // typing alone computes nothing
    w->PushButton1->click();
    QCOMPARE(w->EditField1->text(), QStringLiteral("1000"));
    // 1000 = 3·256 + 232: CV18 takes the low byte, 232, and CV17 takes 3 with bits 6 and 7 set,
    // 192 + 3 = 195.
    QCOMPARE(w->EditField2->text(), QStringLiteral("195"));
    QCOMPARE(w->EditField3->text(), QStringLiteral("232"));
    typeInto(w->EditField1, QStringLiteral("16384"));
    w->PushButton1->click();
    // An address above 16383 is replaced by a message in the address field, and the CV fields keep
    // their earlier values.
    QCOMPARE(w->EditField1->text(), QStringLiteral("max: 16383"));
    QCOMPARE(w->EditField2->text(), QStringLiteral("195"));
    QCOMPARE(w->EditField3->text(), QStringLiteral("232"));
    w->PushButton1->click();
    // With the message itself as the field's text, the next press reports the lower bound instead.
    QCOMPARE(w->EditField1->text(), QStringLiteral("min: 1"));

    typeInto(w->EditField2, QStringLiteral("3"));
    typeInto(w->EditField3, QStringLiteral("300"));
    w->PushButton2->click();
    // 3·256 + 300 = 1068, so CV18 is taken as it stands, even above 255. CV17 is rewritten as 195,
    // with bits 6 and 7 set.
    QCOMPARE(w->EditField1->text(), QStringLiteral("1068"));
    QCOMPARE(w->EditField2->text(), QStringLiteral("195"));
    QCOMPARE(w->EditField3->text(), QStringLiteral("300"));

    // Return presses neither button.
    typeInto(w->EditField1, QStringLiteral("1"));
    QTest::keyClick(w->EditField1, Qt::Key_Return);
    // Pressing PushButton1 for address 1 would have set CV17 to 192; CV17 still reads 195, so
    // Return pressed neither button.
    QCOMPARE(w->EditField2->text(), QStringLiteral("195"));
}

// Four hints per language, compared in order with StaticText1 to StaticText4.
void TestAuxWindows::hintTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("English") << 0 << QStringList{
             "Mrkl6021's digital address range is limited from 1 to 80. If you want to enter the value '0' "
             "into a RegV, you must enter the value '80' in case of the Mrkl6021. Because the Intellibox is "
             "fully compatible to this feature of the Mrkl6021, you have to do the same in case of using an "
             "IB. This program will translate any value '0' to be placed into a RegV into the value '80'. You "
             "can disable this automatic translation via the menu.",
             "Using an Intellibox offers you an extended digital address range from 1 to 255, for +fx/M4- and "
             "for FX-decoders as well. Decoders with addresses beyond 80 will not be recognized by a "
             "Mrkl6021, but by the IB and other modern digital central units.",
             "Please use the PPC-built of this program no longer on i386-Mac. Use the separate i386-built "
             "instead.",
             "When being connected to a CC-Schnitte-2, you can specify MM2-address values ranging from 1 "
             "through 255, if you know the address of the decoder to be programmed. The address '80' is the "
             "default address to program any decoder via MM2-protocol. If you specify addresses above 49152 "
             "(C000h), they are interpreted as DCC-addresses and the decoder will be programmed using the "
             "DCC-protocol (in case he understands this). You can choose as well as decoder type the "
             "rightmost one 'DCC'. Then the program will automatically increase the address by 49152. Default "
             "value of a DCC address is often '3'.",
    };
    QTest::newRow("French") << 1 << QStringList{
             "La plage d'adresses numérique de Mrkl6021's est limitée de 1 à 80. Si vous voulez écrire la "
             "valeur '0' dans un RegV, vous devez écrire la valeur '80' en cas de Mrkl6021. Puisque "
             "l'Intellibox est entièrement compatible à ce dispositif du Mrkl6021, vous devez faire la même "
             "chose en cas d'employer un IB. Ce programme traduira n'importe quelle valeur '0' à placer dans "
             "un RegV dans la valeur '80'. Vous pouvez neutraliser cette traduction automatique par "
             "l'intermédiaire du menu.",
             "Employer un Intellibox vous offre une plage d'adresses numérique prolongée de 1 à 255, pour "
             "+fx/M4- et pour des FX-décodeurs aussi bien. Les décodeurs avec des adresses au delà de 80 non "
             "reconnu par un Mrkl6021, mais par l'IB et d'autres unités centrales numériques modernes.",
             "Veuillez-vous s.v.p. utiliser le PPC-construit de ce programme n'est plus sur i386-Mac. "
             "Utiliser s.v.p. le separate i386-construit au lieu de cela.",
             "Lorsqu'il est connecté à un CC-Schnitte-2, vous pouvez spécifier MM2-adresse valeurs allant de "
             "1 à 255, si vous connaissez l'adresse du décodeur pour être programmé. L'adresse '80' est "
             "l'adresse par défaut pour tout décodeur via MM2-protocole de programme. Si vous spécifiez les "
             "adresses ci-dessus 49152 (C000h), elles sont interprétées comme DCC-adresses et le décodeur "
             "vont être programmés en utilisant le protocole DCC (au cas où il comprend cela). Ainsi que le "
             "type de décodeur, vous pouvez choisir le plus à droite 'DCC'. Puis le programme augmentera "
             "automatiquement l'adresse 49152. Valeur par défaut d'une adresse de DCC est souvent '3'.'",
    };
    QTest::newRow("German") << 2 << QStringList{
             "Bei der Mrkl6021 sind Sie limitiert auf den Digital-Adressenbereich 1 bis 80. Wenn Sie einer "
             "RegV den Wert '0' zuweisen wollen, so müssen Sie bei der Mrkl6021 den Wert '80' eingeben. Da "
             "die Intellibox in dieser Beziehung kompatibel zur Mrkl6021 ist, gilt dies für die IB ebenfalls. "
             "Dieses Programm übersetzt eine '0' bei der Eingabe als Wert automatisch in den Wert '80', es "
             "sei denn, Sie haben diese Programmeigenschaft im Menü ausgeschaltet.",
             "Bei RegV-Programmierung mit der Intellibox lassen sich sowohl bei +fx/M4- als auch bei "
             "FX-Decodern für die Digital-Adresse statt des Bereichs 1 bis 80 sogar die Adresswerte von 1 bis "
             "255 eintragen. So programmierte Decoder werden dann allerdings auf einer Mrkl6021 nicht "
             "erkannt, wohl aber auf der IB als auch moderneren Zentralen.",
             "Bitte benutzen Sie auf i386-Macs nicht mehr die PPC-Version dieses Programms, sondern "
             "stattdessen die separate i386-Version.",
             "Bei Verbindung zu einer CC-Schnitte-2 können Sie als MM2-Adresse Werte zwischen 1 bis 255 "
             "angeben, wenn Sie die Adresse des zu programmierenden Decoders kennen. Die Adresse '80' dient "
             "zum Programmieren eines beliebigen Decoders via MM2-Protokoll. Wenn Sie Adressen oberhalb von "
             "49152 (C000h) angeben, werden diese als DCC-Adressen interpretiert und der Decoder im "
             "DCC-Protokoll programmiert (sofern er dieses versteht). Sie können aber auch als Decodertyp "
             "'DCC' auswählen, dann wird die eingebene Adresse vom Programm automatisch um 49152 erhöht. "
             "Werksseitig eingestellte DCC-Adresse ist oft die '3'.",
    };
    QTest::newRow("Dutch") << 4 << QStringList{
             "Digitale adresbereik van Mrkl6021 is beperkt van 1 tot 80. Als u wilt dat de waarde '0' in een "
             "RegV te voeren, moet u de waarde '80' in het geval van de Mrkl6021 invoeren. Omdat het "
             "Intellibox volledig compatibel met deze functie van de Mrkl6021 is, hoeft u te doen hetzelfde "
             "in het geval van het gebruik van een IB. Dit programma zal elke waarde '0' te worden geplaatst "
             "in een RegV in de waarde '80' vertalen. U kunt deze automatische vertaling via het menu "
             "uitschakelen.",
             "Gebruik een Intellibox biedt u een uitgebreide digitale adresbereik van 1 tot 255, voor "
             "+fx/M4-decoders en voor FX-decoders. Decoders met adressen buiten 80 zal niet worden herkend "
             "door een Mrkl6021, maar door de IB en andere moderne digitale centrale eenheden.",
             "Gebruik de PPC-versie van dit programma niet langer op i386-Mac. De afzonderlijke i386-versie "
             "gebruik in plaats daarvan.",
             "Wanneer wordt verbonden met een CC-Schnitte-2, kunt u opgeven MM2-adreswaarde varierend van 1 "
             "tot en met 255, als u weet dat het adres van de decoder te programmeren. Het adres '80' is het "
             "standaardadres te programmeren een decoder via MM2-protocol. Als u adressen boven 49152 (C000h) "
             "opgeven, worden ze geinterpreteerd als DCC-adressen en de decoder zal worden geprogrammeerd met "
             "behulp van het DCC-protocol (in het geval hij dit begrijpt). U kunt kiezen en decoder type de "
             "meest rechtse een 'DCC'. Vervolgens zal het programma automatisch het adres door 49152 stijgen. "
             "Standaardwaarde van een DCC-adres is vaak '3'.",
    };
}

void TestAuxWindows::hintTexts()
{
    QFETCH(int, language);
    QFETCH(QStringList, hints);
    chooseLanguage(language);
    choose("HelpMenuTipps");
    WindowFAQ *w = WindowFAQ::existing();
    QVERIFY(w);
    // The title is the same in every language.
    QCOMPARE(w->windowTitle(), QStringLiteral("Kestrow - FAQ"));
    const QList<QLabel *> labels = {w->StaticText1, w->StaticText2, w->StaticText3, w->StaticText4};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(labels[i]->text(), hints[i]);
}

void TestAuxWindows::hintsKeepTheLanguageTheyWereBuiltIn()
{
    choose("HelpMenuTipps");
    QPointer<WindowFAQ> w = WindowFAQ::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QString english = w->StaticText3->text();
    QCOMPARE(english, QStringLiteral("Please use the PPC-built of this program no longer on i386-Mac. Use the "
                                     "separate i386-built instead."));
    // Choosing German while the hints window is in front leaves its text in English.
    choose("LanguageItemGerman");
    QCOMPARE(w->StaticText3->text(), english);
    WindowMFX::instance()->Show();
    QVERIFY(QTest::qWaitForWindowActive(WindowMFX::instance()));
    choose("HelpMenuTipps");
    // The same window is raised, not rebuilt, so its texts stay as they were built.
    QCOMPARE(WindowFAQ::existing(), w.data());
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->StaticText3->text(), english);
    // The next hints window speaks the new language.
    w->close();
    choose("HelpMenuTipps");
    QVERIFY(WindowFAQ::existing());
    QCOMPARE(WindowFAQ::existing()->StaticText3->text(),
             QStringLiteral("Bitte benutzen Sie auf i386-Macs nicht mehr die PPC-Version dieses Programms, "
                            "sondern stattdessen die separate i386-Version."));
}

// In every row the labels are 40 pixels narrower than the window, with a 20-pixel margin on each
// side. The window cannot be narrower than 64, so asking for 20 still yields labels 24 wide.
void TestAuxWindows::hintsFollowTheWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("labelWidth");
    QTest::newRow("as built") << 500 << 460;
    QTest::newRow("wider") << 800 << 760;
    QTest::newRow("narrower") << 300 << 260;
    QTest::newRow("minimum") << 64 << 24;
    QTest::newRow("below the minimum") << 20 << 24;
}

void TestAuxWindows::hintsFollowTheWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, labelWidth);
    choose("HelpMenuTipps");
    WindowFAQ *w = WindowFAQ::existing();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The height is raised as well as the width, so that the width is the only thing the row
    // changes.
    w->resize(windowWidth, w->height() + 100);
    // Layout follows a resize through events, so the width is polled until it arrives or
    // kHangGuardMs passes.
    QTRY_COMPARE_WITH_TIMEOUT(w->StaticText1->width(), labelWidth, kestrowtest::kHangGuardMs);
    const QList<QLabel *> labels = {w->StaticText1, w->StaticText2, w->StaticText3, w->StaticText4};
    // Only the width follows the window; each label keeps its x of 20, its y and its height from
    // the form.
    const QList<QRect> form = {{20, 15, labelWidth, 75}, {20, 97, labelWidth, 75}, {20, 189, labelWidth, 40},
                               {20, 241, labelWidth, 110}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(labels[i]->geometry(), form[i]);
    // Nor can the window be made lower than 64.
    w->resize(w->width(), 10);
    QTRY_COMPARE_WITH_TIMEOUT(w->centralWidget()->height(), 64, kestrowtest::kHangGuardMs);
}

// The version line is the version followed by " (i386)  Beta/Educational" in every language, and
// an empty version leaves the leading space. The last row pairs ProgramVersion with the text from
// KESTROW_TEST_VERSION, so it checks that the build passed the same version to both.
void TestAuxWindows::aboutWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("versionLine");
    QTest::newRow("English") << 0 << "0.1.0" << "0.1.0 (i386)  Beta/Educational";
    QTest::newRow("French") << 1 << "0.1.0" << "0.1.0 (i386)  Beta/Educational";
    QTest::newRow("German") << 2 << "0.1.0" << "0.1.0 (i386)  Beta/Educational";
    QTest::newRow("Dutch") << 4 << "0.1.0" << "0.1.0 (i386)  Beta/Educational";
    QTest::newRow("no version") << 0 << "" << " (i386)  Beta/Educational";
    // The version this tree builds, as the build gives it.
    QTest::newRow("the program's version") << 0 << framework::ProgramVersion()
                                           << qEnvironmentVariable("KESTROW_TEST_VERSION") + QStringLiteral(" (i386)  Beta/Educational");
}

void TestAuxWindows::aboutWindow()
{
    QFETCH(int, language);
    QFETCH(QString, version);
    QFETCH(QString, versionLine);
    // gMyVersion is swapped only while the window is built and is set back before any check can
    // return early, so later tests see the program's own version.
    const QString programVersion = App::instance()->gMyVersion;
    App::instance()->gMyVersion = version;
    chooseLanguage(language);
    choose("AboutMenuItem");
    App::instance()->gMyVersion = programVersion;
    WindowAbout *w = WindowAbout::existing();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(w->StaticTextMyName->text(), QStringLiteral("Kestrow"));
    QVERIFY(w->StaticTextMyName->font().bold());
    QCOMPARE(w->StaticTextVersionID->text(), versionLine);
    QVERIFY(w->StaticTextAuthor->text().startsWith(QStringLiteral("© ")));
    QVERIFY(!w->StaticTextHomepage1->text().isEmpty());
    QVERIFY(!w->StaticTextHomepage2->text().isEmpty());
    QCOMPARE(w->StaticTextHomepage1->palette().color(QPalette::WindowText), QColor(0x2F, 0x8B, 0x20));
    QVERIFY(!w->CanvasIcon->pixmap().isNull());
    QCOMPARE(w->CanvasIcon->geometry(), QRect(67, 5, 85, 85));
    // Fixed: neither resized, minimised nor zoomed.
    QCOMPARE(w->centralWidget()->size(), QSize(219, 180));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
}

void TestAuxWindows::captionsFit_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("French") << 1;
    QTest::newRow("German") << 2;
    QTest::newRow("Dutch") << 4;
}

void TestAuxWindows::captionsFit()
{
    QFETCH(int, language);
    chooseLanguage(language);
    WindowCV29 *w = openCV29();
    QVERIFY(w);
    // Returns an empty string when the widget's sizeHint width fits its actual width, and
    // otherwise a message with both numbers.
    auto fits = [](QWidget *control, const QString &text) {
        const int need = control->sizeHint().width();
        return need <= control->width()
                   ? QString()
                   : QStringLiteral("'%1' needs %2 pixels, has %3").arg(text).arg(need).arg(control->width());
    };
    QStringList cut;
    // All twelve members are checked, including the two whose texts are the same in every
    // language.
    for (QRadioButton *b : w->RadioButtonCV29)
        cut << fits(b, b->text());
    cut << fits(w->CheckBoxLive, w->CheckBoxLive->text()) << fits(w->HinweisText1, w->HinweisText1->text());
    for (QGroupBox *box : {w->GroupBox1, w->GroupBox2, w->GroupBox3, w->GroupBox4, w->GroupBox5, w->GroupBox6}) {
        // A group box title counts as fitting when its text width plus 16 pixels is no wider than
        // the box.
        const int need = box->fontMetrics().horizontalAdvance(box->title()) + 16;
        if (need > box->width())
            cut << QStringLiteral("'%1' needs %2 pixels").arg(box->title()).arg(need);
    }
    choose("HelpMenuDCCLongAdr");
    WindowCVlongCalc *l = WindowCVlongCalc::existing();
    QVERIFY(l);
    QVERIFY(QTest::qWaitForWindowActive(l));
    cut << fits(l->StaticText1, l->StaticText1->text());
    for (QPushButton *b : {l->PushButton1, l->PushButton2}) {
        // A button's text needs its width plus 12 pixels.
        const int need = b->fontMetrics().horizontalAdvance(b->text()) + 12;
        if (need > b->width())
            cut << QStringLiteral("'%1' needs %2 pixels").arg(b->text()).arg(need);
    }
    // The hint wraps, so it is checked by height: the height it needs at its current width must
    // not exceed the height it has.
    if (l->StaticText4->heightForWidth(l->StaticText4->width()) > l->StaticText4->height())
        cut << QStringLiteral("'%1' is too high").arg(l->StaticText4->text());
    // Widgets that fit left empty strings; removing them leaves only the failures, which are
    // joined into one message.
    cut.removeAll(QString());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

KESTROW_TEST_MAIN(TestAuxWindows)
#include "tst_auxwindows.moc"
