#pragma once
#include <QStringList>

namespace catalogues {

// The register rows (MenuRow texts) offered for a decoder type, in a
// language (1 French, 2 German, 4 Dutch, anything else English).
// type 0 or below: FX; 1: +fx/M4; 2: mLD/mSD; 3: DCC.
QStringList RegVMenu(int type, int language);

} // namespace catalogues
