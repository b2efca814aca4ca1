#pragma once
#include <QByteArray>
#include <QString>

namespace engine {

class Link;

// The writers of the link layer. Each reports whether the bytes went out;
// on failure, error tells in plain words what failed.

// Waits (in idle passes, at most kCtsPassLimit) for the CTS line when pacing
// applies, reading it once per pass; true when the line may be written. A
// line that is found gone fails with the line's own error text.
bool PaceByCts(Link &link, bool pace, QString *error);

// One command byte (its low 8 bits), paced as the link paces bytes, then
// waits until it has left the port.
bool WriteByte(Link &link, qint32 b, QString *error);

// A text line for the Intellibox: each byte through WriteByte, at least one
// tick and one more idle pass apart, then a carriage return.
bool WriteASCIIline(Link &link, const QByteArray &text, QString *error);

// All bytes in one write, paced as the link paces frames, then waits until
// sent and runs the link's after-frame hook.
bool WriteFastString(Link &link, const QByteArray &bytes, QString *error);

} // namespace engine
