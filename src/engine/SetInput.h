#pragma once
#include "units/CentralUnits.h"

#include <QString>
#include <optional>

namespace engine {

// What the Set command writes, read from the register and value fields.
struct SetValues {
    qint32 regV = 0;
    qint32 value = 0;
    // The value field read 0 and the 0-to-80 box turned it into 80.
    bool zeroTranslated = false;
};

// Reads the register and value fields as the Set command does: each field's
// leading number (a pick-list row's text before " - " counts as its number),
// checked against what the central unit can carry, and 0 as 80 when the box
// says so. Nothing (the user is refused with a beep) for a register below 1,
// a value text that does not begin with a decimal digit after leading blanks
// (a text without a number must never be written as 0, or as 80), or a
// register, value or address outside the unit's ranges.
std::optional<SetValues> CheckSet(const QString &regVText, const QString &valueText, bool translateZero,
                                  const CentralUnitProfile &profile, qint32 address, bool dcc);

} // namespace engine
