/*
 * Chooses, by language number, the translated captions of the CV29 calculator, the long-address
 * calculator and the hints window, and builds the fixed lines of the about window. Each of the
 * three TextsFor functions passes its number through LanguageOf and switches on the result.
 * French, German and Dutch have their own texts, and every other result takes the default branch,
 * which is English. Results are returned by value as brace-initialised aggregates, so each list
 * must follow the member order declared in AuxWindowTexts.h. Letters outside plain literals come
 * from the Sonderzeichen.h pieces such as ckea, joined to the literals with operator+.
 */
#include "texts/AuxWindowTexts.h"

#include "texts/Sonderzeichen.h"
#include "texts/Language.h"

namespace texts {

// The braces fill groupBoxes, then radioButtons, then live, calculate and note. Radio captions run
// in pairs, with the clear state of a bit first and the set state second, so bit n owns entries 2n
// and 2n+1. For example, entries 2 and 3 are bit 1's two speed-step choices and entries 8 and 9
// are bit 4's two curve sources, which leaves bit 5 with no entries in this array.
Cv29Texts Cv29TextsFor(int language)
{
    switch (LanguageOf(language)) {
    case Language::French:
        // Every branch must list six group-box captions and ten radio captions. A shorter list
        // still compiles and leaves the remaining entries as empty QStrings, while a longer one
        // does not compile.
        return {{"Bit 0: direction du mouvement", "Bit 1: " + ckea + "tapes de vitesse",
                 "Bit 2: op" + ckea + "ration analogue", "Bit 3: op" + ckea + "ration bi-directionnelle",
                 "Bit 4: choix de courbe de vitesse", "Bit 5: adressant mode"},
                {"direction normale", "direction d'inversion", "14 " + ckea + "tapes", "28 / 128 " + ckea + "tapes",
                 "niez", "laiss", "arr" + ckec + "tez Railcom", "allumez Railcom", "utilise CV #2, #5, #6",
                 "utilise CV #67 - #96"},
                "de phase",
                "Calculer",
                "(Bit 6 reserv" + ckea + "; Bit 7 doit " + ckec + "tre 0 pour loco-d" + ckea + "codeurs)"};
    case Language::German:
        return {{"Bit 0: Richtungsverhalten", "Bit 1: Fahrstufensystem", "Bit 2: Analogbetrieb",
                 "Bit 3: Bi-Direktionale Kommunikation", "Bit 4: Auswahl der Motorkennlinie",
                 "Bit 5: Form der Lokadresse"},
                {"normal", "vertauscht", "14 Fahrstufen", "28 / 128 Fahrstufen", "ausschalten", "erlauben",
                 "Railcom ausschalten", "Railcom einschalten", "aus CV #2, #5, #6", "aus CV #67 - #96"},
                "Live",
                "Berechne",
                "(Bit 6 reserviert; Bit 7 muss auf 0 gesetzt sein f" + ckue + "r Lok-Decoder)"};
    case Language::Dutch:
        return {{"Bit 0: richting van beweging", "Bit 1: snelheids stappen", "Bit 2: analoge verrichting",
                 "Bit 3: tweerichtings verrichting (Railcom)", "Bit 4: selectie van de snelheidskromme",
                 "Bit 5: toespraak wijze"},
                {"normale richting", "omgekeerde richting", "14 stappen", "28 / 128 stappen", "ontken", "vergunning",
                 "draai Railcom weg", "gebruik Railcom", "gebruik CV #2, #5, #6", "gebruik CV #67 - #96"},
                "leef",
                "Berekenen",
                "(Bit 6 is gereserveerd; Bit 7 moet aan 0 voor voortbewegings-decoders worden geplaatst)"};
    // English, and any Language value other than French, German or Dutch, lands here; the header
    // gives those three as codes 1, 2 and 4.
    default:
        return {{"Bit 0: direction of loco movement", "Bit 1: speed steps", "Bit 2: analogue operation",
                 "Bit 3: bidirectional operation (Railcom)", "Bit 4: speed curve selection",
                 "Bit 5: addressing mode"},
                {"normal direction", "reverse direction", "14 speed steps", "28 / 128 speed steps", "deny", "allow",
                 "Railcom off", "Railcom on", "use CV #2, #5, #6", "use CV #67 - #96"},
                "Live",
                "Calculate",
                "(Bit 6 is reserved; Bit 7 must be set to 0 for locomotive-decoders)"};
    }
}

// Fills LongAddressTexts in its declared order: the window title, the address label, the two
// button captions with the CV one first and the address one second, and then the note that CV17
// bits 6 and 7 must be set.
LongAddressTexts LongAddressTextsFor(int language)
{
    // As in Cv29TextsFor, a number other than 1, 2 or 4 ends in the English default.
    switch (LanguageOf(language)) {
    case Language::French:
        return {"Adresse-DCC longue translater en CVs", "Adresse longue:", "Calculer CVs", "Calculer adr.",
                "(CV17 bits 6 + 7 doit " + ckec + "tre 1)"};
    case Language::German:
        return {"DCC lange Adresse in CVs umrechnen", "lange Adresse:", "Berechne CVs", "Berechne Adr.",
                "(CV17 Bits 6 + 7 m" + ckue + "ssen auf 1 gesetzt sein)"};
    case Language::Dutch:
        return {"DCC lange adres omzetten in CVs", "Lang adres:", "CVs berekenen", "Adr. berekenen",
                "(CV17's beetjes 6 + 7 moeten zijn plaatsen aan 1)"};
    default:
        return {"DCC long address to CV calculation", "long address:", "Calculate CVs", "Calculate addr.",
                "(CV17's bits 6 + 7 must be always set to 1)"};
    }
}

// Returns the four hints in the same order for every language, so a position means the same hint
// in each. The first covers the 1-to-80 address range, where a 0 meant for a RegV is entered as
// 80. The second covers the wider 1-to-255 range, the third says which build to run, and the
// fourth gives the address rules under which values above 49152 (C000h) count as addresses of the
// other protocol.
HintTexts HintTextsFor(int language)
{
    switch (LanguageOf(language)) {
    case Language::French:
        // The outer braces build the HintTexts std::array and the inner ones its element list, and
        // each language supplies all four strings. Adjacent string literals inside a hint merge at
        // compile time before operator+ joins in the character pieces.
        return {{
            "La plage d'adresses num" + ckea + "rique de Mrkl6021's est limit" + ckea + "e de 1 " + ckag
                + " 80. Si vous voulez " + ckea + "crire la valeur '0' dans un RegV, vous devez " + ckea
                + "crire la valeur '80' en cas de Mrkl6021. Puisque l'Intellibox est enti" + ckeg
                + "rement compatible " + ckag + " ce dispositif du Mrkl6021, vous devez faire la m" + ckec
                + "me chose en cas d'employer un IB. Ce programme traduira n'importe quelle valeur '0' " + ckag
                + " placer dans un RegV dans la valeur '80'. Vous pouvez neutraliser cette traduction automatique "
                "par l'interm" + ckea + "diaire du menu.",
            "Employer un Intellibox vous offre une plage d'adresses num" + ckea + "rique prolong" + ckea + "e de 1 "
                + ckag + " 255, pour +fx/M4- et pour des FX-d" + ckea + "codeurs aussi bien. Les d" + ckea
                + "codeurs avec des adresses au del" + ckag + " de 80 non reconnu par un Mrkl6021, mais par l'IB "
                "et d'autres unit" + ckea + "s centrales num" + ckea + "riques modernes.",
            "Veuillez-vous s.v.p. utiliser le PPC-construit de ce programme n'est plus sur i386-Mac. Utiliser "
                "s.v.p. le separate i386-construit au lieu de cela.",
            "Lorsqu'il est connect" + ckea + " " + ckag + " un CC-Schnitte-2, vous pouvez sp" + ckea
                + "cifier MM2-adresse valeurs allant de 1 " + ckag + " 255, si vous connaissez l'adresse du d"
                + ckea + "codeur pour " + ckec + "tre programm" + ckea + ". L'adresse '80' est l'adresse par d"
                + ckea + "faut pour tout d" + ckea + "codeur via MM2-protocole de programme. Si vous sp" + ckea
                + "cifiez les adresses ci-dessus 49152 (C000h), elles sont interpr" + ckea + "t" + ckea
                + "es comme DCC-adresses et le d" + ckea + "codeur vont " + ckec + "tre programm" + ckea
                + "s en utilisant le protocole DCC (au cas o" + ckug + " il comprend cela). Ainsi que le type de d"
                + ckea + "codeur, vous pouvez choisir le plus " + ckag + " droite 'DCC'. Puis le programme "
                "augmentera automatiquement l'adresse 49152. Valeur par d" + ckea + "faut d'une adresse de DCC est "
                "souvent '3'.'",
        }};
    // A missing fourth string would still compile and show an empty hint, so every branch keeps
    // its count at four.
    case Language::German:
        return {{
            "Bei der Mrkl6021 sind Sie limitiert auf den Digital-Adressenbereich 1 bis 80. Wenn Sie einer RegV den "
                "Wert '0' zuweisen wollen, so m" + ckue + "ssen Sie bei der Mrkl6021 den Wert '80' eingeben. Da "
                "die Intellibox in dieser Beziehung kompatibel zur Mrkl6021 ist, gilt dies f" + ckue + "r die IB "
                "ebenfalls. Dieses Programm " + ckue + "bersetzt eine '0' bei der Eingabe als Wert automatisch in "
                "den Wert '80', es sei denn, Sie haben diese Programmeigenschaft im Men" + ckue + " ausgeschaltet.",
            "Bei RegV-Programmierung mit der Intellibox lassen sich sowohl bei +fx/M4- als auch bei FX-Decodern f"
                + ckue + "r die Digital-Adresse statt des Bereichs 1 bis 80 sogar die Adresswerte von 1 bis 255 "
                "eintragen. So programmierte Decoder werden dann allerdings auf einer Mrkl6021 nicht erkannt, wohl "
                "aber auf der IB als auch moderneren Zentralen.",
            "Bitte benutzen Sie auf i386-Macs nicht mehr die PPC-Version dieses Programms, sondern stattdessen die "
                "separate i386-Version.",
            "Bei Verbindung zu einer CC-Schnitte-2 k" + ckoe + "nnen Sie als MM2-Adresse Werte zwischen 1 bis 255 "
                "angeben, wenn Sie die Adresse des zu programmierenden Decoders kennen. Die Adresse '80' dient zum "
                "Programmieren eines beliebigen Decoders via MM2-Protokoll. Wenn Sie Adressen oberhalb von 49152 "
                "(C000h) angeben, werden diese als DCC-Adressen interpretiert und der Decoder im DCC-Protokoll "
                "programmiert (sofern er dieses versteht). Sie k" + ckoe + "nnen aber auch als Decodertyp 'DCC' "
                "ausw" + ckae + "hlen, dann wird die eingebene Adresse vom Programm automatisch um 49152 erh" + ckoe
                + "ht. Werksseitig eingestellte DCC-Adresse ist oft die '3'.",
        }};
    case Language::Dutch:
        return {{
            "Digitale adresbereik van Mrkl6021 is beperkt van 1 tot 80. Als u wilt dat de waarde '0' in een RegV "
                "te voeren, moet u de waarde '80' in het geval van de Mrkl6021 invoeren. Omdat het Intellibox "
                "volledig compatibel met deze functie van de Mrkl6021 is, hoeft u te doen hetzelfde in het geval "
                "van het gebruik van een IB. Dit programma zal elke waarde '0' te worden geplaatst in een RegV in "
                "de waarde '80' vertalen. U kunt deze automatische vertaling via het menu uitschakelen.",
            "Gebruik een Intellibox biedt u een uitgebreide digitale adresbereik van 1 tot 255, voor "
                "+fx/M4-decoders en voor FX-decoders. Decoders met adressen buiten 80 zal niet worden herkend door "
                "een Mrkl6021, maar door de IB en andere moderne digitale centrale eenheden.",
            "Gebruik de PPC-versie van dit programma niet langer op i386-Mac. De afzonderlijke i386-versie gebruik "
                "in plaats daarvan.",
            "Wanneer wordt verbonden met een CC-Schnitte-2, kunt u opgeven MM2-adreswaarde varierend van 1 tot en "
                "met 255, als u weet dat het adres van de decoder te programmeren. Het adres '80' is het "
                "standaardadres te programmeren een decoder via MM2-protocol. Als u adressen boven 49152 (C000h) "
                "opgeven, worden ze geinterpreteerd als DCC-adressen en de decoder zal worden geprogrammeerd met "
                "behulp van het DCC-protocol (in het geval hij dit begrijpt). U kunt kiezen en decoder type de "
                "meest rechtse een 'DCC'. Vervolgens zal het programma automatisch het adres door 49152 stijgen. "
                "Standaardwaarde van een DCC-adres is vaak '3'.",
        }};
    // By its own wording, the fourth hint tells the user that choosing the rightmost decoder type
    // adds 49152 to the entered address, so the default of 3 that it mentions would become 49155.
    default:
        return {{
            "Mrkl6021's digital address range is limited from 1 to 80. If you want to enter the value '0' into a "
                "RegV, you must enter the value '80' in case of the Mrkl6021. Because the Intellibox is fully "
                "compatible to this feature of the Mrkl6021, you have to do the same in case of using an IB. This "
                "program will translate any value '0' to be placed into a RegV into the value '80'. You can "
                "disable this automatic translation via the menu.",
            "Using an Intellibox offers you an extended digital address range from 1 to 255, for +fx/M4- and for "
                "FX-decoders as well. Decoders with addresses beyond 80 will not be recognized by a Mrkl6021, but "
                "by the IB and other modern digital central units.",
            "Please use the PPC-built of this program no longer on i386-Mac. Use the separate i386-built instead.",
            "When being connected to a CC-Schnitte-2, you can specify MM2-address values ranging from 1 through "
                "255, if you know the address of the decoder to be programmed. The address '80' is the default "
                "address to program any decoder via MM2-protocol. If you specify addresses above 49152 (C000h), "
                "they are interpreted as DCC-addresses and the decoder will be programmed using the DCC-protocol "
                "(in case he understands this). You can choose as well as decoder type the rightmost one 'DCC'. "
                "Then the program will automatically increase the address by 49152. Default value of a DCC address "
                "is often '3'.",
        }};
    }
}

// Appends the fixed build note, which starts with one space, to the version text as given. An
// empty version yields the note alone, with that space in front.
QString AboutVersionLine(const QString &version)
{
    return version + QStringLiteral(" (i386)  Beta/Educational");
}

// Starts with the cCopyright piece and appends the fixed author text; like the other about lines,
// it does not follow the language.
QString AboutAuthorLine()
{
    return cCopyright + QStringLiteral(" 2008-2025 The Kestrow authors");
}

// A fixed web-address text that is the same in every language.
QString AboutHomepage1()
{
    return QStringLiteral("https://kestrow.example.org");
}

// The second fixed web-address text, which is also independent of the language.
QString AboutHomepage2()
{
    return QStringLiteral("https://kestrow.example.org/decoders");
}

} // namespace texts
