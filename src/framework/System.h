#pragma once
#include <QtGlobal>

namespace framework {

// The system-information query: selector "sysv" answers the system version
// with one hexadecimal digit per decimal digit (10.4.9 answers 0x1049).
// Returns false for a selector this platform does not answer.
bool Gestalt(const char *selector, qint32 *answer);

} // namespace framework
