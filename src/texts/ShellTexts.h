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

} // namespace texts
