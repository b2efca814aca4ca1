#pragma once
#include <QStringList>

namespace catalogues {

// The value rows (MenuRow texts) offered for register regV.
// mfxTypeChosen: the +fx/M4 or the mLD/mSD decoder type is selected; most
// registers have values only for those two. mrkl6021: the central unit is the
// 6021 (row 0 of the central-unit list), whose addresses end at 80, not 255.
// language: 1 French, 2 German, 4 Dutch, anything else English; only the
// motor types (52) and the storage options (73) carry words.
// A register without values gives an empty list.
QStringList ValueMenu(bool mfxTypeChosen, qint32 regV, int language, bool mrkl6021);

// The 64 motor types of register 52, values 0 to 63.
QStringList MotorTypeMenu(int language);

// The three storage options of register 73: 0, 3 and 7.
QStringList StorageOptionsMenu(int language);

} // namespace catalogues
