#pragma once
#include <QString>

#include <optional>

namespace framework {

// The decimal number at the start of a text: optional spaces and tabs, an
// optional sign, then at least one digit. Nothing when the text does not
// begin so (any other blank before the digits included). Values beyond the
// 32-bit range saturate at its limits.
std::optional<qint32> LeadingNumber(QStringView text);

// The number at the start of a text, as LeadingNumber reads it; a text
// without a number reads 0.
qint32 Val(QStringView text);

// The part of text before the first " - " (the whole text when there is none).
QString TextBeforeSeparator(const QString &text);

} // namespace framework
