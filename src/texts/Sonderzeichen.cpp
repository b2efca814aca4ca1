/*
 * Defines the one-character QStrings declared in Sonderzeichen.h and fills them from Unicode code
 * points. The globals start as empty QStrings at static initialisation and hold their characters
 * only after InitSonderzeichen has run, so any text joined from them before that lacks those
 * characters. Other files read them directly, for instance ShellTexts.cpp through the header's
 * using-directive.
 */
#include "texts/Sonderzeichen.h"

namespace Sonderzeichen {

// Default-constructed, so empty, until InitSonderzeichen assigns it; the same holds for every
// global below.
QString cCR;
QString cAppleSign;
QString cCmdSign;
QString cGAe;
QString ckae;
QString cGOe;
QString ckoe;
QString cGUe;
QString ckue;
QString csz;
QString cCheckMark;
QString cRegistered;
QString cCopyright;
QString cDegree;
QString cEuro;
QString ckac;
QString ckec;
QString ckic;
QString ckoc;
QString ckuc;
QString ckag;
QString ckeg;
QString ckig;
QString ckog;
QString ckug;
QString cGEa;
QString ckaa;
QString ckea;
QString ckia;
QString ckoa;
QString ckua;
QString cked;
QString cknt;
QString ckid;
QString ckccedille;
QString ckan;
QString ckon;
QString cGAn;
QString cGOn;
QString ckalige;
QString ckolige;
QString cGAligE;
QString cGOligE;
QString cDot;
QString cTriangleEmptyLeft;
QString cTriangleFilledLeft;
QString cTriangleEmptyRight;
QString cTriangleFilledRight;
QString cGAO;
QString ckao;
QString cGOO;
QString ckoo;
QString cGEg;
QString cGEd;
QString cGEc;
QString cGAg;
QString cGAa;
QString cGAc;
QString cGId;

namespace {
// Builds a one-character QString from a single code point; fromUcs4 with length 1 reads only that
// one value. Every code point passed in this file is below 0x10000, so each result is exactly one
// UTF-16 unit long.
QString fromCodePoint(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}
} // namespace

// Plain assignments with no guard: a second call assigns the same values again. It has to run
// before any text function that joins these strings, because until then each global is empty.
void InitSonderzeichen()
{
    // Every line below assigns one global from one code point. The text functions refer only to
    // the variable names, so changing a number here changes that character in every text joined
    // from it.
    cCR = fromCodePoint(0x000D);
    cAppleSign = fromCodePoint(0xF8FF);
    cCmdSign = fromCodePoint(0x2318);
    cGAe = fromCodePoint(0x00C4);
    ckae = fromCodePoint(0x00E4);
    cGOe = fromCodePoint(0x00D6);
    ckoe = fromCodePoint(0x00F6);
    cGUe = fromCodePoint(0x00DC);
    ckue = fromCodePoint(0x00FC);
    csz = fromCodePoint(0x00DF);
    cCheckMark = fromCodePoint(0x221A);
    cRegistered = fromCodePoint(0x00AE);
    cCopyright = fromCodePoint(0x00A9);
    cDegree = fromCodePoint(0x00B0);
    cEuro = fromCodePoint(0x20AC);
    ckac = fromCodePoint(0x00E2);
    ckec = fromCodePoint(0x00EA);
    ckic = fromCodePoint(0x00EE);
    ckoc = fromCodePoint(0x00F4);
    ckuc = fromCodePoint(0x00FB);
    ckag = fromCodePoint(0x00E0);
    ckeg = fromCodePoint(0x00E8);
    ckig = fromCodePoint(0x00EC);
    ckog = fromCodePoint(0x00F2);
    ckug = fromCodePoint(0x00F9);
    cGEa = fromCodePoint(0x00C9);
    ckaa = fromCodePoint(0x00E1);
    ckea = fromCodePoint(0x00E9);
    ckia = fromCodePoint(0x00ED);
    ckoa = fromCodePoint(0x00F3);
    ckua = fromCodePoint(0x00FA);
    cked = fromCodePoint(0x00EB);
    cknt = fromCodePoint(0x00F1);
    ckid = fromCodePoint(0x00EF);
    ckccedille = fromCodePoint(0x00E7);
    ckan = fromCodePoint(0x00E3);
    ckon = fromCodePoint(0x00F5);
    cGAn = fromCodePoint(0x00C3);
    cGOn = fromCodePoint(0x00D5);
    ckalige = fromCodePoint(0x00E6);
    ckolige = fromCodePoint(0x0153);
    cGAligE = fromCodePoint(0x00C6);
    cGOligE = fromCodePoint(0x0152);
    cDot = fromCodePoint(0x2022);
    cTriangleEmptyLeft = fromCodePoint(0x25C1);
    cTriangleFilledLeft = fromCodePoint(0x25C0);
    cTriangleEmptyRight = fromCodePoint(0x25B7);
    cTriangleFilledRight = fromCodePoint(0x25B6);
    cGAO = fromCodePoint(0x00C5);
    ckao = fromCodePoint(0x00E5);
    cGOO = fromCodePoint(0x00D8);
    ckoo = fromCodePoint(0x00F8);
    cGEg = fromCodePoint(0x00C8);
    cGEd = fromCodePoint(0x00CB);
    cGEc = fromCodePoint(0x00CA);
    cGAg = fromCodePoint(0x00C0);
    cGAa = fromCodePoint(0x00C1);
    cGAc = fromCodePoint(0x00C2);
    cGId = fromCodePoint(0x00CF);
}

} // namespace Sonderzeichen
