/*
 * Checks the help texts and the help-region hit test against the main window's form. The data
 * functions feed Qt Test rows into helpText, regionEdges and gatesAndOrder. helpText compares
 * HelpText output for a language, a region and a set of HelpChoice facts. The region tests send
 * each point through RegionAt, which hands HelpRegionAt two things: the PlaceInForm lookup into
 * the FormLayout table and a predicate over the set of shown gate controls. The layout table is
 * built once on first use and is the only state the region tests share, and initTestCase runs
 * Sonderzeichen's setup before any row is compared.
 */
#include <QtTest>

#include "texts/Sonderzeichen.h"
#include "texts/HelpTexts.h"

#include <QHash>
#include <QSet>
#include "TestMain.h"

using namespace texts;
using namespace Qt::StringLiterals;

namespace {

// The main window's controls where the form puts them (English labels), in
// window coordinates; array members as "name#index".
const QHash<QString, QRect> &FormLayout()
{
    // A function-local static is built on the first call only, and its reference stays valid for
    // the rest of the run. Each QRect is (left, top, width, height), so the first pixel past a
    // control is left + width; for example, PopupMenuDevice covers x 130..279 and y 10..29.
    static const QHash<QString, QRect> layout{
        {u"StaticTextDevice"_s, QRect(20, 4, 108, 40)},
        {u"PopupMenuDevice"_s, QRect(130, 10, 150, 20)},
        {u"StaticTextPort"_s, QRect(20, 55, 108, 20)},
        {u"PopupMenuPort"_s, QRect(130, 54, 150, 20)},
        {u"PushButtonResetPort"_s, QRect(402, 10, 124, 22)},
        {u"StaticTextBaud"_s, QRect(402, 54, 60, 20)},
        {u"PopupMenuBaud"_s, QRect(446, 54, 80, 20)},
        {u"StaticTextData"_s, QRect(402, 78, 60, 20)},
        {u"PopupMenuData"_s, QRect(446, 78, 80, 20)},
        {u"StaticTextParity"_s, QRect(402, 102, 60, 20)},
        {u"PopupMenuParity"_s, QRect(446, 102, 80, 20)},
        {u"StaticTextStopp"_s, QRect(402, 126, 60, 20)},
        {u"PopupMenuStopp"_s, QRect(446, 126, 80, 20)},
        {u"CheckBoxCTSon"_s, QRect(532, 54, 130, 20)},
        {u"CheckBoxDoBreak"_s, QRect(532, 78, 130, 20)},
        {u"RadioButtonFXorMFX#0"_s, QRect(204, 82, 90, 30)},
        {u"RadioButtonFXorMFX#1"_s, QRect(112, 82, 90, 30)},
        {u"RadioButtonFXorMFX#2"_s, QRect(20, 82, 90, 30)},
        {u"RadioButtonFXorMFX#3"_s, QRect(296, 82, 90, 30)},
        {u"StaticTextRegV"_s, QRect(20, 117, 80, 20)},
        {u"ComboBoxRegV"_s, QRect(260, 117, 25, 20)},
        {u"StaticTextValue"_s, QRect(21, 149, 80, 20)},
        {u"ComboBoxValue"_s, QRect(260, 149, 25, 20)},
        {u"StaticTextMM2Addr"_s, QRect(21, 206, 80, 20)},
        {u"ComboBoxMM2Addr"_s, QRect(260, 206, 25, 20)},
        {u"CheckBoxIBprecheckSO"_s, QRect(20, 210, 155, 30)},
        {u"CheckBoxIBoverrideSO"_s, QRect(20, 240, 155, 30)},
        {u"PushButtonApply"_s, QRect(187, 245, 98, 22)},
        {u"BevelButtonStopGo#0"_s, QRect(402, 152, 38, 38)},
        {u"BevelButtonStopGo#1"_s, QRect(448, 152, 38, 38)},
        {u"BevelButtonStopGo#2"_s, QRect(494, 152, 38, 38)},
        {u"GroupBoxCCSchnitteGFP"_s, QRect(540, 114, 122, 86)},
    };
    return layout;
}

// The placement callback HelpRegionAt calls to find a control. A negative member means a single
// control; a member of 0 or more selects an array element, so ("RadioButtonFXorMFX", 3) looks up
// "RadioButtonFXorMFX#3" and yields QRect(296, 82, 90, 30).
QRect PlaceInForm(const char *name, int member)
{
    // Control names arrive as const char*, so they are widened here to match the QString keys of
    // the table.
    QString key = QString::fromLatin1(name);
    // Only a non-negative member adds the "#index" suffix, so -1 looks up the bare name.
    if (member >= 0)
        key += u'#' + QString::number(member);
    // The hash is searched once and the iterator is reused for both the miss test and the result.
    const auto found = FormLayout().find(key);
    // A name missing from the table stops the whole test run through qFatal instead of returning
    // an empty rect. Without this, a renamed control would just produce no region and show up only
    // as confusing mismatches.
    if (found == FormLayout().end())
        qFatal("the help regions name a control the form lacks: %s", qPrintable(key));
    return *found;
}

// The number of the region that holds (x, y) with these gate controls shown, or 0.
int RegionAt(int x, int y, const QSet<QString> &shown)
{
    // The second lambda is the gate predicate. A name that is absent from shown counts as hidden,
    // so an empty set closes every gate, while regions with no gate still answer.
    const HelpRegion *region = HelpRegionAt(x, y, PlaceInForm, [&shown](const char *name) {
        return shown.contains(QString::fromLatin1(name));
    });
    // No hit maps to 0. Region numbers in the data start at 1, so the tests use 0 to mean "no
    // region here".
    return region ? region->number : 0;
}

} // namespace

// Qt Test runs the private slots as test functions. Each X_data slot fills the rows that its X
// slot then runs once per row.
class TestHelpTexts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the first test function, so Sonderzeichen is set up
    // before any row below compares texts.
    void initTestCase() { Sonderzeichen::InitSonderzeichen(); }

    // Texts per language, region and choice facts, including the rows whose texts embed a caption.
    void helpText_data();
    void helpText();
    void otherLanguageCodesReadAsEnglish_data();
    void otherLanguageCodesReadAsEnglish();
    // Region numbers outside 1..23 must yield a null string.
    void noTextOutsideTheRegions();

    // Hit testing at the inclusive corners of every region and just past each edge.
    void regionEdges_data();
    void regionEdges();
    // Overlap, gate and out-of-form cases where the shown set decides the answer.
    void gatesAndOrder_data();
    void gatesAndOrder();
};

void TestHelpTexts::helpText_data()
{
    // The column order here must match the order in which the row lambda streams its values, or
    // QFETCH would read the wrong types.
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("region");
    QTest::addColumn<bool>("ccSchnitte2");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // A region with one text is asked with the variant facts set, a region
    // with two with the other region kind's fact set against it: neither may
    // change the text.
    const auto row = [](const char *name, int language, int region, bool cc, bool dcc, const char *caption,
                        const QString &text) {
        // The caption is widened from Latin-1 here, and an empty caption becomes an empty QString
        // for every row that does not use one.
        QTest::newRow(name) << language << region << cc << dcc << QString::fromLatin1(caption) << text;
    };
    // English
    row("en 1", 0, 1, true, true, "",
        u"Select the digital control unit which is connected via the serial port."_s);
    // Rows with cc and dcc both true check that a single-text region ignores both facts.
    row("en 2", 0, 2, true, true, "",
        u"First you have to select the serial port where the digital control unit is connected to."_s);
    row("en 3", 0, 3, true, true, "",
        u"Perform a testing initialisation of the serial port. Not required, but usefull to check the serial port itself."_s);
    // Regions 4 to 9 switch on ccSchnitte2. The CC row sets it and clears dcc, and the "other" row
    // does the reverse, so a dependence on dcc would swap the texts and fail.
    row("en 4 CC-Schnitte-2", 0, 4, true, false, "",
        u"Setting the serial port's baud rate. Must be set to 500000 baud for the CC-Schnitte-2."_s);
    row("en 4 other", 0, 4, false, true, "",
        u"Setting the serial port's baud rate. Must be set to 2400 baud for the Mrkl6051 Interface."_s);
    row("en 5 CC-Schnitte-2", 0, 5, true, false, "",
        u"Setting the serial port's data bits. Must be set to 8 bits for the CC-Schnitte-2."_s);
    row("en 5 other", 0, 5, false, true, "",
        u"Setting the serial port's data bits. Must be set to 8 bits for the Mrkl6051 Interface."_s);
    row("en 6 CC-Schnitte-2", 0, 6, true, false, "",
        u"Setting the serial port's parity. Must be set to 'no parity' for the CC-Schnitte-2."_s);
    row("en 6 other", 0, 6, false, true, "",
        u"Setting the serial port's parity. Must be set to 'no parity' for the Mrkl6051 Interface."_s);
    row("en 7 CC-Schnitte-2", 0, 7, true, false, "",
        u"Setting the serial port's stop bits. Must be set to 1 bit1 for the CC-Schnitte-2."_s);
    row("en 7 other", 0, 7, false, true, "",
        u"Setting the serial port's stop bits. Must be set to 2 bits for the Mrkl6051 Interface."_s);
    row("en 8 CC-Schnitte-2", 0, 8, true, false, "",
        u"Under normal conditions CTS-flow control should be enabled."_s);
    row("en 8 other", 0, 8, false, true, "",
        u"Under normal conditions CTS-flow control should be enabled."_s);
    row("en 9 CC-Schnitte-2", 0, 9, true, false, "",
        u"Initialisiation using 'Break' should be avoided when being connected to a CC-Schnitte-2."_s);
    row("en 9 other", 0, 9, false, true, "",
        u"Initialisiation using 'Break' is required when being connected to a Mrkl 6051-Interface or an IB."_s);
    // Regions 10 to 12 pass a caption with both facts cleared, and each expected text contains
    // that caption word for word in every language.
    row("en 10", 0, 10, false, false, "FX-Decoder",
        u"Select here the programming of a FX-Decoder."_s);
    row("en 11", 0, 11, false, false, "+fx/M4-Decoder",
        u"Select here the programming of a +fx/M4-Decoder."_s);
    row("en 12", 0, 12, false, false, "mLD/mSD-Decoder",
        u"Select here the programming of a mLD/mSD-Decoder."_s);
    // Region 13 names the CC-Schnitte-2, yet its one text must come back unchanged with both facts
    // set.
    row("en 13", 0, 13, true, true, "",
        u"Select here the programming of a DCC-decoder in DCC-mode (only for CC-Schnitte-2)."_s);
    row("en 14", 0, 14, true, true, "",
        u"Enter here the number of the register-variable (= RegV or CV) which should be modified or select this number out of the list."_s);
    row("en 15", 0, 15, true, true, "",
        u"Enter here the value which should be send to the RegV or select one out of the list."_s);
    // Region 16 is the one region that switches on dcc rather than ccSchnitte2. Its DCC row clears
    // ccSchnitte2, and its MM2 row sets ccSchnitte2 while clearing dcc.
    row("en 16 DCC", 0, 16, false, true, "",
        u"If the decoder's DCC-address is known, enter it here; otherwise the default address '3' must be entered here."_s);
    row("en 16 MM2", 0, 16, true, false, "",
        u"If the decoder's MM2-address is known, enter it here; otherwise the default address '80' must be entered here."_s);
    row("en 17", 0, 17, true, true, "",
        u"Prior to decoder programming the state of Special Options 25 and 907 can be retrieved."_s);
    row("en 18", 0, 18, true, true, "",
        u"Prior to decoder programming overriding the state of Special Options 25 and 907 (turning DCC signal 'off')."_s);
    row("en 19", 0, 19, true, true, "",
        u"Pushing this button will start the decoder programming."_s);
    row("en 20", 0, 20, true, true, "",
        u"Setting the digital central unit to 'Stop'. Only possible if the central unit was initialized."_s);
    row("en 21", 0, 21, true, true, "",
        u"Setting the digital central unit to 'Go'. Only possible if the central unit was initialized."_s);
    row("en 22", 0, 22, true, true, "",
        u"Send 'F0'-command for the selected MM2-address. Only possible if the central unit was initialized."_s);
    row("en 23", 0, 23, true, true, "",
        u"Send the protocol-selection-command through the CC-Schnitte-2 to the GFP of the connected unit. Only possible if the central unit was initialized."_s);
    // French
    row("fr 1", 1, 1, true, true, "",
        u"Selection du 'Central Unit' digital."_s);
    // The French rows use language code 1 and cover the same 23 regions and the same fact splits
    // as the English rows.
    row("fr 2", 1, 2, true, true, "",
        u"Selection d'interface série."_s);
    row("fr 3", 1, 3, true, true, "",
        u"Exécutez une initialisation d'essai de la porte série. Non requis, mais utile pour vérifier la porte série."_s);
    row("fr 4 CC-Schnitte-2", 1, 4, true, false, "",
        u"Ajuster taux de bauds d'interface série, valeurs norme pour CC-Schnitte-2: 500000 baud"_s);
    row("fr 4 other", 1, 4, false, true, "",
        u"Ajuster taux de bauds d'interface série, valeurs norme pour Mrkl6051 Interface: 2400 baud"_s);
    row("fr 5 CC-Schnitte-2", 1, 5, true, false, "",
        u"Ajuster data-bits d'interface série, valeurs norme pour CC-Schnitte-2: 8 bits"_s);
    row("fr 5 other", 1, 5, false, true, "",
        u"Ajuster data-bits d'interface série, valeurs norme pour Mrkl6051 Interface: 8 bits"_s);
    row("fr 6 CC-Schnitte-2", 1, 6, true, false, "",
        u"Ajuster 'parity' d'interface série, valeurs norme pour CC-Schnitte-2: 'no parity' (= rien)"_s);
    row("fr 6 other", 1, 6, false, true, "",
        u"Ajuster 'parity' d'interface série, valeurs norme pour Mrkl6051 Interface: 'no parity' (= rien)"_s);
    row("fr 7 CC-Schnitte-2", 1, 7, true, false, "",
        u"Ajuster stop bits d'interface série, valeurs norme pour CC-Schnitte-2: 1 bit"_s);
    row("fr 7 other", 1, 7, false, true, "",
        u"Ajuster stop bits d'interface série, valeurs norme pour Mrkl6051 Interface: 2 bits"_s);
    row("fr 8 CC-Schnitte-2", 1, 8, true, false, "",
        u"CTS pilotage d'interface série, valeurs norme pour CC-Schnitte-2: mise en circuit."_s);
    row("fr 8 other", 1, 8, false, true, "",
        u"CTS pilotage d'interface série, valeurs norme pour Mrkl6051 Interface: mise en circuit."_s);
    row("fr 9 CC-Schnitte-2", 1, 9, true, false, "",
        u"Initialisiation à l'aide de 'Break' devrait être évitée lorsque étant connecté à un CC-Schnitte-2."_s);
    row("fr 9 other", 1, 9, false, true, "",
        u"Initialisiation à l'aide de 'Break' est requise lorsque étant connecté à une Mrkl.-6051-Interface ou un IB."_s);
    row("fr 10", 1, 10, false, false, "FX-Decoder",
        u"Selection de réglage du FX-Decoder."_s);
    row("fr 11", 1, 11, false, false, "+fx/M4-Decoder",
        u"Selection de réglage du +fx/M4-Decoder."_s);
    row("fr 12", 1, 12, false, false, "mLD/mSD-Decoder",
        u"Selection de réglage du mLD/mSD-Decoder."_s);
    row("fr 13", 1, 13, true, true, "",
        u"Selection de réglage d'un DCC-décodeur en DCC-mode (uniquement pour CC-Schnitte-2)."_s);
    row("fr 14", 1, 14, true, true, "",
        u"Introduisez le numéro de registre (= RegV ou CV) pour le paramètre à modifier ou selectionner le numero dans la liste."_s);
    row("fr 15", 1, 15, true, true, "",
        u"Introduisez la nouvelle valeur pour ce numéro de registre ou selectionner la nouvelle valeur dans la liste."_s);
    row("fr 16 DCC", 1, 16, false, true, "",
        u"Si la DCC-adresse du décodeur d'être programmé est connu, celui-ci entrer, sinon entrez la valeur '3' ici."_s);
    row("fr 16 MM2", 1, 16, true, false, "",
        u"Si la MM-adresse du décodeur d'être programmé est connu, celui-ci entrer, sinon entrez la valeur '80' ici."_s);
    row("fr 17", 1, 17, true, true, "",
        u"D'apres éxcuter la réglage, cherchez les valeurs du SO25 et SO907 d'IB."_s);
    row("fr 18", 1, 18, true, true, "",
        u"D'apres éxcuter la réglage, ajustez les valeurs du SO25 et SO907 d'IB (interromprez le DCC signal)."_s);
    row("fr 19", 1, 19, true, true, "",
        u"Pour l'éxecution de la réglage pressez cette touche."_s);
    row("fr 20", 1, 20, true, true, "",
        u"Commuter l'unité centrale de 'Stop'. Seulement possible si l'unité centrale a été initialisée."_s);
    row("fr 21", 1, 21, true, true, "",
        u"Commuter l'unité centrale de 'Go'. Seulement possible si l'unité centrale a été initialisée."_s);
    row("fr 22", 1, 22, true, true, "",
        u"Envoyer 'F0'-commande pour le MM2-adresse sélectionnée. Seulement possible si l'unité centrale a été initialisée."_s);
    row("fr 23", 1, 23, true, true, "",
        u"Envoyer la protocole-sélection-commande par le biais de la CC-Schnitte-2 à la GFP de l'unité connectée. Seulement possible si l'unité centrale a été initialisée."_s);
    // German
    row("de 1", 2, 1, true, true, "",
        u"Die angeschlossene Digitalzentrale auswählen."_s);
    // The German rows use language code 2. Umlauts and ß have to match exactly, because the
    // comparison is on whole QStrings.
    row("de 2", 2, 2, true, true, "",
        u"Hier bitte zuerst die serielle Schnittstelle auswählen, an der die Digitalzentrale angeschlossen ist."_s);
    row("de 3", 2, 3, true, true, "",
        u"Die serielle Schnittstelle probehalber initialisieren. Nicht zwingend erforderlich, aber nützlich, um die Schnittstelle zu überprüfen."_s);
    row("de 4 CC-Schnitte-2", 2, 4, true, false, "",
        u"Die Baudrate der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist 500000 baud einzustellen."_s);
    row("de 4 other", 2, 4, false, true, "",
        u"Die Baudrate der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 2400 baud einzustellen."_s);
    row("de 5 CC-Schnitte-2", 2, 5, true, false, "",
        u"Die Daten-Bits der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist 8 Bits einzustellen."_s);
    row("de 5 other", 2, 5, false, true, "",
        u"Die Daten-Bits der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 8 Bits einzustellen."_s);
    row("de 6 CC-Schnitte-2", 2, 6, true, false, "",
        u"Die Parität der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist 'no parity' (= keine) einzustellen."_s);
    row("de 6 other", 2, 6, false, true, "",
        u"Die Parität der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 'no parity' (= keine) einzustellen."_s);
    row("de 7 CC-Schnitte-2", 2, 7, true, false, "",
        u"Die Stopp-Bits der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist 1 Bit einzustellen."_s);
    row("de 7 other", 2, 7, false, true, "",
        u"Die Stopp-Bits der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 2 Bits einzustellen."_s);
    row("de 8 CC-Schnitte-2", 2, 8, true, false, "",
        u"In der Regel sollte die Datenflusskontrolle per CTS eingeschaltet bleiben."_s);
    row("de 8 other", 2, 8, false, true, "",
        u"In der Regel sollte die Datenflusskontrolle per CTS eingeschaltet bleiben."_s);
    row("de 9 CC-Schnitte-2", 2, 9, true, false, "",
        u"Initialisierung via 'Break' sollte bei der CC-Schnitte-2 nicht erfolgen."_s);
    row("de 9 other", 2, 9, false, true, "",
        u"Initialisierung via 'Break' wird ist bei Mrkl 6051-Interface und IB erforderlich."_s);
    row("de 10", 2, 10, false, false, "FX-Decoder",
        u"Programmierung eines FX-Decoder auswählen."_s);
    row("de 11", 2, 11, false, false, "+fx/M4-Decoder",
        u"Programmierung eines +fx/M4-Decoder auswählen."_s);
    row("de 12", 2, 12, false, false, "mLD/mSD-Decoder",
        u"Programmierung eines mLD/mSD-Decoder auswählen."_s);
    row("de 13", 2, 13, true, true, "",
        u"Programmierung eines DCC-Decoders im DCC-Modus auswählen (nur bei CC-Schnitte-2)."_s);
    row("de 14", 2, 14, true, true, "",
        u"Nummer der Register-Variablen (= RegV oder CV), die verändert werden soll, eintragen oder aus Liste auswählen."_s);
    row("de 15", 2, 15, true, true, "",
        u"Den Wert, der der RegV zugewiesen werden soll, hier bitte eintragen oder aus Liste auswählen."_s);
    row("de 16 DCC", 2, 16, false, true, "",
        u"Wenn die DCC-Adresse des zu programmierenden Decoders bekannt ist, diese hier eintragen, ansonsten den Wert '3' eintragen."_s);
    row("de 16 MM2", 2, 16, true, false, "",
        u"Wenn die MM2-Adresse des zu programmierenden Decoders bekannt ist, diese hier eintragen, ansonsten den Wert '80' eintragen."_s);
    row("de 17", 2, 17, true, true, "",
        u"Vor der Decoder-Programmierung kann die Anzeige des Status der Sonderoptionen 25 und 907 erfolgen."_s);
    row("de 18", 2, 18, true, true, "",
        u"Vor der Decoder-Programmierung den Status der Sonderoptionen 25 und 907 aufheben (DCC-Signal 'aus')."_s);
    row("de 19", 2, 19, true, true, "",
        u"Wenn alles ausgewählt wurde, dann die Programmierung hier starten."_s);
    row("de 20", 2, 20, true, true, "",
        u"Zentrale auf 'Stop' setzen. Zuvor muss aber die Schnittstelle initialisiert worden sein."_s);
    row("de 21", 2, 21, true, true, "",
        u"Zentrale auf 'Go' setzen. Zuvor muss aber die Schnittstelle initialisiert worden sein."_s);
    row("de 22", 2, 22, true, true, "",
        u"Sende 'F0'-Befehl für die angegebene MM2-Adresse. Zuvor muss aber die Schnittstelle initialisiert worden sein."_s);
    row("de 23", 2, 23, true, true, "",
        u"Sende den Befehl 'Gleisprotokoll-Frei-Schalten' via CC-Schnitte-2 zum GFP der angeschlossenen Zentrale. Zuvor muss aber die Schnittstelle initialisiert worden sein."_s);
    // Dutch
    row("nl 1", 4, 1, true, true, "",
        u"Selecteer de digitale controle-apparaat die is aangesloten via een seriele poort."_s);
    // The Dutch rows use code 4. Code 3 has no rows of its own and is checked below to read as
    // English.
    row("nl 2", 4, 2, true, true, "",
        u"Eerst hebt u de seriele poort waarop de digitale controle-appraat is aangesloten te selecteren."_s);
    row("nl 3", 4, 3, true, true, "",
        u"Voer een testen initialisatie van de seriele poort. Niet verplicht, maar nuttig om de seriele poort te controleren."_s);
    row("nl 4 CC-Schnitte-2", 4, 4, true, false, "",
        u"De baudrate instellen van de seriele poort. Moet worden ingesteld op 500000 baud voor de CC-Schnitte-2."_s);
    row("nl 4 other", 4, 4, false, true, "",
        u"De baudrate instellen van de seriele poort. Moet worden ingesteld op 2400 baud voor de Mrkl6051 Interface."_s);
    row("nl 5 CC-Schnitte-2", 4, 5, true, false, "",
        u"De data-bits instellen van de seriele poort. Moet worden ingesteld op 8 bits voor de CC-Schnitte-2."_s);
    row("nl 5 other", 4, 5, false, true, "",
        u"De data-bits instellen van de seriele poort. Moet worden ingesteld op 8 bits voor de Mrkl6051 Interface."_s);
    row("nl 6 CC-Schnitte-2", 4, 6, true, false, "",
        u"De 'parity' instellen van de seriele poort. Moet worden ingesteld op 'no parity' voor de CC-Schnitte-2."_s);
    row("nl 6 other", 4, 6, false, true, "",
        u"De 'parity' instellen van de seriele poort. Moet worden ingesteld op 'no parity' voor de Mrkl6051 Interface."_s);
    row("nl 7 CC-Schnitte-2", 4, 7, true, false, "",
        u"De stop-bits instellen van de seriele poort. Moet worden ingesteld op 1 bit voor de CC-Schnitte-2."_s);
    row("nl 7 other", 4, 7, false, true, "",
        u"De stop-bits instellen van de seriele poort. Moet worden ingesteld op 2 bits voor de Mrkl6051 Interface."_s);
    row("nl 8 CC-Schnitte-2", 4, 8, true, false, "",
        u"Onder normale omstandigheden CTS-flow control moet worden ingeschakeld."_s);
    row("nl 8 other", 4, 8, false, true, "",
        u"Onder normale omstandigheden CTS-flow control moet worden ingeschakeld."_s);
    row("nl 9 CC-Schnitte-2", 4, 9, true, false, "",
        u"Initialisiation met 'Break' moet worden vermeden wanneer wordt verbonden met een CC-Schnitte-2."_s);
    row("nl 9 other", 4, 9, false, true, "",
        u"Initialisiation met 'Break' is vereist wanneer wordt aangesloten op een Mrkl 6051-Interface of een IB."_s);
    row("nl 10", 4, 10, false, false, "FX-Decoder",
        u"Selecteer hier de programmering van een FX-Decoder."_s);
    row("nl 11", 4, 11, false, false, "+fx/M4-Decoder",
        u"Selecteer hier de programmering van een +fx/M4-Decoder."_s);
    row("nl 12", 4, 12, false, false, "mLD/mSD-Decoder",
        u"Selecteer hier de programmering van een mLD/mSD-Decoder."_s);
    row("nl 13", 4, 13, true, true, "",
        u"Selecteer hier de programmering van een DCC-decoder in DCC-modus (alleen voor CC-Schnitte-2)."_s);
    row("nl 14", 4, 14, true, true, "",
        u"Voer hier het nummer van de register-variabele (= RegV of CV) die moet worden gewijzigd of selecteer dit nummer uit de lijst."_s);
    row("nl 15", 4, 15, true, true, "",
        u"Voer hier de waarde die verzenden naar de RegV of selecteer een uit de lijst moet."_s);
    row("nl 16 DCC", 4, 16, false, true, "",
        u"Als u het DCC-adres van de decoder weet, dan geef het hier; anders moet het standaardadres '3' worden ingevoerd hier."_s);
    row("nl 16 MM2", 4, 16, true, false, "",
        u"Als u het MM2-adres van de decoder weet, dan geef het hier; anders moet het standaardadres '80' worden ingevoerd hier."_s);
    row("nl 17", 4, 17, true, true, "",
        u"Voorafgaand aan decoder programmering, de status van speciale opties 25 en 907 worden teruggehaald."_s);
    row("nl 18", 4, 18, true, true, "",
        u"Voorafgaand aan decoder programmering, dwingende de status van speciale opties 25 en 907 (draaien DCC signaal 'uit')."_s);
    row("nl 19", 4, 19, true, true, "",
        u"Als alles was geselecteerd, start de programmering hier."_s);
    row("nl 20", 4, 20, true, true, "",
        u"'Stop' instellen van de digitale centrale apparaat. Alleen mogelijk als de centrale apparaat werd geinitialiseerd."_s);
    row("nl 21", 4, 21, true, true, "",
        u"'Go' instellen van de digitale centrale apparaat. Alleen mogelijk als de centrale apparaat werd geinitialiseerd."_s);
    row("nl 22", 4, 22, true, true, "",
        u"Verzenden 'F0'-opdracht voor het geselecteerde MM2-adres. Alleen mogelijk als de centrale apparaat werd geinitialiseerd."_s);
    row("nl 23", 4, 23, true, true, "",
        u"De protocol-selectie-opdracht via het CC-Schnitte-2 verzenden het GFP van het aangesloten apparaat. Alleen mogelijk als de centrale apparaat werd geinitialiseerd."_s);
}

// Builds a HelpChoice from the row's facts and compares the exact text, character for character.
void TestHelpTexts::helpText()
{
    QFETCH(int, language);
    QFETCH(int, region);
    QFETCH(bool, ccSchnitte2);
    QFETCH(bool, dcc);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // Only the three fields the rows vary are set; anything else in HelpChoice keeps its default.
    HelpChoice choice;
    choice.ccSchnitte2 = ccSchnitte2;
    choice.dcc = dcc;
    choice.caption = caption;
    // QCOMPARE on QString reports both strings on failure, which shows which word of a translation
    // drifted.
    QCOMPARE(HelpText(language, region, choice), text);
}

void TestHelpTexts::otherLanguageCodesReadAsEnglish_data()
{
    QTest::addColumn<int>("language");
    // 3 falls in the gap between German (2) and Dutch (4), -1 lies below every code and 5 lies
    // above, so each kind of unknown code is covered.
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
    QTest::newRow("5") << 5;
}

void TestHelpTexts::otherLanguageCodesReadAsEnglish()
{
    QFETCH(int, language);
    // The two-argument call relies on the default choice; region 19 has a single text, so the
    // facts cannot matter here.
    QCOMPARE(HelpText(language, 19), u"Pushing this button will start the decoder programming."_s);
    HelpChoice cc;
    // Only ccSchnitte2 is set, and region 9 must then give the English CC-Schnitte-2 text, not the
    // Mrkl6051 one, for an unknown language.
    cc.ccSchnitte2 = true;
    QCOMPARE(HelpText(language, 9, cc),
             u"Initialisiation using 'Break' should be avoided when being connected to a CC-Schnitte-2."_s);
}

void TestHelpTexts::noTextOutsideTheRegions()
{
    // Region 0 lies below the first region and 24 above the last. isNull rather than isEmpty
    // demands a null QString, not an empty one.
    QVERIFY(HelpText(0, 0).isNull());
    QVERIFY(HelpText(2, 24).isNull());
}

void TestHelpTexts::regionEdges_data()
{
    // The inclusive pixel ranges of each region with the form's layout.
    QTest::addColumn<int>("region");
    // The QRect holds inclusive corners built from two points, so right() and bottom() are the
    // last pixels inside the region.
    QTest::addColumn<QRect>("range");
    QTest::addColumn<QStringList>("shown");
    // The address region and the Intellibox boxes are never shown together.
    const auto range = [](int region, int x1, int x2, int y1, int y2) {
        // Region 16 overlaps region 17, and the earlier region wins where both are shown. Region
        // 17's top-right corner (174, 210) also lies in region 16's 21..284 by 206..225, so the
        // address gate must stay closed for the other rows.
        const QStringList shown = region == 16 ? QStringList{u"StaticTextMM2Addr"_s}
                                               : QStringList{u"CheckBoxIBprecheckSO"_s, u"CheckBoxIBoverrideSO"_s};
        // QRect(QPoint, QPoint) keeps both points inclusive. For region 3, right() is 525, which
        // equals 402 + 124 - 1 from PushButtonResetPort.
        QTest::addRow("region %d", region) << region << QRect(QPoint(x1, y1), QPoint(x2, y2)) << shown;
    };
    // The range takes its left and top from StaticTextDevice (20, 4) and its right and bottom from
    // PopupMenuDevice: 130 + 150 - 1 = 279 and 10 + 20 - 1 = 29, not the label's taller bottom of
    // 43.
    range(1, 20, 279, 4, 29);
    range(2, 20, 279, 55, 73);
    range(3, 402, 525, 10, 31);
    range(4, 402, 525, 54, 73);
    range(5, 402, 525, 78, 97);
    range(6, 402, 525, 102, 121);
    range(7, 402, 525, 126, 145);
    range(8, 532, 661, 54, 73);
    range(9, 532, 661, 78, 97);
    // Array index, not position, picks the region: #0 at x 204 is region 10, #1 at 112 is 11, #2
    // at 20 is 12, and #3 at 296 is 13.
    range(10, 204, 293, 82, 111);
    range(11, 112, 201, 82, 111);
    range(12, 20, 109, 82, 111);
    range(13, 296, 385, 82, 111);
    // Label and combo box again: StaticTextRegV gives left 20 and top 117, and ComboBoxRegV gives
    // 260 + 25 - 1 = 284 and 117 + 20 - 1 = 136.
    range(14, 20, 284, 117, 136);
    range(15, 21, 284, 149, 168);
    range(16, 21, 284, 206, 225);
    range(17, 20, 174, 210, 239);
    range(18, 20, 174, 240, 269);
    // PushButtonApply alone: 187 + 98 - 1 = 284 and 245 + 22 - 1 = 266.
    range(19, 187, 284, 245, 266);
    range(20, 402, 439, 152, 189);
    range(21, 448, 485, 152, 189);
    range(22, 494, 531, 152, 189);
    // The group box gives 540 + 122 - 1 = 661 and 114 + 86 - 1 = 199.
    range(23, 540, 661, 114, 199);
}

void TestHelpTexts::regionEdges()
{
    QFETCH(int, region);
    QFETCH(QRect, range);
    QFETCH(QStringList, shown);
    // The gate set is built from the row's list, because RegionAt looks names up with contains().
    const QSet<QString> gates(shown.begin(), shown.end());
    // The left and top edges belong to the region, ...
    QCOMPARE(RegionAt(range.left(), range.top(), gates), region);
    // All four inclusive corners must hit this region, so an off-by-one on either axis shows up
    // here.
    QCOMPARE(RegionAt(range.right(), range.bottom(), gates), region);
    QCOMPARE(RegionAt(range.left(), range.bottom(), gates), region);
    QCOMPARE(RegionAt(range.right(), range.top(), gates), region);
    // ... the right and bottom edges (Left + Width, Top + Height) do not.
    QVERIFY(RegionAt(range.right() + 1, range.top(), gates) != region);
    QVERIFY(RegionAt(range.left(), range.bottom() + 1, gates) != region);
    // One pixel before the left and top edges must also miss, which confirms that the region does
    // not start early.
    QVERIFY(RegionAt(range.left() - 1, range.top(), gates) != region);
    QVERIFY(RegionAt(range.left(), range.top() - 1, gates) != region);
}

void TestHelpTexts::gatesAndOrder_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("region");
    // An empty list closes every gate. The named lists open the address region or both Intellibox
    // boxes.
    const QStringList none;
    const QStringList address{u"StaticTextMM2Addr"_s};
    const QStringList intellibox{u"CheckBoxIBprecheckSO"_s, u"CheckBoxIBoverrideSO"_s};
    const QStringList all = address + intellibox;
    // CheckBoxIBprecheckSO's point lies in the address region too.
    QTest::newRow("(22,212) Intellibox: address gate closed") << QPoint(22, 212) << intellibox << 17;
    QTest::newRow("(22,212) CC-Schnitte-2") << QPoint(22, 212) << address << 16;
    QTest::newRow("(22,212) 6021: both gates closed") << QPoint(22, 212) << none << 0;
    // With both gates open, the lower-numbered region 16 answers ahead of region 17.
    QTest::newRow("(22,212) both shown: the first region wins") << QPoint(22, 212) << all << 16;
    QTest::newRow("(22,230) Intellibox") << QPoint(22, 230) << intellibox << 17;
    // y 230 is past region 16's last row, 225, and region 17's gate is closed, so nothing answers.
    QTest::newRow("(22,230) CC-Schnitte-2") << QPoint(22, 230) << address << 0;
    // CheckBoxIBoverrideSO's point, 20 below its top, lies in region 18 only.
    QTest::newRow("(22,260) Intellibox") << QPoint(22, 260) << intellibox << 18;
    // 260 = 240 + 20 lies inside region 18 and outside region 19's x range. With the Intellibox
    // gate closed, that leaves no region.
    QTest::newRow("(22,260) 6021") << QPoint(22, 260) << none << 0;
    // The DCC button, F0 and the GFP group have no gate.
    QTest::newRow("(296,82) DCC button hidden") << QPoint(296, 82) << none << 13;
    // (496, 154) lies inside BevelButtonStopGo#2 (494..531, 152..189) and must answer even with an
    // empty shown set.
    QTest::newRow("(496,154) F0 hidden") << QPoint(496, 154) << none << 22;
    QTest::newRow("(542,116) GFP group hidden") << QPoint(542, 116) << none << 23;
    // StaticTextPort passes exactly its own corner.
    QTest::newRow("(20,55) port label's corner") << QPoint(20, 55) << none << 2;
    // x 280 = 130 + 150 is the first pixel past PopupMenuDevice, and no other control reaches it
    // at y 12.
    QTest::newRow("(280,12) right of the central-unit list") << QPoint(280, 12) << all << 0;
    // A point left of and above the whole form must give 0 even with every gate open.
    QTest::newRow("(-1,-1) pointer left a control") << QPoint(-1, -1) << all << 0;
}

void TestHelpTexts::gatesAndOrder()
{
    QFETCH(QPoint, point);
    QFETCH(QStringList, shown);
    QFETCH(int, region);
    // The list is turned into a set here, so duplicate names in a row would not change the answer.
    QCOMPARE(RegionAt(point.x(), point.y(), QSet<QString>(shown.begin(), shown.end())), region);
}

// TestHelpTexts is declared with Q_OBJECT inside this .cpp file, so the moc output included after
// this line gives it the meta-object that lets its private slots be found as tests.
KESTROW_TEST_GUILESS_MAIN(TestHelpTexts)
#include "tst_helptexts.moc"
