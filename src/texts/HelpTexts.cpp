/*
 * Finds which labelled control of a form lies under a point and returns its help text in the
 * chosen language. kRegions lists 23 help regions in a fixed order. HelpRegionAt walks them, skips
 * a gated row whose gate isShown reports hidden, and returns the first row whose span holds the
 * point, as Holds measures it through the caller's placeOf. HelpText then picks the language's
 * function, which switches on the region number and reads from the HelpChoice only the field that
 * the row's HelpVariant names. Geometry and visibility come only from the two callbacks, so
 * nothing here keeps widget state.
 */
#include "texts/HelpTexts.h"

#include "texts/Language.h"

#include "texts/Sonderzeichen.h"

#include <array>

namespace texts {

namespace {

// Each row gives, in order, the region number that the help functions switch on, the label's name,
// the control's name, the member index passed with both names to placeOf, the gate name or
// nullptr, and the variant. The variant matches what the text reads: CentralUnit rows 4 to 9 read
// ccSchnitte2, Caption rows 10 to 12 read caption, the DecoderType row 16 reads dcc, and One rows
// read nothing. Rows that share a control differ only by member, as RadioButtonFXorMFX does with 0
// to 3 and BevelButtonStopGo with 0 to 2.
constexpr std::array<HelpRegion, 23> kRegions{{
    {1, "StaticTextDevice", "PopupMenuDevice", -1, nullptr, HelpVariant::One},
    {2, "StaticTextPort", "PopupMenuPort", -1, nullptr, HelpVariant::One},
    {3, "PushButtonResetPort", "PushButtonResetPort", -1, nullptr, HelpVariant::One},
    {4, "StaticTextBaud", "PopupMenuBaud", -1, nullptr, HelpVariant::CentralUnit},
    {5, "StaticTextData", "PopupMenuData", -1, nullptr, HelpVariant::CentralUnit},
    {6, "StaticTextParity", "PopupMenuParity", -1, nullptr, HelpVariant::CentralUnit},
    {7, "StaticTextStopp", "PopupMenuStopp", -1, nullptr, HelpVariant::CentralUnit},
    {8, "CheckBoxCTSon", "CheckBoxCTSon", -1, nullptr, HelpVariant::CentralUnit},
    {9, "CheckBoxDoBreak", "CheckBoxDoBreak", -1, nullptr, HelpVariant::CentralUnit},
    {10, "RadioButtonFXorMFX", "RadioButtonFXorMFX", 0, nullptr, HelpVariant::Caption},
    {11, "RadioButtonFXorMFX", "RadioButtonFXorMFX", 1, nullptr, HelpVariant::Caption},
    {12, "RadioButtonFXorMFX", "RadioButtonFXorMFX", 2, nullptr, HelpVariant::Caption},
    // The DCC button, the F0 button and the GFP group are shown for the
    // CC-Schnitte-2 only; hidden, they raise no pointer events, so their
    // regions need no gate.
    {13, "RadioButtonFXorMFX", "RadioButtonFXorMFX", 3, nullptr, HelpVariant::One},
    {14, "StaticTextRegV", "ComboBoxRegV", -1, nullptr, HelpVariant::One},
    {15, "StaticTextValue", "ComboBoxValue", -1, nullptr, HelpVariant::One},
    // The address region and the Intellibox boxes overlap; only one of them
    // is ever shown.
    {16, "StaticTextMM2Addr", "ComboBoxMM2Addr", -1, "StaticTextMM2Addr", HelpVariant::DecoderType},
    {17, "CheckBoxIBprecheckSO", "CheckBoxIBprecheckSO", -1, "CheckBoxIBprecheckSO", HelpVariant::One},
    {18, "CheckBoxIBoverrideSO", "CheckBoxIBoverrideSO", -1, "CheckBoxIBoverrideSO", HelpVariant::One},
    {19, "PushButtonApply", "PushButtonApply", -1, nullptr, HelpVariant::One},
    {20, "BevelButtonStopGo", "BevelButtonStopGo", 0, nullptr, HelpVariant::One},
    {21, "BevelButtonStopGo", "BevelButtonStopGo", 1, nullptr, HelpVariant::One},
    {22, "BevelButtonStopGo", "BevelButtonStopGo", 2, nullptr, HelpVariant::One},
    {23, "GroupBoxCCSchnitteGFP", "GroupBoxCCSchnitteGFP", -1, nullptr, HelpVariant::One},
}};

// The left and top edges belong to the rectangle, the right and bottom edges
// do not. Each edge is read only when the ones before it held.
bool Holds(const HelpRegion &region, int x, int y, const HelpPlaceOf &placeOf)
{
    // The span runs across from the label's left edge to the control's right edge and down from
    // the label's top to the control's bottom, so one rectangle covers both widgets and the gap
    // between them. Example: a label at (10, 20, 80×16) and a control at (100, 18, 120×22) cover x
    // 10 to 219 and y 20 to 39. The point (150, 30) holds, and (220, 30) does not, because 220 is
    // not below 100 + 120.
    const QRect a = placeOf(region.label, region.member);
    if (x < a.x())
        return false;
    // Where the label and control names are equal, as for the check boxes and the button rows,
    // both calls ask placeOf for the same rectangle and the span is that rectangle alone.
    const QRect b = placeOf(region.control, region.member);
    // The limits x + width and y + height lie one past the last pixels inside, unlike
    // QRect::right() and bottom(), which are those last pixels.
    return x < b.x() + b.width() && a.y() <= y && y < b.y() + b.height();
}

// The help texts of each language, by region; the variant is read only for
// the regions that have one.
QString EnglishHelp(int region, const HelpChoice &c)
{
    // Each case returns the text of the region with that number. The four language functions share
    // this layout, so a region added to kRegions needs a case in each of them or it shows empty
    // help in the languages that lack one.
    switch (region) {
    case 1:
        return QStringLiteral("Select the digital control unit which is connected via the serial port.");
    case 2:
        return QStringLiteral(
            "First you have to select the serial port where the digital control unit is connected to.");
    case 3:
        return QStringLiteral("Perform a testing initialisation of the serial port. Not required, but usefull to "
                              "check the serial port itself.");
    // Regions 4 to 9 have two texts each, chosen by ccSchnitte2 alone; no other HelpChoice field
    // is read for them.
    case 4:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "Setting the serial port's baud rate. Must be set to 500000 baud for the CC-Schnitte-2.");
        return QStringLiteral(
            "Setting the serial port's baud rate. Must be set to 2400 baud for the Mrkl6051 Interface.");
    case 5:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "Setting the serial port's data bits. Must be set to 8 bits for the CC-Schnitte-2.");
        return QStringLiteral(
            "Setting the serial port's data bits. Must be set to 8 bits for the Mrkl6051 Interface.");
    case 6:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "Setting the serial port's parity. Must be set to 'no parity' for the CC-Schnitte-2.");
        return QStringLiteral(
            "Setting the serial port's parity. Must be set to 'no parity' for the Mrkl6051 Interface.");
    case 7:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "Setting the serial port's stop bits. Must be set to 1 bit1 for the CC-Schnitte-2.");
        return QStringLiteral(
            "Setting the serial port's stop bits. Must be set to 2 bits for the Mrkl6051 Interface.");
    case 8:
        if (c.ccSchnitte2)
            return QStringLiteral("Under normal conditions CTS-flow control should be enabled.");
        return QStringLiteral("Under normal conditions CTS-flow control should be enabled.");
    case 9:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "Initialisiation using 'Break' should be avoided when being connected to a CC-Schnitte-2.");
        return QStringLiteral(
            "Initialisiation using 'Break' is required when being connected to a Mrkl 6051-Interface or an IB.");
    // The three Caption rows share one sentence that splices in c.caption, so their wording
    // differs only by that caption. An empty caption leaves "a ." at the end of the sentence.
    case 10:
    case 11:
    case 12:
        return "Select here the programming of a " + c.caption + ".";
    // Row 13 shares RadioButtonFXorMFX with rows 10 to 12 but is a One row, so it gets fixed text
    // and ignores c.caption.
    case 13:
        return QStringLiteral("Select here the programming of a DCC-decoder in DCC-mode (only for CC-Schnitte-2).");
    case 14:
        return QStringLiteral("Enter here the number of the register-variable (= RegV or CV) which should be "
                              "modified or select this number out of the list.");
    case 15:
        return QStringLiteral("Enter here the value which should be send to the RegV or select one out of the list.");
    // Only region 16 reads dcc: when it is set, the text names 3 as the default address, and when
    // it is clear, 80.
    case 16:
        if (c.dcc)
            return QStringLiteral("If the decoder's DCC-address is known, enter it here; otherwise the default "
                                  "address '3' must be entered here.");
        return QStringLiteral("If the decoder's MM2-address is known, enter it here; otherwise the default address "
                              "'80' must be entered here.");
    // Rows 17 and 18 are gated on their own check boxes and overlap row 16's area; their texts are
    // fixed whatever the decoder type.
    case 17:
        return QStringLiteral(
            "Prior to decoder programming the state of Special Options 25 and 907 can be retrieved.");
    case 18:
        return QStringLiteral("Prior to decoder programming overriding the state of Special Options 25 and 907 "
                              "(turning DCC signal 'off').");
    case 19:
        return QStringLiteral("Pushing this button will start the decoder programming.");
    // Regions 20 to 22 are the three members of BevelButtonStopGo; each gets its own text by
    // region number, and the member itself is not read here.
    case 20:
        return QStringLiteral(
            "Setting the digital central unit to 'Stop'. Only possible if the central unit was initialized.");
    case 21:
        return QStringLiteral(
            "Setting the digital central unit to 'Go'. Only possible if the central unit was initialized.");
    case 22:
        return QStringLiteral(
            "Send 'F0'-command for the selected MM2-address. Only possible if the central unit was initialized.");
    case 23:
        return QStringLiteral("Send the protocol-selection-command through the CC-Schnitte-2 to the GFP of the "
                              "connected unit. Only possible if the central unit was initialized.");
    // Any number without a case, 0 and anything above 23 included, returns an empty QString.
    default:
        return QString();
    }
}

// Texts that need a Sonderzeichen.h piece are built with operator+ on each call, since
// QStringLiteral takes only a literal; texts without such a piece stay QStringLiteral.
QString FrenchHelp(int region, const HelpChoice &c)
{
    switch (region) {
    case 1:
        return QStringLiteral("Selection du 'Central Unit' digital.");
    case 2:
        return "Selection d'interface s" + ckea + "rie.";
    case 3:
        return "Ex" + ckea + "cutez une initialisation d'essai de la porte s" + ckea
               + "rie. Non requis, mais utile pour v" + ckea + "rifier la porte s" + ckea + "rie.";
    // As in English, ccSchnitte2 picks one of two texts for each of regions 4 to 9.
    case 4:
        if (c.ccSchnitte2)
            return "Ajuster taux de bauds d'interface s" + ckea
                   + "rie, valeurs norme pour CC-Schnitte-2: 500000 baud";
        return "Ajuster taux de bauds d'interface s" + ckea + "rie, valeurs norme pour Mrkl6051 Interface: 2400 baud";
    case 5:
        if (c.ccSchnitte2)
            return "Ajuster data-bits d'interface s" + ckea + "rie, valeurs norme pour CC-Schnitte-2: 8 bits";
        return "Ajuster data-bits d'interface s" + ckea + "rie, valeurs norme pour Mrkl6051 Interface: 8 bits";
    case 6:
        if (c.ccSchnitte2)
            return "Ajuster 'parity' d'interface s" + ckea
                   + "rie, valeurs norme pour CC-Schnitte-2: 'no parity' (= rien)";
        return "Ajuster 'parity' d'interface s" + ckea
               + "rie, valeurs norme pour Mrkl6051 Interface: 'no parity' (= rien)";
    case 7:
        if (c.ccSchnitte2)
            return "Ajuster stop bits d'interface s" + ckea + "rie, valeurs norme pour CC-Schnitte-2: 1 bit";
        return "Ajuster stop bits d'interface s" + ckea + "rie, valeurs norme pour Mrkl6051 Interface: 2 bits";
    case 8:
        if (c.ccSchnitte2)
            return "CTS pilotage d'interface s" + ckea + "rie, valeurs norme pour CC-Schnitte-2: mise en circuit.";
        return "CTS pilotage d'interface s" + ckea + "rie, valeurs norme pour Mrkl6051 Interface: mise en circuit.";
    case 9:
        if (c.ccSchnitte2)
            return "Initialisiation " + ckag + " l'aide de 'Break' devrait " + ckec + "tre " + ckea + "vit" + ckea
                   + "e lorsque " + ckea + "tant connect" + ckea + " " + ckag + " un CC-Schnitte-2.";
        return "Initialisiation " + ckag + " l'aide de 'Break' est requise lorsque " + ckea + "tant connect" + ckea
               + " " + ckag + " une Mrkl.-6051-Interface ou un IB.";
    // c.caption is spliced in as given, so whatever text the caption holds appears unchanged
    // inside the French sentence.
    case 10:
    case 11:
    case 12:
        return "Selection de r" + ckea + "glage du " + c.caption + ".";
    case 13:
        return "Selection de r" + ckea + "glage d'un DCC-d" + ckea
               + "codeur en DCC-mode (uniquement pour CC-Schnitte-2).";
    case 14:
        return "Introduisez le num" + ckea + "ro de registre (= RegV ou CV) pour le param" + ckeg + "tre " + ckag
               + " modifier ou selectionner le numero dans la liste.";
    case 15:
        return "Introduisez la nouvelle valeur pour ce num" + ckea
               + "ro de registre ou selectionner la nouvelle valeur dans la liste.";
    // dcc picks between the texts that name 3 and 80 as defaults, as in the other languages.
    case 16:
        if (c.dcc)
            return "Si la DCC-adresse du d" + ckea + "codeur d'" + ckec + "tre programm" + ckea
                   + " est connu, celui-ci entrer, sinon entrez la valeur '3' ici.";
        return "Si la MM-adresse du d" + ckea + "codeur d'" + ckec + "tre programm" + ckea
               + " est connu, celui-ci entrer, sinon entrez la valeur '80' ici.";
    case 17:
        return "D'apres " + ckea + "xcuter la r" + ckea + "glage, cherchez les valeurs du SO25 et SO907 d'IB.";
    case 18:
        return "D'apres " + ckea + "xcuter la r" + ckea
               + "glage, ajustez les valeurs du SO25 et SO907 d'IB (interromprez le DCC signal).";
    case 19:
        return "Pour l'" + ckea + "xecution de la r" + ckea + "glage pressez cette touche.";
    case 20:
        return "Commuter l'unit" + ckea + " centrale de 'Stop'. Seulement possible si l'unit" + ckea + " centrale a "
               + ckea + "t" + ckea + " initialis" + ckea + "e.";
    case 21:
        return "Commuter l'unit" + ckea + " centrale de 'Go'. Seulement possible si l'unit" + ckea + " centrale a "
               + ckea + "t" + ckea + " initialis" + ckea + "e.";
    case 22:
        return "Envoyer 'F0'-commande pour le MM2-adresse s" + ckea + "lectionn" + ckea
               + "e. Seulement possible si l'unit" + ckea + " centrale a " + ckea + "t" + ckea + " initialis" + ckea
               + "e.";
    case 23:
        return "Envoyer la protocole-s" + ckea + "lection-commande par le biais de la CC-Schnitte-2 " + ckag
               + " la GFP de l'unit" + ckea + " connect" + ckea + "e. Seulement possible si l'unit" + ckea
               + " centrale a " + ckea + "t" + ckea + " initialis" + ckea + "e.";
    default:
        return QString();
    }
}

// Same region numbers and the same HelpChoice reads as EnglishHelp, with an empty QString for any
// number without a case.
QString GermanHelp(int region, const HelpChoice &c)
{
    switch (region) {
    case 1:
        return "Die angeschlossene Digitalzentrale ausw" + ckae + "hlen.";
    case 2:
        return "Hier bitte zuerst die serielle Schnittstelle ausw" + ckae
               + "hlen, an der die Digitalzentrale angeschlossen ist.";
    case 3:
        return "Die serielle Schnittstelle probehalber initialisieren. Nicht zwingend erforderlich, aber n" + ckue
               + "tzlich, um die Schnittstelle zu " + ckue + "berpr" + ckue + "fen.";
    case 4:
        if (c.ccSchnitte2)
            return QStringLiteral("Die Baudrate der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist "
                                  "500000 baud einzustellen.");
        return QStringLiteral("Die Baudrate der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 2400 "
                              "baud einzustellen.");
    case 5:
        if (c.ccSchnitte2)
            return QStringLiteral("Die Daten-Bits der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist "
                                  "8 Bits einzustellen.");
        return QStringLiteral("Die Daten-Bits der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 8 "
                              "Bits einzustellen.");
    case 6:
        if (c.ccSchnitte2)
            return "Die Parit" + ckae
                   + "t der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist 'no parity' (= keine) "
                     "einzustellen.";
        return "Die Parit" + ckae
               + "t der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 'no parity' (= keine) "
                 "einzustellen.";
    case 7:
        if (c.ccSchnitte2)
            return QStringLiteral("Die Stopp-Bits der seriellen Schnittstelle einstellen. Bei der CC-Schnitte-2 ist "
                                  "1 Bit einzustellen.");
        return QStringLiteral("Die Stopp-Bits der seriellen Schnittstelle einstellen. Beim Mrkl6051 Interface ist 2 "
                              "Bits einzustellen.");
    case 8:
        if (c.ccSchnitte2)
            return QStringLiteral("In der Regel sollte die Datenflusskontrolle per CTS eingeschaltet bleiben.");
        return QStringLiteral("In der Regel sollte die Datenflusskontrolle per CTS eingeschaltet bleiben.");
    case 9:
        if (c.ccSchnitte2)
            return QStringLiteral("Initialisierung via 'Break' sollte bei der CC-Schnitte-2 nicht erfolgen.");
        return QStringLiteral("Initialisierung via 'Break' wird ist bei Mrkl 6051-Interface und IB erforderlich.");
    case 10:
    case 11:
    case 12:
        // The German sentence places the caption before the verb, so the splice point differs from
        // the other languages, but the field read is the same.
        return "Programmierung eines " + c.caption + " ausw" + ckae + "hlen.";
    case 13:
        return "Programmierung eines DCC-Decoders im DCC-Modus ausw" + ckae + "hlen (nur bei CC-Schnitte-2).";
    case 14:
        return "Nummer der Register-Variablen (= RegV oder CV), die ver" + ckae
               + "ndert werden soll, eintragen oder aus Liste ausw" + ckae + "hlen.";
    case 15:
        return "Den Wert, der der RegV zugewiesen werden soll, hier bitte eintragen oder aus Liste ausw" + ckae
               + "hlen.";
    case 16:
        if (c.dcc)
            return QStringLiteral("Wenn die DCC-Adresse des zu programmierenden Decoders bekannt ist, diese hier "
                                  "eintragen, ansonsten den Wert '3' eintragen.");
        return QStringLiteral("Wenn die MM2-Adresse des zu programmierenden Decoders bekannt ist, diese hier "
                              "eintragen, ansonsten den Wert '80' eintragen.");
    case 17:
        return QStringLiteral(
            "Vor der Decoder-Programmierung kann die Anzeige des Status der Sonderoptionen 25 und 907 erfolgen.");
    case 18:
        return QStringLiteral(
            "Vor der Decoder-Programmierung den Status der Sonderoptionen 25 und 907 aufheben (DCC-Signal 'aus').");
    case 19:
        return "Wenn alles ausgew" + ckae + "hlt wurde, dann die Programmierung hier starten.";
    case 20:
        return QStringLiteral(
            "Zentrale auf 'Stop' setzen. Zuvor muss aber die Schnittstelle initialisiert worden sein.");
    case 21:
        return QStringLiteral(
            "Zentrale auf 'Go' setzen. Zuvor muss aber die Schnittstelle initialisiert worden sein.");
    case 22:
        return "Sende 'F0'-Befehl f" + ckue
               + "r die angegebene MM2-Adresse. Zuvor muss aber die Schnittstelle initialisiert worden sein.";
    case 23:
        return QStringLiteral(
            "Sende den Befehl 'Gleisprotokoll-Frei-Schalten' via CC-Schnitte-2 zum GFP der angeschlossenen Zentrale. "
            "Zuvor muss aber die Schnittstelle initialisiert worden sein.");
    default:
        return QString();
    }
}

// Every Dutch text is a single QStringLiteral except the caption splice of regions 10 to 12, since
// none of them uses a Sonderzeichen.h piece.
QString DutchHelp(int region, const HelpChoice &c)
{
    switch (region) {
    case 1:
        return QStringLiteral("Selecteer de digitale controle-apparaat die is aangesloten via een seriele poort.");
    case 2:
        return QStringLiteral(
            "Eerst hebt u de seriele poort waarop de digitale controle-appraat is aangesloten te selecteren.");
    case 3:
        return QStringLiteral("Voer een testen initialisatie van de seriele poort. Niet verplicht, maar nuttig om de "
                              "seriele poort te controleren.");
    case 4:
        if (c.ccSchnitte2)
            return QStringLiteral("De baudrate instellen van de seriele poort. Moet worden ingesteld op 500000 baud "
                                  "voor de CC-Schnitte-2.");
        return QStringLiteral("De baudrate instellen van de seriele poort. Moet worden ingesteld op 2400 baud voor "
                              "de Mrkl6051 Interface.");
    case 5:
        if (c.ccSchnitte2)
            return QStringLiteral("De data-bits instellen van de seriele poort. Moet worden ingesteld op 8 bits voor "
                                  "de CC-Schnitte-2.");
        return QStringLiteral("De data-bits instellen van de seriele poort. Moet worden ingesteld op 8 bits voor de "
                              "Mrkl6051 Interface.");
    case 6:
        if (c.ccSchnitte2)
            return QStringLiteral("De 'parity' instellen van de seriele poort. Moet worden ingesteld op 'no parity' "
                                  "voor de CC-Schnitte-2.");
        return QStringLiteral("De 'parity' instellen van de seriele poort. Moet worden ingesteld op 'no parity' voor "
                              "de Mrkl6051 Interface.");
    case 7:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "De stop-bits instellen van de seriele poort. Moet worden ingesteld op 1 bit voor de CC-Schnitte-2.");
        return QStringLiteral("De stop-bits instellen van de seriele poort. Moet worden ingesteld op 2 bits voor de "
                              "Mrkl6051 Interface.");
    case 8:
        if (c.ccSchnitte2)
            return QStringLiteral("Onder normale omstandigheden CTS-flow control moet worden ingeschakeld.");
        return QStringLiteral("Onder normale omstandigheden CTS-flow control moet worden ingeschakeld.");
    case 9:
        if (c.ccSchnitte2)
            return QStringLiteral(
                "Initialisiation met 'Break' moet worden vermeden wanneer wordt verbonden met een CC-Schnitte-2.");
        return QStringLiteral(
            "Initialisiation met 'Break' is vereist wanneer wordt aangesloten op een Mrkl 6051-Interface of een IB.");
    case 10:
    case 11:
    case 12:
        // As in the other languages, the three Caption rows differ only by c.caption.
        return "Selecteer hier de programmering van een " + c.caption + ".";
    case 13:
        return QStringLiteral(
            "Selecteer hier de programmering van een DCC-decoder in DCC-modus (alleen voor CC-Schnitte-2).");
    case 14:
        return QStringLiteral("Voer hier het nummer van de register-variabele (= RegV of CV) die moet worden "
                              "gewijzigd of selecteer dit nummer uit de lijst.");
    case 15:
        return QStringLiteral("Voer hier de waarde die verzenden naar de RegV of selecteer een uit de lijst moet.");
    case 16:
        if (c.dcc)
            return QStringLiteral("Als u het DCC-adres van de decoder weet, dan geef het hier; anders moet het "
                                  "standaardadres '3' worden ingevoerd hier.");
        return QStringLiteral("Als u het MM2-adres van de decoder weet, dan geef het hier; anders moet het "
                              "standaardadres '80' worden ingevoerd hier.");
    case 17:
        return QStringLiteral(
            "Voorafgaand aan decoder programmering, de status van speciale opties 25 en 907 worden teruggehaald.");
    case 18:
        return QStringLiteral("Voorafgaand aan decoder programmering, dwingende de status van speciale opties 25 en "
                              "907 (draaien DCC signaal 'uit').");
    case 19:
        return QStringLiteral("Als alles was geselecteerd, start de programmering hier.");
    case 20:
        return QStringLiteral("'Stop' instellen van de digitale centrale apparaat. Alleen mogelijk als de centrale "
                              "apparaat werd geinitialiseerd.");
    case 21:
        return QStringLiteral("'Go' instellen van de digitale centrale apparaat. Alleen mogelijk als de centrale "
                              "apparaat werd geinitialiseerd.");
    case 22:
        return QStringLiteral("Verzenden 'F0'-opdracht voor het geselecteerde MM2-adres. Alleen mogelijk als de "
                              "centrale apparaat werd geinitialiseerd.");
    case 23:
        return QStringLiteral("De protocol-selectie-opdracht via het CC-Schnitte-2 verzenden het GFP van het "
                              "aangesloten apparaat. Alleen mogelijk als de centrale apparaat werd geinitialiseerd.");
    default:
        return QString();
    }
}
} // namespace

// The span views the static kRegions array, so it and every element pointer taken from it stay
// valid for the whole run, and its 23 rows keep table order.
std::span<const HelpRegion> HelpRegions()
{
    return kRegions;
}

// Rows are tried in table order and the first that holds wins, so where spans overlap, an earlier
// row shadows a later one unless a gate skips it. isShown is called only for the gated rows 16 to
// 18, each with its own label name as the gate. The returned pointer points into kRegions, and
// each row tested costs one or two placeOf calls.
const HelpRegion *HelpRegionAt(int x, int y, const HelpPlaceOf &placeOf, const HelpShown &isShown)
{
    for (const HelpRegion &region : kRegions) {
        // A gated row whose gate is hidden is skipped before its geometry is read, so placeOf is
        // not called for it.
        if (region.gate && !isShown(region.gate))
            continue;
        if (Holds(region, x, y, placeOf))
            return &region;
    }
    // No row held the point, for instance a point left of every label or in a gap between rows.
    return nullptr;
}

// Chooses the language's function through LanguageOf and hands it the region number and choice
// unchanged. The help functions read nothing but their arguments, so the same arguments always
// give the same text.
QString HelpText(int language, int region, const HelpChoice &choice)
{
    switch (LanguageOf(language)) {
    case Language::French:
        return FrenchHelp(region, choice);
    case Language::German:
        return GermanHelp(region, choice);
    case Language::Dutch:
        return DutchHelp(region, choice);
    // English breaks out of the switch instead of returning, so it shares the final return with
    // any Language value the switch does not list, which makes English the fallback here as well.
    case Language::English:
        break;
    }
    return EnglishHelp(region, choice);
}

} // namespace texts
