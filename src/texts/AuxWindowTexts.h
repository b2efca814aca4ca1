#pragma once
#include <QString>

#include <array>

// Texts of the auxiliary windows of the Help menu, by LanguageCode (1 French,
// 2 German, 4 Dutch, any other value English), and their fixed texts.
namespace texts {

// The nineteen texts of the CV29 calculator that follow the language: the
// captions of the six group boxes (bit 0 to bit 5), of the radio buttons 0 to
// 9 (bit n clear is 2n, bit n set is 2n+1; the two buttons of bit 5 keep their
// form captions), of the live check box and of the calculate button, and the
// note on bits 6 and 7.
struct Cv29Texts {
    std::array<QString, 6> groupBoxes;
    std::array<QString, 10> radioButtons;
    QString live, calculate, note;
};
Cv29Texts Cv29TextsFor(int language);

// The five texts of the long-address calculator that follow the language.
struct LongAddressTexts {
    QString title, addressLabel, calculateCvs, calculateAddress, hint;
};
LongAddressTexts LongAddressTextsFor(int language);

// The four hints of the hints window.
using HintTexts = std::array<QString, 4>;
HintTexts HintTextsFor(int language);

// The about window's version line: the version text followed by the build note.
QString AboutVersionLine(const QString &version);
// The about window's author line and the maker's two web addresses.
QString AboutAuthorLine();
QString AboutHomepage1();
QString AboutHomepage2();

} // namespace texts
