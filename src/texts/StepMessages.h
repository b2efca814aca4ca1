#pragma once
#include <QString>

namespace texts {

// The English message of a programming step (InfoTextStep code); a null
// QString for a code without a message.
QString InfoTextStepMessage(int code);

} // namespace texts
