/*
 * Turns the Set fields into a checked write request: ReadSetValues parses the register and value
 * texts, BuildSet hands those numbers to BuildWrite, which checks the port and the unit's ranges
 * and fills the WriteRequest. BuildSet then gives the value field new text when 0 was turned into
 * 80.
 */
#include "engine/SetInput.h"

#include "framework/Val.h"

namespace engine {

QString DefaultAddressText(bool dcc)
{
    return dcc ? QStringLiteral("3") : QStringLiteral("80");
}

namespace {
std::optional<qint32> numberOfField(const QString &text)
{
    return framework::LeadingNumber(framework::TextBeforeSeparator(text));
}
} // namespace

std::optional<SetValues> ReadSetValues(const QString &regVText, const QString &valueText, bool translateZero)
{
    const std::optional<qint32> regV = numberOfField(regVText);
    // A field of blanks only is empty, and empty reads 0.
    const std::optional<qint32> value = valueText.trimmed().isEmpty() ? 0 : numberOfField(valueText);
    if (!regV || !value)
        return std::nullopt;
    SetValues v;
    v.regV = *regV;
    v.value = *value;
    // Example: a blank value field with the box ticked reads 0, becomes 80, and zeroTranslated
    // makes BuildSet write "80" back into the value field.
    if (translateZero && v.value == 0) {
        v.value = 80;
        v.zeroTranslated = true;
    }
    return v;
}

std::optional<SetOutcome> BuildSet(const SetEntry &entry, const CentralUnitProfile &profile)
{
    const std::optional<SetValues> v = ReadSetValues(entry.regVText, entry.valueText, entry.translateZero);
    if (!v)
        return std::nullopt;
    std::optional<SetOutcome> outcome = BuildWrite(v->regV, v->value, entry, profile);
    if (outcome && v->zeroTranslated)
        outcome->valueField = QString::number(v->value);
    return outcome;
}

std::optional<SetOutcome> BuildWrite(qint32 regV, qint32 value, const SetEntry &entry,
                                     const CentralUnitProfile &profile)
{
    if (entry.port.kind == PortRef::Kind::None)
        return std::nullopt;
    if (regV < profile.regVMin || regV > profile.regVMax || value < profile.valueMin || value > profile.valueMax)
        return std::nullopt;
    SetOutcome outcome;
    WriteRequest &r = outcome.request;
    if (profile.addressed) {
        QString address = entry.addressText;
        // An empty field takes the default, for example 3 for DCC; addressField is set so the
        // window shows it, but the outcome only reaches the window if the fit check below passes.
        if (address.isEmpty()) {
            address = DefaultAddressText(entry.dcc);
            outcome.addressField = address;
        }
        r.address = framework::Val(address);
        r.dcc = entry.dcc;
        // A profile without an addressFits check refuses every addressed write.
        if (!profile.addressFits || !profile.addressFits(r.address, r.dcc))
            return std::nullopt;
    }
    r.unit = profile.unit;
    r.port = entry.port;
    r.settings = entry.settings;
    r.regV = regV;
    r.value = value;
    r.language = entry.language;
    r.precheck = entry.precheck;
    outcome.loggedValue = QString::number(value);
    return outcome;
}

} // namespace engine
