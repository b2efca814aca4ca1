/*
 * Reads a decimal number at the start of a text, and cuts a text at its first " - " separator.
 */
#include "framework/Val.h"

#include <limits>

namespace framework {

std::optional<qint32> LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digits = i;
    qint64 value = 0;
    // The negative limit is 2147483648, so -2147483648 can be reached; clamping after each digit
    // keeps value from overflowing however many digits follow, so "-99999999999" reads
    // -2147483648.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min())
                                  : qint64(std::numeric_limits<qint32>::max());
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > limit)
            value = limit;
        ++i;
    }
    // No digit after the blanks and sign, as in " -x", yields nothing.
    if (i == digits)
        return std::nullopt;
    return static_cast<qint32>(negative ? -value : value);
}

qint32 Val(QStringView text)
{
    return LeadingNumber(text).value_or(0);
}

QString TextBeforeSeparator(const QString &text)
{
    const qsizetype at = text.indexOf(QStringLiteral(" - "));
    return at < 0 ? text : text.left(at);
}

} // namespace framework
