/*
 * Builds the register menu of one decoder type as display rows, each text picked for the language
 * from four translations (English, French, German, Dutch) by a local add helper that appends to
 * one list. FX (type 0 or below) gets four rows and returns early. Every other type shares rows 01
 * to 05; DCC (type 3) then adds its own rows and returns, while the other types continue through
 * one common list whose rows are switched on or off by type. The row order is the order of the add
 * calls, so a caller's row index depends on the type.
 */
#include "catalogues/RegisterCatalogue.h"

#include "texts/Sonderzeichen.h"
#include "texts/Language.h"

namespace catalogues {

namespace {

using texts::Choose;
using texts::Language;
using texts::LanguageOf;

} // namespace

QStringList RegVMenu(int type, int language)
{
    const Language lang = LanguageOf(language);
    QStringList rows;
    // Captures rows by reference, and each call appends exactly one row, so the calls below fix
    // both the content and the order of the list.
    const auto add = [&](const QString &english, const QString &french, const QString &german,
                         const QString &dutch) { rows << Choose(lang, english, french, german, dutch); };

    // Texts shared by several lists.
    const auto addMaximumSpeed = [&] {
        add("05 - Maximum speed", "05 - Vitesse maximale", "05 - H" + ckoe + "chstgeschwindigkeit",
            "05 - Maximumsnelheid");
    };
    // Row 08 is the factory reset only in the FX list and the non-DCC lists; the DCC list uses 08
    // for the manufacturer ID and never adds this row.
    const auto addReset = [&] {
        add("08 - Decoder-Reset to factory defaults", "08 - Decoder-Reset", "08 - Decoder-Reset",
            "08 - Decoder resetten");
    };

    // FX has four rows, 01, 03, 05 and 08 in that order, with acceleration and deceleration
    // together in row 03 and no row 02 or 04; returning here keeps every row below out of it.
    if (type < 1) {
        add("01 - Decoder address", "01 - Adresse digitale", "01 - Lokadresse", "01 - Adres");
        add("03 - Acceleration and deceleration rate",
            "03 - Acc" + ckea + "l" + ckea + "ration de d" + ckea + "marrage et freinage",
            "03 - Anfahr- und Bremsverz" + ckoe + "gerung", "03 - Optrek-/Afremvertraging");
        addMaximumSpeed();
        addReset();
        return rows;
    }

    // Every type from 1 up starts with these five rows, 01 to 05, so they sit at the same
    // positions in each of those lists.
    add("01 - Decoder address", "01 - Adresse digitale", "01 - Lokadresse", "01 - Adres (hoofadres)");
    add("02 - Starting voltage", "02 - Voltage en d" + ckea + "marrer", "02 - Anfahrspannung",
        "02 - Minimumsnelheid");
    add("03 - Acceleration rate", "03 - Acc" + ckea + "l" + ckea + "ration de d" + ckea + "marrage",
        "03 - Anfahrverz" + ckoe + "gerung", "03 - Optrekvertraging");
    add("04 - Deceleration rate", "04 - Intensit" + ckea + " du freinage", "04 - Bremsverz" + ckoe + "gerung",
        "04 - Afremvertraging");
    addMaximumSpeed();

    // DCC adds 06, 07, 08, 17, 18, 19, three bare numbers and 28 speed-table rows, 42 rows in all.
    // It returns before the reset row and the sound rows.
    if (type == 3) {
        add("06 - Medium speed", "06 - Vitesse moyenne", "06 - mittlere Geschwindigkeit",
            "06 - Gemiddelde snelheid");
        add("07 - Version number", "07 - Num" + ckea + "ro de version", "07 - Versionsnummer",
            "07 - Versienummer");
        add("08 - Manufacturer ID", "08 - ID du fabricant", "08 - Herstellerkennung", "08 - Fabrikant ID");
        add("17 - Long address", "17 - Adresse longue", "17 - lange Adresse",
            "17 - Uitgebreid adres, hoge byte");
        add("18 - Long address", "18 - Adresse longue", "18 - lange Adresse",
            "18 - Uitgebreid adres, lage byte");
        add("19 - Consist address", "19 - Adresse du compos" + ckea, "19 - Traktionsadresse",
            "19 - Tractieadres");
        // These three rows carry no description, so they read the same in every language.
        rows << "28" << "29" << "49";
        const QString speedTable = Choose(lang, " - Speed table", " - Table de vitesse",
                                          " - Geschwindigkeitkennlinie", " - Snelheidstabel");
        // Each speed-table row is its number plus the translated suffix; in English the first
        // reads 67 - Speed table.
        for (int i = 67; i <= 94; ++i)
            rows << QString::number(i) + speedTable;
        return rows;
    }

    // Only types 1 and 2 and above reach this point. A type above 3 takes the same branches as
    // type 2, since every later test is type > 1 or type == 1.
    addReset();
    if (type > 1) {
        add("17 - 3rd address using Motorola-protocol", "17 - 3. adresse en Motorola-protocole",
            "17 - 3. Adresse im Motorola-Protokoll", "17 - Adres 3 (Motorola)");
        add("18 - 4th address using Motorola-protocol", "18 - 4. adresse en Motorola-protocole",
            "18 - 4. Adresse im Motorola-Protokoll", "18 - Adres 4 (Motorola");
        add("27 - Braking mode", "27 - Mode de freinage", "27 - Bremsmodus", "27 - Afremmodus");
        add("29 - Configuration", "29 - Configuration", "29 - Konfiguration", "29 - Configuratie");
        add("49 - Expanded configuration", "49 - Configuration " + ckea + "tendue",
            "49 - Erweiterte Konfiguration", "49 - Uitgebreide configuratie");
        add("50 - Alternative formats", "50 - Formats alternatifs", "50 - Alternative Formate",
            "50 - Alternatieve formaten");
        add("52 - Motor type", "52 - Type de moteur", "52 - Motortyp", "52 - Motortype");
    }
    add("53 - Load control - reference",
        "53 - R" + ckea + "gulation moteur - r" + ckea + "f" + ckea + "rence",
        "53 - Lastregelung - Regelungsreferenz", "53 - Motorregeling - regelreferentie");
    add("54 - Load control - parameter K", "54 - R" + ckea + "gulation moteur - param. K",
        "54 - Lastregelung - Parameter K", "54 - Motorregeling - parameter K");
    add("55 - Load control - parameter I", "55 - R" + ckea + "gulation moteur - param. I",
        "55 - Lastregelung - Parameter I", "55 - Motorregeling - parameter I");
    add("56 - Load control influence", "56 - Influence du r" + ckea + "gulation", "56 - Regelungseinfluss",
        "56 - Regelinvloed");
    add("57 - Sound mode #1", "57 - Son mode 1", "57 - Ger" + ckae + "uschmodus 1",
        "57 - Geluidsafstand bij rijstap 1");
    add("58 - Sound mode #2", "58 - Son mode 2", "58 - Ger" + ckae + "uschmodus 2",
        "58 - Geluidsafstand bij rijstap 2");
    // The sound-range rows 59 to 62 appear for type 1 only, so in the type 2 list row 63 follows
    // 58 directly.
    if (type == 1) {
        add("59 - Running sound min.", "59 - Son de d" + ckea + "marrage min.",
            "59 - Fahrger" + ckae + "usch min.", "59 - Volume min.");
        add("60 - Running sound max.", "60 - Son de d" + ckea + "marrage max.",
            "60 - Fahrger" + ckae + "usch max.", "60 - Volume max.");
        add("61 - Random sound min.", "61 - Intervalle al" + ckea + "atoire min.", "61 - Zufallsintervall min.",
            "61 - Random interval min.");
        add("62 - Random sound max.", "62 - Intervalle al" + ckea + "atoire max.", "62 - Zufallsintervall max.",
            "62 - Random interval max.");
    }
    add("63 - Sound volume", "63 - Volume du son", "63 - Lautst" + ckae + "rke Fahrger" + ckae + "usch",
        "63 - Volume allgemeen");
    add("64 - Brake sound trigger", "64 - Son en freinage", "64 - Bremsger" + ckae + "usch-Schwelle",
        "64 - Piepende remgeluiden");
    add("73 - Storage options", "73 - Enregistrer diff" + ckea + "rents " + ckea + "tats",
        "73 - Speicheroptionen", "73 - Toestanden opslaan");
    // Row 74 is for types 2 and up only. With these switches type 1 ends with 24 rows and type 2
    // with 28.
    if (type > 1) {
        add("74 - Storage options 'direction of travel'",
            "74 - Enregistrer diff" + ckea + "rents " + ckea + "tats - sens de la marche",
            "74 - Speicheroptionen Fahrtrichtung", "74 - Toestanden opslaan rijrichting");
    }
    add("75 - 2nd address using Motorola-protocol", "75 - 2. adresse en Motorola-protocole",
        "75 - 2. Adresse im Motorola-Protokoll", "75 - Adres 2 (Motorola)");
    add("76 - Starting voltage in analogue mode DC (2009+)",
        "76 - Voltage en d" + ckea + "marrer analogue DC (2009+)", "76 - Anfahrspannung Analogbetrieb DC (2009+)",
        "76 - Startspanning DC analoog (2009+)");
    add("77 - Maximum speed in analogue mode DC (2009+)", "77 - Vitesse maximale analogue DC (2009+)",
        "77 - H" + ckoe + "chstgeschwindigkeit Analogbetrieb DC (2009+)", "77 - Maximumsnelheid DC analoog (2009+)");
    add("78 - Starting voltage in analogue mode AC", "78 - Voltage en d" + ckea + "marrer analogue AC",
        "78 - Anfahrspannung Analogbetrieb AC", "78 - Startspanning AC analoog");
    add("79 - Maximum speed in analogue mode AC", "79 - Vitesse maximale analogue AC",
        "79 - H" + ckoe + "chstgeschwindigkeit Analogbetrieb AC", "79 - Maximumsnelheid AC analoog");
    return rows;
}

} // namespace catalogues
