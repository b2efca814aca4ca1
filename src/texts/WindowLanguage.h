#pragma once
#include <QString>

namespace texts {

// The main window's fixed texts and label geometry in one language.
struct WindowTexts {
    QString title;
    QString baud, data, parity, stopp;
    QString ctsOn, doBreak;
    int deviceHeight = 0, deviceTop = 0;
    QString device;
    int portHeight = 0, portTop = 0;
    QString port;
    QString value;
    QString translateZero, ibPrecheck, ibOverride;
    QString apply, resetPort;
    QString gfpCaption, gfpHelpTag;
    QString listHeading;
    QString valueColumn;
};

WindowTexts WindowTextsEnglish();
WindowTexts WindowTextsFrench();
WindowTexts WindowTextsGerman();
WindowTexts WindowTextsDutch();
// The texts in the language of a language code (App.gLanguage).
WindowTexts WindowTextsFor(int language);

// The three texts that depend on the language and on whether DCC is chosen.
struct DccDependedTexts {
    QString regV;       // StaticTextRegV
    QString mm2Addr;    // StaticTextMM2Addr
    QString regColumn;  // heading of column 0 of ListBoxResults
};
DccDependedTexts DccDependedTextsFor(int language, bool dccSelected);

} // namespace texts
