/*
 * Builds menu captions, question-dialog button captions, port-list rows, the port-check result and
 * device questions for a numeric language code. Each function turns the code into a Language
 * through LanguageOf and switches on it. Any value without a case falls to the default branch and
 * gets English. Accented letters are joined in from the Sonderzeichen strings, which are reached
 * unqualified through the using-directive in Sonderzeichen.h. InitSonderzeichen must therefore
 * have run before any of these functions is called, or those letters come out empty.
 */
#include "texts/ShellTexts.h"

#include "texts/Sonderzeichen.h"
#include "texts/Language.h"

namespace texts {

// Fills the nine MenuTexts fields by aggregate initialisation in declaration order. The order of
// the nine values in each branch must match the struct, from fileMenu to helpMenuDCCCV29; a branch
// with fewer values would leave the last fields empty.
MenuTexts MenuTextsFor(int language)
{
    switch (LanguageOf(language)) {
    case Language::French:
        // Adding a char literal to a QString gives a QString, so joined and plain entries can
        // stand side by side in the braced list.
        return {"D" + ckea + "codeurs", "Fermer", "R" + ckea + "glage...", cGAg + " propos...", "Language", "Aide",
                "Indication...", "DCC: adresse longue...", "DCC: CV #29..."};
    case Language::German:
        return {"Decoder", "Schlie" + csz + "en", "Programmierung...", cGUe + "ber...", "Sprache einstellen", "Hilfe",
                "Tipps...", "DCC: lange Adresse...", "DCC: CV #29..."};
    case Language::Dutch:
        return {"Decoder", "Sluit", "Programmering...", "Over...", "Selecteer taal", "Hulp", "Tips...",
                "DCC: lange adres...", "DCC: CV #29..."};
    default:
        return {"Decoders", "Close", "Programming...", "About...", "Set language", "Help", "Hints...",
                "DCC: long address...", "DCC: CV #29..."};
    }
}

// Only French and German have cases; Dutch and every other value get the English captions. The
// first value fills cancel and the second okay.
QuestionCaptions QuestionCaptionsFor(int language)
{
    switch (LanguageOf(language)) {
    case Language::French:
        return {"Abort", "Continuer"};
    case Language::German:
        return {"Abbruch", "Weiter"};
    default:
        return {"Cancel", "Continue"};
    }
}

QString SelectSerialPortText(int language)
{
    // French, German and Dutch have their own rows; any other value gets English.
    switch (LanguageOf(language)) {
    case Language::French:
        return "selectioner d'interface s" + ckea + "rie";
    case Language::German:
        return "w" + ckae + "hle serielle Schnittstelle";
    case Language::Dutch:
        return "selecteer de seriele poort";
    default:
        return "select a serial port";
    }
}

QString NoSerialPortFoundText(int language)
{
    switch (LanguageOf(language)) {
    case Language::French:
        return "acun interface s" + ckea + "rie n'a trouv" + ckea;
    case Language::German:
        return "keine serielle Schnittstelle gefunden";
    case Language::Dutch:
        return "geen seriele poort gevonden";
    default:
        return "no serial port found";
    }
}

QString PortCheckMessage(int language, bool working)
{
    // Dutch has no case here and falls to the English sentences.
    switch (LanguageOf(language)) {
    case Language::French:
        // working picks the confirmation and false picks the warning in each branch.
        return working ? "L'interface est op" + ckea + "rationelle."
                       : "Attention: L'interface n'est pas op" + ckea + "rationelle.";
    case Language::German:
        return working ? "Schnittstelle ist einsatzbereit." : "Warnung: Schnittstelle ist nicht einsatzbereit.";
    default:
        return working ? "Port is working." : "Warning: Port is not working.";
    }
}

QString ResetQuestion6021(int language)
{
    switch (LanguageOf(language)) {
    case Language::French:
        return "Pressez simultan" + ckea + "ment les touches GO et STOP jusqu'" + ckag + " ce que le num" + ckea
               + "ro '99' clignote sur l'" + ckea + "cran.";
    case Language::German:
        return "Bitte die Mrkl6021 zur" + ckue + "cksetzen durch gleichzeitiges Dr" + ckue
               + "cken der GO und STOP Tasten, bis '99' in der Anzeige aufblinkt.";
    default:
        return "Please reset the mrkl6021 by pressing GO and STOP simultaneously for several seconds until '99' "
               "blinks in the display.";
    }
}

// Switches on the question number first and only then on the language. A number other than 13, 14
// or 15 returns an empty QString in every language, whatever the language code is.
QString IntelliboxQuestion(int language, int question)
{
    switch (question) {
    case 13:
        switch (LanguageOf(language)) {
        case Language::French:
            return "S.v.p. ajustez sur l'IB les Options speciales: SO 25 = 0 et SO 907 = 1...";
        case Language::German:
            return "Bitte stellen Sie die Sonderoptionen an der IB ein: SO 25 = 0 und SO 907 = 1...";
        default:
            return "You must set the IB manually: Special option 25 = 0 and Special option 907 = 1...";
        }
    case 14:
        switch (LanguageOf(language)) {
        case Language::French:
            return "S.v.p. ajustez sur l'IB pour la loco avec l'adresse 80 le protocole 'Motorola vieux' "
                   "('Motorola old')...";
        case Language::German:
            // The German text depends on ckue; without InitSonderzeichen that letter is missing
            // from the sentence.
            return "Bitte stellen Sie an der IB von Hand f" + ckue
                   + "r die Adresse 80 das Lokprotokoll 'Motorola alt' ein...";
        default:
            return "Please set manually the loco-protocol to 'Motorola old' for addr = 80...";
        }
    case 15:
        switch (LanguageOf(language)) {
        case Language::French:
            return "S.v.p. mettrez seulement la loco " + ckag + " modifier sur la voie de r" + ckea
                   + "glage (PT) d'Intellibox...";
        case Language::German:
            return "Bitte setzen Sie nur die zu programmierende Lokomotive auf das separate Programmiergleis (PT) "
                   "der Intellibox...";
        default:
            return "Please place only the loco which you want to program onto the separate programming track (PT) "
                   "connected to the Intellibox...";
        }
    default:
        return {};
    }
}

QString CCSchnitte2Question(int language)
{
    // Only French and German have their own text; all other codes get English.
    switch (LanguageOf(language)) {
    case Language::French:
        return "S.v.p. mettrez seulement la loco " + ckag + " modifier sur la voie du CC-Schnitte-2...";
    case Language::German:
        return "Bitte setzen Sie nur die zu programmierende Lokomotive auf die Gleise der CC-Schnitte-2...";
    default:
        return "Please place only the loco which you want to program onto the tracks connected to the "
               "CC-Schnitte-2...";
    }
}

} // namespace texts
