#pragma once
#include "engine/CentralUnitProfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class CANMaster13;

namespace engine {

const CentralUnitProfile &ProfileOf(CentralUnit unit);
// The rows of the central-unit menu, one per profile, in the units' order.
QStringList CentralUnitMenuRows();
// The profile of a row of the central-unit menu; nullptr for any other row.
const CentralUnitProfile *ProfileOfRow(int row);

// Whether an address names a loco of its protocol (MM2 or DCC loc ids).
bool AddressFits(qint32 address, bool dcc);

} // namespace engine
