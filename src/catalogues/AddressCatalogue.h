#pragma once
#include <QStringList>

namespace catalogues {

// The loco addresses offered for the CC-Schnitte-2: "1" to "255".
QStringList MM2AddrMenu();

} // namespace catalogues
