#pragma once
#include <QString>

// What a programming sequence says when a write fails or ends unusually, in
// English.
namespace texts {

// The write ended before its last byte: why, then that nothing more went out.
// An empty reason says that the port stopped working.
QString WriteFailedText(const QString &why);
// The reason given when the line was lost during the write.
QString PortDisconnectedWords();
// Every byte had left when the line went: the write is made.
QString WriteSentThenLostText();
// Every byte had left, then something failed (why): the write is made.
QString WriteSentThenFailedText(const QString &why);

} // namespace texts
