#pragma once
#include <QString>

// Texts of the menus, the question dialog, the port list, the port check and
// the engine's questions, by LanguageCode (1 French, 2 German, 4 Dutch, any
// other value English; some test only 1 and 2, as noted).
namespace texts {

struct MenuTexts {
    QString fileMenu, fileMenuClose, fileMenuMFX, aboutMenuItem, menuItemLanguageSet, helpMenu,
        helpMenuTipps, helpMenuDCCLongAdr, helpMenuDCCCV29;
};
MenuTexts MenuTextsFor(int language);

// Captions of the question dialog's buttons (1 and 2 only).
struct QuestionCaptions {
    QString cancel, okay;
};
QuestionCaptions QuestionCaptionsFor(int language);

// The prompt row and the no-port row of the port list (1, 2 and 4).
QString SelectSerialPortText(int language);
QString NoSerialPortFoundText(int language);

// The port check's result (1 and 2 only).
QString PortCheckMessage(int language, bool working);

// The 6021 reset question (1 and 2 only).
QString ResetQuestion6021(int language);

// The Intellibox write's questions 13 (special options by hand), 14 (loco
// protocol for address 80) and 15 (only this loco on the programming track);
// an empty text for any other number (1 and 2 only).
QString IntelliboxQuestion(int language, int question);

// The CC-Schnitte-2 write's question (only this loco on the track; 1 and 2 only).
QString CCSchnitte2Question(int language);

} // namespace texts
