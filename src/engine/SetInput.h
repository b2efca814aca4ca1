#pragma once
#include "engine/CentralUnitProfile.h"
#include "engine/WriteRequest.h"
#include "links/LineSettings.h"
#include "links/PortRef.h"

#include <QString>
#include <optional>

namespace engine {

// What the user entered for a Set, as the window's controls hold it.
struct SetEntry {
    QString regVText;
    QString valueText;
    bool translateZero = false; // the 0-to-80 box
    // The address field and the decoder type; read only for a unit that
    // writes to a loco address.
    QString addressText;
    bool dcc = false;
    PortRef port;
    LineSettings settings;
    int language = 0;
    bool precheck = false; // Intellibox: ask its special options first
};

// A Set that goes ahead: the write, and what the window shows of it.
struct SetOutcome {
    WriteRequest request;
    // New texts of the value and address fields; nothing leaves a field as
    // it is.
    std::optional<QString> valueField;
    std::optional<QString> addressField;
    // The value column of the results row.
    QString loggedValue;
};

// The register and value a Set reads from its fields.
struct SetValues {
    qint32 regV = 0;
    qint32 value = 0;
    // The value read 0 and the 0-to-80 box turned it into 80.
    bool zeroTranslated = false;
};

// The address a decoder answers on when none is entered: 3 for a DCC
// decoder, 80 for the others.
QString DefaultAddressText(bool dcc);

// Reads the register and value fields: each field's leading number (a
// pick-list row's text before " - " counts as its number). A value field of
// blanks only (or nothing) reads 0; then 0 becomes 80 when the box says so.
// Nothing for a field that holds something but does not begin with a number
// (only spaces and tabs may stand before it): such text is never written as
// 0, or as 80.
std::optional<SetValues> ReadSetValues(const QString &regVText, const QString &valueText, bool translateZero);

// Turns what the user entered into a write for the chosen unit, or nothing
// (the user is refused with a beep): a field read as ReadSetValues refuses,
// no port chosen, or a register, value or address outside the unit's ranges.
// An empty address field means address 80 (3 for a DCC decoder); the field
// shows it only when the write goes ahead.
std::optional<SetOutcome> BuildSet(const SetEntry &entry, const CentralUnitProfile &profile);

// The same for a register and value given as numbers (used as they are; the
// texts and the box of entry are not read).
std::optional<SetOutcome> BuildWrite(qint32 regV, qint32 value, const SetEntry &entry,
                                     const CentralUnitProfile &profile);

} // namespace engine
