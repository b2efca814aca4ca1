#pragma once
#include <QString>

// What the programmer tells the user when a port does not open, a write
// cannot go out or a direct command does not go out.
namespace texts {

// The first line of the box for a port that did not open: "Could not open "
// and the port's name.
QString CouldNotOpenPort(const QString &portName);
// Why a port row no longer opens: its adapter or its serial port has gone.
QString AdapterNoLongerConnected();
QString PortNoLongerAvailable();
// Why a port that opened was lost again during its break pulse.
QString PortWasDisconnected();
// A direct command that failed, and why (PortDisconnectedWords() when the
// line was lost).
QString CommandNotSent(const QString &why);
// Why a byte or frame was not written: the line was not open (and the link
// had nothing to say why), or the interface held CTS low for too long.
QString PortIsNotOpen();
QString CtsStayedLow();

} // namespace texts
