/*
 * Builds the main window's fixed labels in one of four languages, together with the heights and
 * tops of the device and port labels. WindowTextsFor maps a language code through LanguageOf to
 * one of the four builders. DccDependedTextsFor separately covers the three labels whose wording
 * also depends on the DCC choice, which WindowTexts does not hold.
 */
#include "texts/WindowLanguage.h"

#include "texts/Language.h"

#include "texts/Sonderzeichen.h"

namespace texts {

namespace {

// StaticTextDevice takes two lines and StaticTextPort one (the layout's own
// geometry), or the other way round.
void SetDeviceTwoLines(WindowTexts &t)
{
    // Here the device label spans 4 to 44 and the port label 55 to 75. SetPortTwoLines gives 11 to
    // 31 and 48 to 88, so the two labels do not overlap in either layout.
    t.deviceHeight = 40;
    t.deviceTop = 4;
    t.portHeight = 20;
    t.portTop = 55;
}

void SetPortTwoLines(WindowTexts &t)
{
    t.deviceHeight = 20;
    t.deviceTop = 11;
    t.portHeight = 40;
    t.portTop = 48;
}

} // namespace

WindowTexts WindowTextsEnglish()
{
    // Each builder sets every field of WindowTexts. A field added to the struct but not set here
    // keeps its empty QString or its 0 geometry.
    WindowTexts t;
    t.title = "Programming of FX- and +fx/M4-Decoders";
    t.baud = "Baud:";
    t.data = "Data:";
    t.parity = "Parity:";
    t.stopp = "Stop:";
    t.ctsOn = "CTS flow control";
    t.doBreak = "Init via. 'Break'";
    // English and French take the two-line device layout, and German and Dutch take the two-line
    // port layout.
    SetDeviceTwoLines(t);
    t.device = "Digital controlling unit:";
    t.port = "Serial port:";
    t.value = "Value:";
    t.translateZero = "translate value '0' automatically into '80'";
    t.ibPrecheck = "Include checking of IB's Special Options 25 and 907";
    t.ibOverride = "Include overriding of IB's Special Options 25 and 907";
    t.apply = "Set";
    t.resetPort = "Init Port";
    t.gfpCaption = "GFP protocols";
    t.gfpHelpTag = "set the protocols which the GFP of the connected GleisBox-2 is generating";
    t.listHeading = "Already executed:";
    t.valueColumn = "Value";
    return t;
}

WindowTexts WindowTextsFrench()
{
    WindowTexts t;
    // The French texts, like the German parity and translateZero texts, splice the constants of
    // texts/Sonderzeichen.h between literal pieces.
    t.title = "R" + ckea + "glage des param" + ckeg + "tres du FX- et +fx/M4-D" + ckea + "codeurs";
    t.baud = "Baud:";
    t.data = "Data:";
    t.parity = "Parity:";
    t.stopp = "Stop:";
    t.ctsOn = "CTS pilotage";
    t.doBreak = "Init. via 'Break'";
    SetDeviceTwoLines(t);
    t.device = "Digital 'Central Unit':";
    t.port = "Interface s" + ckea + "rie:";
    t.value = "Valeur:";
    t.translateZero = "traduisez la valeur '0' automatique dans la valeur '80'";
    t.ibPrecheck = "avec surveillance du SO25 et SO907 d'IB";
    t.ibOverride = "avec justage du SO25 et SO907 d'IB";
    t.apply = "R" + ckea + "glage";
    t.resetPort = "Initialiser";
    t.gfpCaption = "GFP protocoles";
    t.gfpHelpTag = "d" + ckea + "finir les protocoles qui g" + ckea + "n" + ckeg + "re la GFP de GleisBox-2 connect"
                   + ckea + "s";
    t.listHeading = "R" + ckea + "glage fait:";
    t.valueColumn = "Valeur";
    return t;
}

WindowTexts WindowTextsGerman()
{
    WindowTexts t;
    t.title = "Programmierung von FX- und +fx/M4-Decodern";
    t.baud = "Baud:";
    t.data = "Daten:";
    t.parity = "Parit" + ckae + "t:";
    t.stopp = "Stopp:";
    t.ctsOn = "CTS Kontrolle";
    t.doBreak = "Init. via 'Break'";
    SetPortTwoLines(t);
    t.device = "Digital-Zentrale:";
    t.port = "Serielle Schnittstelle:";
    t.value = "Wert:";
    t.translateZero = ckue + "bersetze den Wert '0' automatisch in '80'";
    t.ibPrecheck = "Vorher Abfrage der IB Sonderoptionen 25 und 907";
    t.ibOverride = "Vorher IB Sonderoptionen 25 und 907 deaktivieren";
    t.apply = "Setzen";
    t.resetPort = "Initialisieren";
    t.gfpCaption = "GFP Protokolle";
    t.gfpHelpTag = "die Protokolle festlegen, die der GFP der angeschlossenen GleisBox-2 erzeugt";
    t.listHeading = "Bereits programmiert:";
    t.valueColumn = "Wert";
    return t;
}

WindowTexts WindowTextsDutch()
{
    WindowTexts t;
    t.title = "Programmering van FX- en +fx/M4-Decoders";
    t.baud = "Baud:";
    t.data = "Data:";
    t.parity = "Parity:";
    t.stopp = "Stopp:";
    t.ctsOn = "CTS Controle";
    t.doBreak = "Init. via 'Break'";
    SetPortTwoLines(t);
    t.device = "Bedieningsapparaat:";
    t.port = "Seriele interface:";
    t.value = "Waarde:";
    t.translateZero = "De waarde null in 80 automatisch vertalen";
    t.ibPrecheck = "Eerste query de IB speciale opties 25 en 907";
    t.ibOverride = "Eerst uit te schakelen de IB speciale opties 25 aan 907";
    t.apply = "Instellen";
    t.resetPort = "Initialiseren";
    t.gfpCaption = "GFP protocollen";
    t.gfpHelpTag = "instellen van de protocollen die is het genereren van het GFP voor de aangesloten GleisBox-2";
    t.listHeading = "Waarden die al zijn ingesteld:";
    t.valueColumn = "Waarde";
    return t;
}

DccDependedTexts DccDependedTextsFor(int language, bool dccSelected)
{
    // Only English differs in the address label. French, German and Dutch all get the abbreviation
    // "Adr.", as does any code that LanguageOf does not map to English.
    const bool english = LanguageOf(language) == Language::English;
    DccDependedTexts t;
    // The register label and the column heading switch on dccSelected alone and are the same in
    // every language: CV for DCC, RegV otherwise.
    t.regV = dccSelected ? "CV:" : "RegV:";
    if (english)
        t.mm2Addr = dccSelected ? "DCC-addr.:" : "MM2-addr.:";
    else
        t.mm2Addr = dccSelected ? "DCC-Adr.:" : "MM2-Adr.:";
    t.regColumn = dccSelected ? "CV" : "RegV";
    return t;
}

WindowTexts WindowTextsFor(int language)
{
    // The English case only breaks out, so the single return after the switch serves English and
    // any Language value that no case names.
    switch (LanguageOf(language)) {
    case Language::French:
        return WindowTextsFrench();
    case Language::German:
        return WindowTextsGerman();
    case Language::Dutch:
        return WindowTextsDutch();
    case Language::English:
        break;
    }
    return WindowTextsEnglish();
}

} // namespace texts
