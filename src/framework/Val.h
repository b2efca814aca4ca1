#pragma once
#include <QString>

namespace framework {

// Reads the decimal number at the start of a text: optional blanks, an
// optional sign, then digits. A text without a number reads 0. Values beyond
// the 32-bit range saturate at its limits.
qint32 Val(QStringView text);

// The part of text before the first " - " (the whole text when there is none).
QString TextBeforeSeparator(const QString &text);

} // namespace framework
