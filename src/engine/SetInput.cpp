#include "engine/SetInput.h"

#include "framework/Val.h"

namespace engine {

namespace {
bool beginsWithDigit(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c >= u'0' && c <= u'9';
    }
    return false;
}
} // namespace

std::optional<SetValues> CheckSet(const QString &regVText, const QString &valueText, bool translateZero,
                                  const CentralUnitProfile &profile, qint32 address, bool dcc)
{
    const QString valueNumber = framework::TextBeforeSeparator(valueText);
    SetValues v;
    v.regV = framework::Val(framework::TextBeforeSeparator(regVText));
    v.value = framework::Val(valueNumber);
    if (v.regV < 1 || !beginsWithDigit(valueNumber))
        return std::nullopt;
    if (v.regV < profile.regVMin || v.regV > profile.regVMax || v.value < profile.valueMin
        || v.value > profile.valueMax)
        return std::nullopt;
    if (profile.addressed && !AddressFits(address, dcc))
        return std::nullopt;
    if (translateZero && v.value == 0) {
        v.value = 80;
        v.zeroTranslated = true;
    }
    return v;
}

} // namespace engine
