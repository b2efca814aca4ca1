#include "framework/System.h"

#include <cstring>

namespace framework {

namespace {
// Linux offers every serial speed the program knows; it answers as a system
// of the 10.4 generation or later would.
constexpr qint32 kSystemVersion = 0x1049;
}

bool Gestalt(const char *selector, qint32 *answer)
{
    if (selector && std::strcmp(selector, "sysv") == 0) {
        if (answer)
            *answer = kSystemVersion;
        return true;
    }
    return false;
}

} // namespace framework
