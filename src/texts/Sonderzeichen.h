#pragma once
#include <QString>

// One-character texts for accented letters, ligatures and a few signs, from
// which the French, German and Dutch texts are joined. Empty until
// InitSonderzeichen fills them at start; never changed afterwards.
namespace Sonderzeichen {

extern QString cCR;
extern QString cAppleSign;
extern QString cCmdSign;
extern QString cGAe;
extern QString ckae;
extern QString cGOe;
extern QString ckoe;
extern QString cGUe;
extern QString ckue;
extern QString csz;
extern QString cCheckMark;
extern QString cRegistered;
extern QString cCopyright;
extern QString cDegree;
extern QString cEuro;
extern QString ckac;
extern QString ckec;
extern QString ckic;
extern QString ckoc;
extern QString ckuc;
extern QString ckag;
extern QString ckeg;
extern QString ckig;
extern QString ckog;
extern QString ckug;
extern QString cGEa;
extern QString ckaa;
extern QString ckea;
extern QString ckia;
extern QString ckoa;
extern QString ckua;
extern QString cked;
extern QString cknt;
extern QString ckid;
extern QString ckccedille;
extern QString ckan;
extern QString ckon;
extern QString cGAn;
extern QString cGOn;
extern QString ckalige;
extern QString ckolige;
extern QString cGAligE;
extern QString cGOligE;
extern QString cDot;
extern QString cTriangleEmptyLeft;
extern QString cTriangleFilledLeft;
extern QString cTriangleEmptyRight;
extern QString cTriangleFilledRight;
extern QString cGAO;
extern QString ckao;
extern QString cGOO;
extern QString ckoo;
extern QString cGEg;
extern QString cGEd;
extern QString cGEc;
extern QString cGAg;
extern QString cGAa;
extern QString cGAc;
extern QString cGId;

// Fills all the constants; called once at start.
void InitSonderzeichen();

} // namespace Sonderzeichen

using namespace Sonderzeichen;
