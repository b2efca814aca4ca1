/*
 * Builds the English messages a programming sequence shows when a write fails, or when something
 * goes wrong after every byte was sent; they take no language.
 */
#include "texts/SequenceTexts.h"

namespace texts {

QString WriteFailedText(const QString &why)
{
    // The reason sits between two sentences, so it should be a full sentence ending in a period.
    // With PortDisconnectedWords the result is "The write failed: the port was disconnected.
    // Nothing more was sent."
    return QStringLiteral("The write failed: %1 Nothing more was sent.")
        .arg(why.isEmpty() ? QStringLiteral("the port stopped working.") : why);
}

QString PortDisconnectedWords()
{
    return QStringLiteral("the port was disconnected.");
}

QString WriteSentThenLostText()
{
    return QStringLiteral("The write was sent: every byte had left when the port was disconnected after it.");
}

QString WriteSentThenFailedText(const QString &why)
{
    return QStringLiteral("The write was sent: every byte had left. What failed after it: %1")
        .arg(why.isEmpty() ? QStringLiteral("the port stopped working.") : why);
}

} // namespace texts
