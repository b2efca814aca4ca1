#include "texts/ShellTexts.h"

#include "shell/Sonderzeichen.h"

namespace texts {

MenuTexts MenuTextsFor(int language)
{
    switch (language) {
    case 1:
        return {"D" + ckea + "codeurs", "Fermer", "R" + ckea + "glage...", cGAg + " propos...", "Language", "Aide",
                "Indication...", "DCC: adresse longue...", "DCC: CV #29..."};
    case 2:
        return {"Decoder", "Schlie" + csz + "en", "Programmierung...", cGUe + "ber...", "Sprache einstellen", "Hilfe",
                "Tipps...", "DCC: lange Adresse...", "DCC: CV #29..."};
    case 4:
        return {"Decoder", "Sluit", "Programmering...", "Over...", "Selecteer taal", "Hulp", "Tips...",
                "DCC: lange adres...", "DCC: CV #29..."};
    default:
        return {"Decoders", "Close", "Programming...", "About...", "Set language", "Help", "Hints...",
                "DCC: long address...", "DCC: CV #29..."};
    }
}

QuestionCaptions QuestionCaptionsFor(int language)
{
    switch (language) {
    case 1:
        return {"Abort", "Continuer"};
    case 2:
        return {"Abbruch", "Weiter"};
    default:
        return {"Cancel", "Continue"};
    }
}

QString SelectSerialPortText(int language)
{
    switch (language) {
    case 1:
        return "selectioner d'interface s" + ckea + "rie";
    case 2:
        return "w" + ckae + "hle serielle Schnittstelle";
    case 4:
        return "selecteer de seriele poort";
    default:
        return "select a serial port";
    }
}

QString NoSerialPortFoundText(int language)
{
    switch (language) {
    case 1:
        return "acun interface s" + ckea + "rie n'a trouv" + ckea;
    case 2:
        return "keine serielle Schnittstelle gefunden";
    case 4:
        return "geen seriele poort gevonden";
    default:
        return "no serial port found";
    }
}

QString PortCheckMessage(int language, bool working)
{
    switch (language) {
    case 1:
        return working ? "L'interface est op" + ckea + "rationelle."
                       : "Attention: L'interface n'est pas op" + ckea + "rationelle.";
    case 2:
        return working ? "Schnittstelle ist einsatzbereit." : "Warnung: Schnittstelle ist nicht einsatzbereit.";
    default:
        return working ? "Port is working." : "Warning: Port is not working.";
    }
}

QString ResetQuestion6021(int language)
{
    switch (language) {
    case 1:
        return "Pressez simultan" + ckea + "ment les touches GO et STOP jusqu'" + ckag + " ce que le num" + ckea
               + "ro '99' clignote sur l'" + ckea + "cran.";
    case 2:
        return "Bitte die Mrkl6021 zur" + ckue + "cksetzen durch gleichzeitiges Dr" + ckue
               + "cken der GO und STOP Tasten, bis '99' in der Anzeige aufblinkt.";
    default:
        return "Please reset the mrkl6021 by pressing GO and STOP simultaneously for several seconds until '99' "
               "blinks in the display.";
    }
}

} // namespace texts
